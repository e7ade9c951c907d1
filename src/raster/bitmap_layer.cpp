/*
 * Holds a layer's picture and draws it into the layer's target rectangle. Setters drop whatever
 * derived data their change makes stale; the converted draw image and the clear rectangle are then
 * rebuilt on demand by DrawCache and ClearRect. Paint either draws that cached image or, for an
 * unscaled blended layer, converts just the part inside the clip. OpaqueRegion and
 * TransparentRegion describe the same target without drawing, and the pixels can be released and
 * made again when a source is attached.
 */
#include "raster/bitmap_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void DrawStretched(QPainter& painter, const QRect& target, const QImage& image, StretchFilter filter)
{
    // The hint stays set on the painter, so it is switched off as well as on: a Nearest draw after
    // a Linear one would otherwise be smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, filter == StretchFilter::Linear);
    painter.drawImage(QRectF(target), image, QRectF(image.rect()));
}

namespace {

bool AllOpaque(const QImage& bitmap)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const Color32*>(bitmap.constScanLine(y));
        // The AND of a row keeps alpha 255 only if every pixel has it: a single 0xFE among 0xFF
        // leaves 0xFE. Testing once per row keeps the inner loop free of branches and still stops
        // at the first row that fails.
        Color32 all = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x)
            all &= line[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}

} // namespace

bool IsOpaque(const QImage& picture)
{
    if (picture.isNull())
        return false;
    if (!picture.hasAlphaChannel())
        return true;
    return AllOpaque(picture.format() == kBitmapFormat ? picture : picture.convertToFormat(kBitmapFormat));
}

QImage DrawImageOf(const QImage& bitmap, QImage::Format format, bool knownOpaque)
{
    // The null test comes before AllOpaque, which finds no failing row in a null picture and would
    // return true.
    if (bitmap.format() != kBitmapFormat || bitmap.isNull() || !(knownOpaque || AllOpaque(bitmap)))
        return bitmap.convertToFormat(format);
    // The heap copy shares the pixels by reference count and holds that reference for the view,
    // whose cleanup function deletes it. Without it the view would dangle once `bitmap` was
    // replaced.
    auto* owner = new QImage(bitmap);
    return QImage(
        owner->constBits(), owner->width(), owner->height(), owner->bytesPerLine(), format,
        [](void* image) { delete static_cast<QImage*>(image); }, owner);
}

void TBitmapLayer::SetOpaqueBitmap(QImage bitmap)
{
    SetBitmap(std::move(bitmap));
    // Set after SetBitmap, which clears both flags. A null picture does not count as opaque.
    m_knownOpaque = m_bitmap.format() == kBitmapFormat && !m_bitmap.isNull();
}

void TBitmapLayer::SetClearBitmap(QImage bitmap)
{
    SetBitmap(std::move(bitmap));
    m_knownClear = !m_bitmap.isNull();
}

void TBitmapLayer::SetBitmap(QImage bitmap)
{
    // The source belongs to the old picture, so a new one has to be attached after this call, not
    // before.
    m_source.reset();
    m_released = false;
    m_knownOpaque = false;
    m_knownClear = false;
    m_cache = QImage();
    m_bitmap = bitmap.format() == kBitmapFormat || bitmap.isNull() ? std::move(bitmap)
                                                                   : bitmap.convertToFormat(kBitmapFormat);
    m_cacheValid = false;
    m_clearValid = false;
    Changed();
}

bool TBitmapLayer::ReleaseBitmap()
{
    // Without a source the pixels could not be made again, so they are kept.
    if (!m_source || m_released)
        return false;
    m_bitmap = QImage();
    // The cache may be a view that keeps the same pixels alive, so clearing only m_bitmap might
    // free nothing. The clear rectangle stays, as the remade pixels are the same.
    m_cache = QImage();
    m_cacheValid = false;
    m_released = true;
    return true;
}

bool TBitmapLayer::RemakeBitmap()
{
    if (!m_released)
        return true;
    QImage made = m_source->Make();
    // m_released stays true on failure, so a later call tries again.
    if (made.isNull() || made.format() != kBitmapFormat)
        return false;
    // The pixels are those the layer was given: what it knew of them holds.
    m_bitmap = std::move(made);
    m_released = false;
    Changed();
    return true;
}

