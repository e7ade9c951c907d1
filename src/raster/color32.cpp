/*
 * Packs a QColor's red, green and blue into one opaque pixel.
 */
#include "raster/color32.h"

Color32 ColorToColor32(const QColor& color)
{
    return qRgba(color.red(), color.green(), color.blue(), 255);
}
