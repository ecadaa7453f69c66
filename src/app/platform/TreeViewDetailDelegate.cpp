/*
 * Paints tree rows with an optional pill-shaped badge at the right and widens their size hint to
 * match. BadgeWidth decides per index whether a badge is drawn, reading the item's look,
 * visibility and width roles.
 */
#include "TreeViewDetailDelegate.h"

#include "TreeViewItemData.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int BadgeMargin = 4;

} // namespace

int TTreeViewDetailDelegate::BadgeWidth(const QModelIndex &index)
{
    if (index.data(TreeViewItemRole::StyleLookup).toString() != QLatin1String(TreeViewItemDetailStyle) ||
        !index.data(TreeViewItemRole::DetailVisible).toBool())
        return 0;
    // A negative width is taken as no badge.
    return std::max(0, index.data(TreeViewItemRole::DetailWidth).toInt());
}

void TTreeViewDetailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const int badge = BadgeWidth(index);
    if (badge == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The text gives way to the badge rather than running under it.
    QStyleOptionViewItem textOption(option);
    textOption.rect.setRight(option.rect.right() - badge - BadgeMargin);
    QStyledItemDelegate::paint(painter, textOption, index);

    // The box starts half a margin right of where the text is cut off: a badge of 20 and a row
    // right of 199 put the text's right at 175 and the box at 177 to 196.
    const QRect box(option.rect.right() - badge - BadgeMargin / 2, option.rect.top() + 2, badge,
                    option.rect.height() - 4);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Radii of half the height round the ends into semicircles.
    path.addRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    painter->fillPath(path, option.palette.color(QPalette::Mid));
    painter->setPen(option.palette.color(QPalette::BrightText));
    painter->drawText(box, Qt::AlignCenter, index.data(TreeViewItemRole::DetailLabel).toString());
    painter->restore();
}

QSize TTreeViewDetailDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (const int badge = BadgeWidth(index))
        size.rwidth() += badge + BadgeMargin;
    return size;
}
