#include "Image.h"

#include <QMouseEvent>

void TImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit Clicked(this);
}
