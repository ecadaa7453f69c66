/*
 * Resizes, by horizontal drag, the item that the parent's TDockLayout names as this bar's split
 * target. A press records the global x and the target's size, each move sets that size plus or
 * minus the offset, and a release ends the drag.
 */
#include "Splitter.h"

#include "DockLayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

TDockLayout *DockOf(const QWidget *w)
{
    return w->parentWidget() ? qobject_cast<TDockLayout *>(w->parentWidget()->layout()) : nullptr;
}

} // namespace

TSplitter::TSplitter(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_StyledBackground);
}

void TSplitter::mousePressEvent(QMouseEvent *event)
{
    TDockLayout *dock = DockOf(this);
    QWidget *target = dock ? dock->SplitTarget(this) : nullptr;
    if (!target || event->button() != Qt::LeftButton)
        return;
    FDragging = true;
    FStartX = qRound(event->globalPosition().x());
    FStartSize = dock->ItemSize(target);
}

void TSplitter::mouseMoveEvent(QMouseEvent *event)
{
    TDockLayout *dock = DockOf(this);
    QWidget *target = dock ? dock->SplitTarget(this) : nullptr;
    if (!FDragging || !target)
        return;
    const int delta = qRound(event->globalPosition().x()) - FStartX;
    // A left-aligned target grows as the bar moves right, and any other target shrinks: a start
    // size of 200 with a drag of 30 to the right gives 170.
    const bool left = dock->ItemAlign(this) == TAlign::Left;
    dock->SetItemSize(target, FStartSize + (left ? delta : -delta));
}

void TSplitter::mouseReleaseEvent(QMouseEvent *)
{
    FDragging = false;
}

void TSplitter::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
