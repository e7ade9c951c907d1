#pragma once

#include <QColor>
#include <QImage>
#include <QRgb>

#include <cstdint>

// A 32-bit pixel: alpha in the top byte, then red, green, blue. Identical in
// layout to QRgb, so a QImage of Format_ARGB32 is a bitmap of Color32.
using Color32 = QRgb;

inline constexpr QImage::Format kBitmapFormat = QImage::Format_ARGB32;

// A toolkit colour becomes a Color32 with alpha 255, whatever its own alpha.
Color32 ColorToColor32(const QColor& color);

// The intensity that turns a mask picture into opacity:
// (61 * red + 174 * green + 21 * blue) >> 8.
constexpr int Intensity(Color32 c)
{
    return (61 * qRed(c) + 174 * qGreen(c) + 21 * qBlue(c)) >> 8;
}
