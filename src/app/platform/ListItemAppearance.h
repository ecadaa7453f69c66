#pragma once
// Item appearances of a list view: every item of a list has the list's height, and the
// appearance "ImageListItemBottomDetail" draws each item's detail text under its text, which
// "ListItem" leaves out. An item keeps its detail text in the role ListItemDetailRole.

#include <QString>
#include <Qt>

class QListWidget;
class QListWidgetItem;

inline constexpr int ListItemDetailRole = Qt::UserRole;
inline constexpr char ListItemAppearanceName[] = "ListItem";
inline constexpr char DetailItemAppearanceName[] = "ImageListItemBottomDetail";

// Sets the list's appearance and item height; the list keeps them for its later items.
void SetListItemAppearance(QListWidget &list, const QString &appearance, int itemHeight);
QString ListItemAppearance(const QListWidget &list);
int ListItemHeight(const QListWidget &list);

QListWidgetItem *AddListItem(QListWidget &list, const QString &text, const QString &detail = QString());
QString ListItemDetail(const QListWidgetItem &item);
