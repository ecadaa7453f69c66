/*
 * Reads an item's column-0 role values; a role never set yields an empty string, 0 or 0.0.
 */
#include "TreeViewItemData.h"

#include <QTreeWidgetItem>

QString ItemTagString(const QTreeWidgetItem &item)
{
    return item.data(0, TreeViewItemRole::TagString).toString();
}

int ItemTag(const QTreeWidgetItem &item)
{
    return item.data(0, TreeViewItemRole::Tag).toInt();
}

double ItemTagFloat(const QTreeWidgetItem &item)
{
    return item.data(0, TreeViewItemRole::TagFloat).toDouble();
}

QString ItemStyleLookup(const QTreeWidgetItem &item)
{
    return item.data(0, TreeViewItemRole::StyleLookup).toString();
}
