#pragma once
// The pictures of the tool-bar and pane buttons, drawn in one colour per image list. A button
// image carries a tag that names its picture; tags without a picture keep what they show.

#include "AlphaColor.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>

class TImageList {
public:
    explicit TImageList(TAlphaColor color) : FColor(color) {}

    TAlphaColor Color() const { return FColor; }
    static bool HasPicture(int tag);
    // A transparent picture of the given size; an empty pixmap for a tag without a picture.
    QPixmap Picture(int tag, QSize size, qreal devicePixelRatio = 1.0) const;
    // The picture for enabled buttons and a faded one for disabled buttons.
    QIcon Icon(int tag, QSize size, qreal devicePixelRatio = 1.0) const;

private:
    TAlphaColor FColor;
};

// The three lists of the main window: white pictures for the dark theme, gray ones for the
// light theme, black ones for menus.
namespace TImageLists {
inline constexpr TAlphaColor White = 0xFFE8E8E8u;
inline constexpr TAlphaColor Gray = 0xFF5F6368u;
inline constexpr TAlphaColor Black = 0xFF000000u;
} // namespace TImageLists
