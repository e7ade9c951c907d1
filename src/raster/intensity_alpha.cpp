/*
 * Replaces the alpha of a picture in place with the brightness of a mask, row by row over their
 * common top-left area.
 */
#include "raster/intensity_alpha.h"

#include "raster/color32.h"

#include <algorithm>

void IntensityToAlpha(const QImage& mask, QImage& bitmap)
{
    if (bitmap.format() != kBitmapFormat)
        bitmap = bitmap.convertToFormat(kBitmapFormat);
    const QImage source = mask.format() == kBitmapFormat ? mask : mask.convertToFormat(kBitmapFormat);
    const int width = std::min(source.width(), bitmap.width());
    const int height = std::min(source.height(), bitmap.height());
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const Color32*>(source.constScanLine(y));
        auto* out = reinterpret_cast<Color32*>(bitmap.scanLine(y));
        // The old alpha is discarded, not multiplied: 0x80112233 under intensity 0x40 becomes
        // 0x40112233.
        for (int x = 0; x < width; ++x)
            out[x] = (out[x] & 0x00FFFFFFu) | (Color32(Intensity(in[x])) << 24);
    }
}
