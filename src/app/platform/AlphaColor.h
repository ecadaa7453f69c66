#pragma once
// Colours as the settings file and the stylers keep them: 32-bit ARGB values, stored in the
// settings file as the signed decimal of the same bits.

#include <QColor>
#include <cstdint>

using TAlphaColor = std::uint32_t;

namespace TAlphaColors {
inline constexpr TAlphaColor Black = 0xFF000000u;
inline constexpr TAlphaColor DarkGray = 0xFFA9A9A9u;
inline constexpr TAlphaColor WhiteSmoke = 0xFFF5F5F5u;
} // namespace TAlphaColors

inline QColor ToQColor(TAlphaColor c)
{
    return QColor::fromRgba(static_cast<QRgb>(c));
}

inline TAlphaColor FromQColor(const QColor &c)
{
    return static_cast<TAlphaColor>(c.rgba());
}

// The settings file writes a colour as a signed integer: $FF000000 is -16777216.
inline constexpr std::int32_t ColorToSigned(TAlphaColor c)
{
    return static_cast<std::int32_t>(c);
}

inline constexpr TAlphaColor SignedToColor(std::int32_t v)
{
    return static_cast<TAlphaColor>(v);
}
