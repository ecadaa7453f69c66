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
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // Taken here: passed on, a view below would take it for the end of a click on its own item
    // pressed earlier.
    event->accept();
    if (rect().contains(event->position().toPoint()))
        emit Clicked(this);
}

void TImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a quick pair is a click of the picture too, not a double click of
    // whatever lies below.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QLabel::mouseDoubleClickEvent(event);
}
