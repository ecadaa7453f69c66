/*
 * Stores a list's item appearance and item height as dynamic properties on the list, and installs
 * a delegate that reads them back for every item. The delegate sizes each row to the stored height
 * and, for the detail appearance only, paints the item's usual background with no text, then its
 * text in the upper half and its detail in the lower half.
 */
#include "ListItemAppearance.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr char AppearanceProperty[] = "ItemAppearance";
constexpr char HeightProperty[] = "ItemHeight";
constexpr int TextInset = 6;

class TListItemDelegate final : public QStyledItemDelegate {
public:
    explicit TListItemDelegate(QListWidget *list) : QStyledItemDelegate(list), FList(list) {}

    // Keeps the width the base delegate computes and replaces only the height.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(ListItemHeight(*FList));
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Every other appearance name, ListItem included, is painted by the base delegate, which
        // does not read ListItemDetailRole.
        if (ListItemAppearance(*FList) != QLatin1String(DetailItemAppearanceName)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        const QString detail = index.data(ListItemDetailRole).toString();
        // Clearing the text before drawControl keeps the style's background, selection and icon
        // but stops it drawing text over the two halves.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
        const QRect area = opt.rect.adjusted(TextInset, 2, -TextInset, -2);
        const QRect upper(area.left(), area.top(), area.width(), area.height() / 2);
        // Starting at upper.bottom() + 1 puts the lower half right under the upper one; with an
        // area 37 high the halves are 18 and 19.
        const QRect lower(area.left(), upper.bottom() + 1, area.width(), area.height() - upper.height());
        painter->save();
        painter->setPen(opt.palette.color(role));
        painter->drawText(upper, Qt::AlignLeft | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(text, Qt::ElideRight, upper.width()));
        QFont small = opt.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        painter->setFont(small);
        QColor dim = opt.palette.color(role);
        dim.setAlphaF(0.7f);
        painter->setPen(dim);
        painter->drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(small).elidedText(detail, Qt::ElideMiddle, lower.width()));
        painter->restore();
    }

private:
    QListWidget *FList;
};

} // namespace

void SetListItemAppearance(QListWidget &list, const QString &appearance, int itemHeight)
{
    list.setProperty(AppearanceProperty, appearance);
    list.setProperty(HeightProperty, itemHeight);
    // The delegate is installed only once, so calling this again only changes the properties.
    if (!dynamic_cast<TListItemDelegate *>(list.itemDelegate()))
        list.setItemDelegate(new TListItemDelegate(&list));
    // Makes the view ask again for every size hint, so the new height applies to the items already
    // in the list.
    list.doItemsLayout();
}

QString ListItemAppearance(const QListWidget &list)
{
    return list.property(AppearanceProperty).toString();
}

int ListItemHeight(const QListWidget &list)
{
    return list.property(HeightProperty).toInt();
}

QListWidgetItem *AddListItem(QListWidget &list, const QString &text, const QString &detail)
{
    auto *item = new QListWidgetItem(text, &list);
    // An item without detail has no data in the role, and ListItemDetail then returns an empty
    // string.
    if (!detail.isEmpty())
        item->setData(ListItemDetailRole, detail);
    return item;
}

QString ListItemDetail(const QListWidgetItem &item)
{
    return item.data(ListItemDetailRole).toString();
}
