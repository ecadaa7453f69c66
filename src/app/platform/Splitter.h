#pragma once
// A splitter of a TDockLayout: dragging it resizes the widget it follows on its side.

#include <QWidget>

class TSplitter : public QWidget {
    Q_OBJECT

public:
    explicit TSplitter(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool FDragging = false;
    int FStartX = 0;
    double FStartSize = 0;
};
