#pragma once
// Draws the tree items whose look is TreeViewItemDetailStyle with a badge at their right: a
// rounded box as wide as the item's detail width, holding its detail label, shown while its
// detail-visible value is set. Other items are drawn as usual.

#include <QStyledItemDelegate>

class TTreeViewDetailDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The room the badge of an item takes at the right of its row; 0 when it has none.
    static int BadgeWidth(const QModelIndex &index);
};
