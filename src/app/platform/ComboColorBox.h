#pragma once
// A colour box: a button that shows a colour and drops down a colour picker under itself; a
// colour picked there becomes the box's colour.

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

private:
    void DropDown();
    void UpdateSwatch();

    TAlphaColor FColor = TAlphaColors::Black;
};
