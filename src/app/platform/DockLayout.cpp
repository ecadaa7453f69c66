/*
 * Lays out widgets by docking each to a side of the remaining area, in the order they were added.
 * Each entry holds its layout item, its alignment and a requested size, which is kept at or above
 * the widget's minimum width (left, right) or height (otherwise). setGeometry walks the entries
 * once, cutting each dock out of the remaining rectangle, then gives the final rectangle to every
 * client. Splitters find the widget they resize through SplitTarget, which depends on the same add
 * order.
 */
#include "DockLayout.h"

#include <QWidget>
#include <cmath>

TDockLayout::TDockLayout(QWidget *parent) : QLayout(parent)
{
    // No margins or spacing, so docked widgets and the remaining area meet edge to edge.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TDockLayout::~TDockLayout()
{
    // The layout owns the items it holds; an item removed through takeAt is no longer in the list
    // and so is not deleted here.
    for (TItem &item : FItems)
        delete item.Item;
}

void TDockLayout::AddWidget(QWidget *widget, TAlign align, double size)
{
    // The widget becomes a child of the layout's parent widget before it is wrapped in an item.
    addChildWidget(widget);
    FItems.push_back({new QWidgetItem(widget), align, 0});
    // The size is clamped only after the entry is stored, because Clamped reads the entry's widget
    // and alignment: a left widget with minimum width 120 asked for 80 gets 120.
    FItems.back().Size = Clamped(FItems.back(), size);
    invalidate();
}

void TDockLayout::addItem(QLayoutItem *item)
{
    // Items added by Qt itself default to client with no size.
    FItems.push_back({item, TAlign::Client, 0});
}

QLayoutItem *TDockLayout::itemAt(int index) const
{
    return index >= 0 && index < static_cast<int>(FItems.size()) ? FItems[index].Item : nullptr;
}

QLayoutItem *TDockLayout::takeAt(int index)
{
    if (index < 0 || index >= static_cast<int>(FItems.size()))
        return nullptr;
    QLayoutItem *item = FItems[index].Item;
    FItems.erase(FItems.begin() + index);
    return item;
}

int TDockLayout::count() const
{
    return static_cast<int>(FItems.size());
}

const TDockLayout::TItem *TDockLayout::Find(const QWidget *widget) const
{
    for (const TItem &item : FItems)
        if (item.Item->widget() == widget)
            return &item;
    return nullptr;
}

double TDockLayout::Clamped(const TItem &item, double size)
{
    const QWidget *w = item.Item->widget();
    // An item without a widget has no minimum to respect, so the size is kept as given.
    if (!w)
        return size;
    const bool horizontal = item.Align == TAlign::Left || item.Align == TAlign::Right;
    const int minimum = horizontal ? w->minimumWidth() : w->minimumHeight();
    return std::max(size, static_cast<double>(minimum));
}

double TDockLayout::ItemSize(const QWidget *widget) const
{
    const TItem *item = Find(widget);
    return item ? item->Size : 0;
}

void TDockLayout::SetItemSize(QWidget *widget, double size)
{
    // Find returns a pointer into FItems, which this non-const call may change; an unknown widget
    // is ignored.
    auto *item = const_cast<TItem *>(Find(widget));
    if (!item)
        return;
    item->Size = Clamped(*item, size);
    invalidate();
}

TAlign TDockLayout::ItemAlign(const QWidget *widget) const
{
    const TItem *item = Find(widget);
    return item ? item->Align : TAlign::Client;
}

QWidget *TDockLayout::SplitTarget(const QWidget *splitter) const
{
    const TItem *self = Find(splitter);
    if (!self)
        return nullptr;
    QWidget *target = nullptr;
    // Walks the entries in add order, remembering the last visible widget with the splitter's
    // alignment, and returns it on reaching the splitter.
    for (const TItem &item : FItems) {
        if (&item == self)
            return target;
        if (item.Align == self->Align && !item.Item->isEmpty() && item.Item->widget())
            target = item.Item->widget();
    }
    return nullptr;
}

QSize TDockLayout::sizeHint() const
{
    // At least 200 by 150, larger when the docked widgets' minimums need more.
    return minimumSize().expandedTo(QSize(200, 150));
}

QSize TDockLayout::minimumSize() const
{
    // Only what the widgets themselves need: a docked widget's own size gives way when the
    // area shrinks, so that a window with wide panes can still be made smaller.
    int width = 0, height = 0;
    for (const TItem &item : FItems) {
        if (item.Item->isEmpty())
            continue;
        const QSize minimum = item.Item->minimumSize();
        if (item.Align == TAlign::Left || item.Align == TAlign::Right)
            width += minimum.width();
        else if (item.Align == TAlign::Top || item.Align == TAlign::Bottom)
            height += minimum.height();
    }
    return {width, height};
}

void TDockLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QRect rest = contentsRect();
    std::vector<QLayoutItem *> clients;
    for (const TItem &item : FItems) {
        if (item.Item->isEmpty())
            continue;
        // Sizes are kept as doubles and rounded only here; each dock also takes no more than what
        // remains, so late docks shrink to nothing instead of spilling outside.
        const int size = static_cast<int>(std::lround(item.Size));
        switch (item.Align) {
        case TAlign::Left: {
            const int w = std::min(size, rest.width());
            item.Item->setGeometry(QRect(rest.left(), rest.top(), w, rest.height()));
            rest.setLeft(rest.left() + w);
            break;
        }
        case TAlign::Right: {
            const int w = std::min(size, rest.width());
            // With 800 pixels remaining, a right dock of 150 takes x 650 to 799 and leaves the
            // right edge at 649.
            item.Item->setGeometry(QRect(rest.right() - w + 1, rest.top(), w, rest.height()));
            rest.setRight(rest.right() - w);
            break;
        }
        case TAlign::Top: {
            const int h = std::min(size, rest.height());
            item.Item->setGeometry(QRect(rest.left(), rest.top(), rest.width(), h));
            rest.setTop(rest.top() + h);
            break;
        }
        case TAlign::Bottom: {
            const int h = std::min(size, rest.height());
            item.Item->setGeometry(QRect(rest.left(), rest.bottom() - h + 1, rest.width(), h));
            rest.setBottom(rest.bottom() - h);
            break;
        }
        case TAlign::Client: clients.push_back(item.Item); break;
        }
    }
    // Clients are placed after all docks, since only then is the remaining area known; every
    // client gets that same rectangle.
    for (QLayoutItem *item : clients)
        item->setGeometry(rest);
}