void TBitmapLayer::SetDrawMode(DrawMode mode)
{
    if (m_drawMode == mode)
        return;
    m_drawMode = mode;
    // The cached format depends on the mode, and so does the clear rectangle, which is empty for
    // opaque layers.
    m_cacheValid = false;
    m_clearValid = false;
    Changed();
}

void TBitmapLayer::SetMasterAlpha(int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    if (m_masterAlpha == alpha)
        return;
    // The cache stays valid: master alpha is applied as painter opacity in Paint, not baked into
    // the pixels.
    m_masterAlpha = alpha;
    Changed();
}

void TBitmapLayer::SetFilter(StretchFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    Changed();
}

void TBitmapLayer::SetCropped(bool cropped)
{
    if (m_cropped == cropped)
        return;
    m_cropped = cropped;
    Changed();
}

namespace {

constexpr int kClearTile = 16;

// The largest rectangle of tiles of which every pixel has alpha 0, in pixels
// (clipped to the bitmap). Tiles are marked first; the rectangle is the
// largest of all-clear tiles, found row by row from the column heights of
// clear tiles (the histogram method).
QRect LargestClearRect(const QImage& bitmap)
{
    // Rounds up so that a partial tile at the edge counts: a width of 100 gives 7 columns, the
    // last one 4 pixels wide.
    const int columns = (bitmap.width() + kClearTile - 1) / kClearTile;
    const int rows = (bitmap.height() + kClearTile - 1) / kClearTile;
    if (columns == 0 || rows == 0)
        return {};
    std::vector<char> clear(size_t(columns) * size_t(rows), 1);
    const int width = bitmap.width();
    const int height = bitmap.height();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const Color32*>(bitmap.constScanLine(y));
        char* tiles = &clear[size_t(y / kClearTile) * size_t(columns)];
        for (int x = 0; x < width; ++x)
            if (qAlpha(line[x]) != 0)
                tiles[x / kClearTile] = 0;
    }
    // heights[c] counts the clear tiles in a run going up from the current row. The extra last
    // entry stays 0 and makes the loop below empty the stack at the end of each row.
    std::vector<int> heights(size_t(columns) + 1, 0);
    QRect best;
    long long bestArea = 0;
    std::vector<int> stack;
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c)
            heights[size_t(c)] = clear[size_t(row) * size_t(columns) + size_t(c)] ? heights[size_t(c)] + 1 : 0;
        stack.clear();
        for (int c = 0; c <= columns; ++c) {
            // The stack holds columns of strictly rising height. A column is popped when one no
            // taller arrives at c, which ends its rectangle at c - 1; it begins just after the
            // column now on top. Heights 2, 3, 1 give areas 3 x 1, 2 x 2 and 1 x 3, so the 2 x 2
            // one wins.
            while (!stack.empty() && heights[size_t(stack.back())] >= heights[size_t(c)]) {
                const int h = heights[size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long long area = (long long)h * (c - left);
                if (h > 0 && area > bestArea) {
                    bestArea = area;
                    best = QRect(left, row - h + 1, c - left, h);
                }
            }
            stack.push_back(c);
        }
    }
    if (bestArea == 0)
        return {};
    const QRect pixels(
        best.x() * kClearTile, best.y() * kClearTile, best.width() * kClearTile, best.height() * kClearTile);
    // Edge tiles may reach past the bitmap, so the result is cut back to real pixels.
    return pixels & bitmap.rect();
}

} // namespace

const QRect& TBitmapLayer::ClearRect() const
{
    if (!m_clearValid) {
        if (m_drawMode != DrawMode::Blend)
            m_clearRect = QRect();
        else
            m_clearRect = m_knownClear ? m_bitmap.rect() : LargestClearRect(m_bitmap);
        m_clearValid = true;
    }
    return m_clearRect;
}

void TBitmapLayer::ReleaseDrawCache() const
{
    m_cache = QImage();
    m_cacheValid = false;
}

const QImage& TBitmapLayer::DrawCache() const
{
    if (!m_cacheValid) {
        m_cache = DrawImageOf(m_bitmap,
            m_drawMode == DrawMode::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied, m_knownOpaque);
        m_cacheValid = true;
    }
    return m_cache;
}

