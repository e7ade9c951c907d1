#include "pages/border.h"

#include "raster/bitmap_memory.h"

#include <algorithm>
#include <cstring>

int ResolveBorderWidth(int photoWidth, bool autoWidth, int spinPosition)
{
    if (!autoWidth)
        return std::clamp(spinPosition, kMinBorderWidth, kMaxBorderWidth);
    const auto width = static_cast<long long>(photoWidth / kAutoBorderDivisor);
    return static_cast<int>(std::clamp<long long>(width, kMinBorderWidth, kMaxBorderWidth));
}

void PrepareCanvas(QImage& canvas, int width, int height, const BorderFill& fill)
{
    if (width <= 0 || height <= 0) {
        canvas = QImage();
        return;
    }
    if (canvas.size() != QSize(width, height) || canvas.format() != kBitmapFormat || !canvas.isDetached()) {
        canvas = QImage();
        canvas = NewBitmap(width, height, kBitmapFormat);
    }
    FillCanvas(canvas, fill);
}

void FillCanvas(QImage& canvas, const BorderFill& fill)
{
    if (canvas.isNull())
        return;
    if (fill.mode == FillMode::Colour)
        canvas.fill(fill.colour);
    else
        TilePattern(canvas, fill.pattern);
}

TileCount PatternTileCount(QSize canvas, QSize pattern)
{
    if (pattern.isEmpty() || canvas.isEmpty())
        return {};
    return {canvas.height() / pattern.height() + 1, canvas.width() / pattern.width() + 1};
}

void TilePattern(QImage& canvas, const QImage& pattern)
{
    const TileCount tiles = PatternTileCount(canvas.size(), pattern.size());
    if (tiles.rows == 0)
        return;
    const QImage source = pattern.format() == kBitmapFormat ? pattern : pattern.convertToFormat(kBitmapFormat);
    const int pw = source.width();
    const int ph = source.height();
    const int width = canvas.width();
    const int height = canvas.height();
    const size_t rowBytes = size_t(width) * sizeof(Color32);
    // The tiles repeat with period pw across and ph down, so the first band of
    // ph rows is built copy by copy and every later row repeats the row one
    // pattern height above it. The result equals copying each of the
    // rows x columns tiles clipped to the canvas.
    for (int y = 0; y < std::min(ph, height); ++y) {
        auto* out = reinterpret_cast<Color32*>(canvas.scanLine(y));
        const auto* in = reinterpret_cast<const Color32*>(source.constScanLine(y));
        for (int c = 0; c < tiles.columns; ++c) {
            const int left = c * pw;
            const int count = std::min(pw, width - left);
            if (count <= 0)
                break;
            std::memcpy(out + left, in, size_t(count) * sizeof(Color32));
        }
    }
    for (int y = ph; y < height; ++y)
        std::memcpy(canvas.scanLine(y), canvas.constScanLine(y - ph), rowBytes);
}
