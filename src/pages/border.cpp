#include "pages/border.h"

#include "raster/bitmap_memory.h"
#include "raster/composition.h"

#include <algorithm>
#include <cstring>

int ResolveBorderWidth(int photoWidth, bool autoWidth, int spinPosition)
{
    if (!autoWidth)
        return std::clamp(spinPosition, kMinBorderWidth, kMaxBorderWidth);
    const auto width = static_cast<long long>(photoWidth / kAutoBorderDivisor);
    return static_cast<int>(std::clamp<long long>(width, kMinBorderWidth, kMaxBorderWidth));
}

void PrepareCanvas(QImage& canvas, int width, int height, const BorderFill& fill, const QRect& unfilled)
{
    if (width <= 0 || height <= 0) {
        canvas = QImage();
        return;
    }
    if (canvas.size() != QSize(width, height) || canvas.format() != kBitmapFormat || !canvas.isDetached()) {
        canvas = QImage();
        canvas = NewBitmap(width, height, kBitmapFormat);
    }
    FillCanvas(canvas, fill, unfilled);
}

FilledCanvas MakeFilledCanvas(QSize size, const BorderFill& fill, const QRect& unfilled)
{
    FilledCanvas canvas;
    PrepareCanvas(canvas.image, size.width(), size.height(), fill, unfilled);
    canvas.opaque = FillIsOpaque(fill);
    return canvas;
}

namespace {

// The spans [left, right) of row y to fill: the whole row, or what lies left
// and right of `hole` on the rows it crosses. Calls span(y, left, right).
template <typename Span> void ForEachFilledSpan(int width, int height, const QRect& hole, Span span)
{
    for (int y = 0; y < height; ++y) {
        if (y < hole.top() || y > hole.bottom()) {
            span(y, 0, width);
            continue;
        }
        if (hole.left() > 0)
            span(y, 0, std::min(hole.left(), width));
        if (hole.right() + 1 < width)
            span(y, std::max(hole.right() + 1, 0), width);
    }
}

} // namespace

void FillCanvas(QImage& canvas, const BorderFill& fill, const QRect& unfilled)
{
    if (canvas.isNull())
        return;
    if (fill.mode == FillMode::Pattern && !fill.pattern.isNull()) {
        TilePattern(canvas, fill.pattern, unfilled);
        return;
    }
    const QRect hole = unfilled & canvas.rect();
    if (hole.isEmpty()) {
        canvas.fill(fill.colour);
        return;
    }
    ForEachFilledSpan(canvas.width(), canvas.height(), hole, [&](int y, int left, int right) {
        auto* row = reinterpret_cast<Color32*>(canvas.scanLine(y));
        std::fill(row + left, row + right, fill.colour);
    });
}

void FillCanvasPart(QImage& pixels, QPoint origin, const BorderFill& fill)
{
    if (pixels.isNull())
        return;
    if (fill.mode != FillMode::Pattern || fill.pattern.isNull()) {
        pixels.fill(fill.colour);
        return;
    }
    // The pattern's pixel (x mod pw, y mod ph) at canvas pixel (x, y), as the
    // tiles from the canvas's top-left corner give it.
    const QImage source
        = fill.pattern.format() == kBitmapFormat ? fill.pattern : fill.pattern.convertToFormat(kBitmapFormat);
    const int pw = source.width();
    const int ph = source.height();
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        auto* out = reinterpret_cast<Color32*>(pixels.scanLine(y));
        const auto* in = reinterpret_cast<const Color32*>(source.constScanLine((origin.y() + y) % ph));
        for (int x = 0; x < width;) {
            const int offset = (origin.x() + x) % pw;
            const int count = std::min(pw - offset, width - x);
            std::memcpy(out + x, in + offset, size_t(count) * sizeof(Color32));
            x += count;
        }
    }
}

bool FillIsOpaque(const BorderFill& fill)
{
    if (fill.mode == FillMode::Pattern && !fill.pattern.isNull())
        return IsOpaque(fill.pattern);
    return qAlpha(fill.colour) == 255;
}

TileCount PatternTileCount(QSize canvas, QSize pattern)
{
    if (pattern.isEmpty() || canvas.isEmpty())
        return {};
    return {canvas.height() / pattern.height() + 1, canvas.width() / pattern.width() + 1};
}

void TilePattern(QImage& canvas, const QImage& pattern, const QRect& unfilled)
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
    const QRect hole = unfilled & canvas.rect();
    if (!hole.isEmpty()) {
        // Row by row from the pattern itself, as rows above may have a hole.
        ForEachFilledSpan(width, height, hole, [&](int y, int left, int right) {
            auto* out = reinterpret_cast<Color32*>(canvas.scanLine(y));
            const auto* in = reinterpret_cast<const Color32*>(source.constScanLine(y % ph));
            for (int x = left; x < right;) {
                const int offset = x % pw;
                const int count = std::min(pw - offset, right - x);
                std::memcpy(out + x, in + offset, size_t(count) * sizeof(Color32));
                x += count;
            }
        });
        return;
    }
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

void SetFailureCanvas(Composition& composition, QSize size)
{
    composition.SetCanvas(QImage());
    QImage black;
    if (!size.isEmpty()) {
        black = QImage(size, kBitmapFormat);
        black.fill(0xFF000000u);
    }
    composition.SetCanvas(std::move(black));
}
