/*
 * Draws the button pictures from tables of strokes on a 32 by 32 grid, looked up by tag. Picture
 * scales the grid to the asked size, strokes each entry with one pen in the list's colour and
 * returns a transparent pixmap; Icon wraps two such pixmaps, a plain one for the enabled state and
 * a faded copy for the disabled state.
 */
#include "ImageList.h"

#include <QPainter>
#include <QPen>
#include <span>

namespace {

// One stroke of a picture on a 32 x 32 grid. Arc angles are in degrees, counter-clockwise from
// three o'clock, as QPainter takes them.
struct TStroke {
    enum Kind { Line, Rect, Ellipse, Arc } K;
    // A and B are a line's first point or a shape's top-left corner; C and D are a line's end
    // point or a shape's width and height. Start and Span are read only for arcs and default to 0,
    // so other strokes list four numbers.
    float A, B, C, D, Start = 0, Span = 0;
};

constexpr TStroke Folder[] = {
    {TStroke::Line, 4, 9, 12, 9}, {TStroke::Line, 12, 9, 15, 12}, {TStroke::Line, 15, 12, 28, 12},
    {TStroke::Line, 28, 12, 28, 26}, {TStroke::Line, 28, 26, 4, 26}, {TStroke::Line, 4, 26, 4, 9},
};
constexpr TStroke Save[] = {
    {TStroke::Rect, 5, 5, 22, 22}, {TStroke::Rect, 10, 5, 12, 7}, {TStroke::Rect, 9, 17, 14, 10},
};
constexpr TStroke Cut[] = {
    {TStroke::Ellipse, 6, 20, 7, 7}, {TStroke::Ellipse, 19, 20, 7, 7},
    {TStroke::Line, 11, 21, 22, 5}, {TStroke::Line, 21, 21, 10, 5},
};
constexpr TStroke Copy[] = {
    {TStroke::Rect, 12, 4, 14, 18}, {TStroke::Rect, 6, 10, 14, 18},
};
constexpr TStroke Paste[] = {
    {TStroke::Rect, 7, 7, 18, 21}, {TStroke::Rect, 12, 4, 8, 5},
    {TStroke::Line, 11, 15, 21, 15}, {TStroke::Line, 11, 20, 21, 20},
};
constexpr TStroke Undo[] = {
    {TStroke::Arc, 9, 9, 16, 16, 90, -180}, {TStroke::Line, 17, 9, 7, 9},
    {TStroke::Line, 7, 9, 11, 5}, {TStroke::Line, 7, 9, 11, 13}, {TStroke::Line, 17, 25, 10, 25},
};
constexpr TStroke Redo[] = {
    {TStroke::Arc, 7, 9, 16, 16, 90, 180}, {TStroke::Line, 15, 9, 25, 9},
    {TStroke::Line, 25, 9, 21, 5}, {TStroke::Line, 25, 9, 21, 13}, {TStroke::Line, 15, 25, 22, 25},
};
constexpr TStroke Search[] = {
    {TStroke::Ellipse, 5, 5, 15, 15}, {TStroke::Line, 18, 18, 27, 27},
};
constexpr TStroke Split[] = {
    {TStroke::Rect, 5, 6, 22, 20}, {TStroke::Line, 16, 6, 16, 26},
};
constexpr TStroke Close[] = {
    {TStroke::Line, 9, 9, 23, 23}, {TStroke::Line, 23, 9, 9, 23},
};
// The arc starts at twelve o'clock and turns 300 degrees counter-clockwise to end at 30 degrees;
// on the circle of centre (16, 16) and radius 9 that is (23.8, 11.5), where both arrow lines
// start.
constexpr TStroke Refresh[] = {
    {TStroke::Arc, 7, 7, 18, 18, 90, 300}, {TStroke::Line, 23.8f, 11.5f, 24, 5},
    {TStroke::Line, 23.8f, 11.5f, 18, 10.5f},
};
constexpr TStroke ExpandAll[] = {
    {TStroke::Rect, 5, 5, 22, 22}, {TStroke::Line, 11, 16, 21, 16}, {TStroke::Line, 16, 11, 16, 21},
};

struct TPicture {
    int Tag;
    std::span<const TStroke> Strokes;
};

// Tags 9 and 16 share the Search strokes; a tag not listed here has no picture.
constexpr TPicture Pictures[] = {
    {1, Folder}, {2, Save}, {4, Cut}, {5, Copy}, {6, Paste}, {7, Undo}, {8, Redo}, {9, Search},
    {12, Split}, {13, Close}, {14, Refresh}, {15, ExpandAll}, {16, Search},
};

const TPicture *FindPicture(int tag)
{
    for (const TPicture &p : Pictures)
        if (p.Tag == tag)
            return &p;
    return nullptr;
}

} // namespace

bool TImageList::HasPicture(int tag)
{
    return FindPicture(tag) != nullptr;
}

QIcon TImageList::Icon(int tag, QSize size, qreal devicePixelRatio) const
{
    QIcon icon;
    // An unknown tag gives a null QIcon with neither pixmap added.
    if (!HasPicture(tag))
        return icon;
    icon.addPixmap(Picture(tag, size, devicePixelRatio), QIcon::Normal);
    // Disabled buttons show the picture faded rather than the style's grey conversion, which
    // leaves light pictures as bright as enabled ones.
    QPixmap faded(size * devicePixelRatio);
    faded.setDevicePixelRatio(devicePixelRatio);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.3);
    // The faded copy has the same device pixel ratio, so the whole picture lands at logical (0, 0)
    // at full size; opacity 0.3 keeps 30 percent of each pixel's alpha.
    painter.drawPixmap(0, 0, Picture(tag, size, devicePixelRatio));
    painter.end();
    icon.addPixmap(faded, QIcon::Disabled);
    return icon;
}

QPixmap TImageList::Picture(int tag, QSize size, qreal devicePixelRatio) const
{
    const TPicture *picture = FindPicture(tag);
    if (!picture || size.isEmpty())
        return {};
    // The pixmap holds size times the ratio in device pixels but is painted in logical units: 16 x
    // 16 at ratio 2 is a 32 x 32 pixmap painted as 16 x 16.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the grid onto the logical size, 16 / 32 = 0.5 for a 16-pixel picture, so the pen width
    // of 2 grid units below becomes 1 logical pixel.
    painter.scale(size.width() / 32.0, size.height() / 32.0);
    painter.setPen(QPen(ToQColor(FColor), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const TStroke &s : picture->Strokes) {
        const QRectF box(s.A, s.B, s.C, s.D);
        switch (s.K) {
        case TStroke::Line: painter.drawLine(QPointF(s.A, s.B), QPointF(s.C, s.D)); break;
        case TStroke::Rect: painter.drawRoundedRect(box, 2, 2); break;
        case TStroke::Ellipse: painter.drawEllipse(box); break;
        case TStroke::Arc:
            // QPainter takes arc angles in sixteenths of a degree: Undo's start 90 and span -180
            // become 1440 and -2880, a clockwise half circle over the right side.
            painter.drawArc(box, static_cast<int>(s.Start * 16), static_cast<int>(s.Span * 16));
            break;
        }
    }
    return pixmap;
}
