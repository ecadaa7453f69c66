#pragma once
// A frame that reports a click, for the clickable labels of the status bar.

#include <QFrame>
#include <QMouseEvent>

class TClickableFrame : public QFrame {
    Q_OBJECT

public:
    using QFrame::QFrame;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit Clicked();
        QFrame::mouseReleaseEvent(event);
    }
};
