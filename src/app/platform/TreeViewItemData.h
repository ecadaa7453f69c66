#pragma once
// What a tree item of the sidebar carries besides its text, in item data roles of column 0:
// the tag string (a file path, or a line's text), the integer tag, the number tag, the name
// of the look it is drawn with, and the three values of a detail badge drawn at its right.

#include <QString>
#include <Qt>

class QTreeWidgetItem;

namespace TreeViewItemRole {
// The working files and the explorer keep a file's path here too.
inline constexpr int TagString = Qt::UserRole;
inline constexpr int Tag = Qt::UserRole + 1;
inline constexpr int TagFloat = Qt::UserRole + 2;
inline constexpr int StyleLookup = Qt::UserRole + 3;
inline constexpr int DetailVisible = Qt::UserRole + 4;
inline constexpr int DetailWidth = Qt::UserRole + 5;
inline constexpr int DetailLabel = Qt::UserRole + 6;
} // namespace TreeViewItemRole

// The look that draws the detail badge.
inline constexpr char TreeViewItemDetailStyle[] = "TreeViewItemDetailStyle";

QString ItemTagString(const QTreeWidgetItem &item);
int ItemTag(const QTreeWidgetItem &item);
double ItemTagFloat(const QTreeWidgetItem &item);
QString ItemStyleLookup(const QTreeWidgetItem &item);