void TBitmapLayer::Paint(QPainter& painter, const LayerPaintContext& context) const
{
    const QRect target = PixelRect(TargetRect(context.mapping));
    if (m_bitmap.isNull() || target.isEmpty())
        return;
    if (m_cropped)
        painter.setClipRect(context.canvasRect, Qt::IntersectClip);
    // Opacity is set for opaque layers too, so that neither their master alpha nor a value left on
    // the painter shows through.
    painter.setOpacity(m_drawMode == DrawMode::Blend ? m_masterAlpha / 255.0 : 1.0);
    // Drawn one to one, a blended picture is needed premultiplied only where
    // the clip lets it show: that part is converted for this draw and not
    // kept, or a page flattened band by band would hold a copy of every
    // text on it. Each pixel lands where the whole picture would put it.
    if (m_drawMode == DrawMode::Blend && !m_cacheValid && target.size() == m_bitmap.size()
        && painter.transform().type() <= QTransform::TxTranslate) {
        // The clip bounds are widened to whole pixels, so partly covered edge pixels are included.
        const QRect part = painter.hasClipping() ? target & painter.clipBoundingRect().toAlignedRect() : target;
        if (part.isEmpty())
            return;
        // With the target at 100, 50 and the part starting at 120, 80, the source starts at pixel
        // 20, 30.
        const QPoint from = part.topLeft() - target.topLeft();
        // A view into m_bitmap without a copy: 4 bytes per pixel to the first column, and the full
        // bitmap's line length to step between rows. The conversion then copies only this part.
        const QImage source(m_bitmap.constScanLine(from.y()) + qsizetype(from.x()) * 4, part.width(), part.height(),
            m_bitmap.bytesPerLine(), m_bitmap.format());
        DrawStretched(painter, part, source.convertToFormat(QImage::Format_ARGB32_Premultiplied), m_filter);
        return;
    }
    DrawStretched(painter, target, DrawCache(), m_filter);
}

QRegion TBitmapLayer::OpaqueRegion(const LayerPaintContext& context) const
{
    if (!Visible() || m_drawMode != DrawMode::Opaque || m_bitmap.isNull())
        return {};
    // The whole target counts whatever the pixels' alpha, since opaque drawing drops it. A cropped
    // layer covers nothing outside the canvas.
    QRect r = PixelRect(TargetRect(context.mapping));
    if (m_cropped)
        r &= context.canvasRect;
    return r.isEmpty() ? QRegion() : QRegion(r);
}

QRegion TBitmapLayer::TransparentRegion(const LayerPaintContext& context) const
{
    if (m_drawMode != DrawMode::Blend || m_bitmap.isNull())
        return {};
    const QRect& clear = ClearRect();
    // A picture without a visible pixel draws nothing wherever it may paint.
    if (clear == m_bitmap.rect())
        return QRegion(PaintBounds(context));
    const QRect target = PixelRect(TargetRect(context.mapping));
    // A resampled target pixel reads the source pixels around its centre:
    // keep two source pixels and one target pixel away from the edges.
    constexpr int kSourceMargin = 2;
    // A clear rectangle in a narrow edge tile can be 4 pixels wide or less, and the margins would
    // use it up.
    if (clear.width() <= 2 * kSourceMargin || clear.height() <= 2 * kSourceMargin)
        return {};
    const double sx = double(target.width()) / m_bitmap.width();
    const double sy = double(target.height()) / m_bitmap.height();
    const double left = target.left() + (clear.left() + kSourceMargin) * sx;
    const double top = target.top() + (clear.top() + kSourceMargin) * sy;
    const double right = target.left() + (clear.left() + clear.width() - kSourceMargin) * sx;
    const double bottom = target.top() + (clear.top() + clear.height() - kSourceMargin) * sy;
    // Rounding goes inward, with one more target pixel taken off each side. A 96 x 96 bitmap clear
    // at 16, 16, 64, 64 and drawn at 0, 0 in double size has edges at 36 and 156, so l is 37, r is
    // 155 and the region is 118 wide.
    const int l = static_cast<int>(std::ceil(left)) + 1;
    const int t = static_cast<int>(std::ceil(top)) + 1;
    const int r = static_cast<int>(std::floor(right)) - 1;
    const int b = static_cast<int>(std::floor(bottom)) - 1;
    if (r <= l || b <= t)
        return {};
    return QRegion(l, t, r - l, b - t);
}
