#include "raster/bitmap_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void DrawStretched(QPainter& painter, const QRectF& target, const QImage& image, StretchFilter filter)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, filter == StretchFilter::Linear);
    painter.drawImage(target, image, QRectF(image.rect()));
}

void TBitmapLayer::SetBitmap(QImage bitmap)
{
    m_bitmap = bitmap.format() == kBitmapFormat || bitmap.isNull() ? std::move(bitmap)
                                                                   : bitmap.convertToFormat(kBitmapFormat);
    m_cacheValid = false;
    Changed();
}

QImage& TBitmapLayer::MutableBitmap()
{
    m_cacheValid = false;
    Changed();
    return m_bitmap;
}

void TBitmapLayer::SetDrawMode(DrawMode mode)
{
    if (m_drawMode == mode)
        return;
    m_drawMode = mode;
    m_cacheValid = false;
    Changed();
}

void TBitmapLayer::SetMasterAlpha(int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    if (m_masterAlpha == alpha)
        return;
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

const QImage& TBitmapLayer::DrawCache() const
{
    if (!m_cacheValid) {
        m_cache = m_bitmap.convertToFormat(
            m_drawMode == DrawMode::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        m_cacheValid = true;
    }
    return m_cache;
}

void TBitmapLayer::Paint(QPainter& painter, const LayerPaintContext& context) const
{
    const QRectF target = TargetRect(context.mapping);
    if (m_bitmap.isNull() || target.isEmpty())
        return;
    if (m_cropped)
        painter.setClipRect(context.canvasRect, Qt::IntersectClip);
    painter.setOpacity(m_drawMode == DrawMode::Blend ? m_masterAlpha / 255.0 : 1.0);
    DrawStretched(painter, target, DrawCache(), m_filter);
}

QRegion TBitmapLayer::OpaqueRegion(const LayerPaintContext& context) const
{
    if (!Visible() || m_drawMode != DrawMode::Opaque || m_bitmap.isNull())
        return {};
    QRectF r = TargetRect(context.mapping);
    if (m_cropped)
        r &= context.canvasRect;
    if (r.isEmpty())
        return {};
    // Only whole pixels that lie inside the rectangle are sure to be covered.
    const int left = static_cast<int>(std::ceil(r.left()));
    const int top = static_cast<int>(std::ceil(r.top()));
    const int right = static_cast<int>(std::floor(r.right()));
    const int bottom = static_cast<int>(std::floor(r.bottom()));
    if (right <= left || bottom <= top)
        return {};
    return QRegion(left, top, right - left, bottom - top);
}
