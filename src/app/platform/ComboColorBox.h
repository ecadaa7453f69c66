#pragma once
// A colour box: a button that shows a colour and drops down a colour picker under itself; a
// colour picked there becomes the box's colour. Escape closes the picker and gives the box
// back the colour it had when the picker dropped down.

#include "AlphaColor.h"

#include <QToolButton>

class TComboColorBox : public QToolButton {
    Q_OBJECT

public:
    explicit TComboColorBox(QWidget *parent = nullptr);

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor color);

signals:
    void ColorChanged(TAlphaColor color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DropDown();
    void CancelDropDown();
    void UpdateSwatch();

    TAlphaColor FColor = TAlphaColors::Black;
    TAlphaColor FColorBeforeDropDown = TAlphaColors::Black;
};
