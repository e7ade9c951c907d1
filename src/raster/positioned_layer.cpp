/*
 * Places a layer in a target: its stored edges go through a ViewMapping when it is scaled and stay
 * as they are otherwise. Paint bounds and hit tests both start from TargetRect, but only the
 * bounds are rounded to whole pixels. The setters store the new value before they notify the
 * owner, so the owner finds the new state when told.
 */
#include "raster/positioned_layer.h"

#include "raster/composition.h"
#include "raster/rounding.h"

#include <cmath>

ViewMapping ViewMapping::Fit(QSizeF canvasSize, const QRectF& destRect)
{
    // A canvas side of zero or less keeps scale 1, which avoids dividing by zero.
    const double sx = canvasSize.width() > 0 ? destRect.width() / canvasSize.width() : 1.0;
    const double sy = canvasSize.height() > 0 ? destRect.height() / canvasSize.height() : 1.0;
    return {sx, sy, destRect.left(), destRect.top()};
}

QPointF ViewMapping::ToTarget(QPointF canvasPoint) const
{
    return {canvasPoint.x() * scaleX + offsetX, canvasPoint.y() * scaleY + offsetY};
}

QRectF ViewMapping::ToTarget(const FloatRect& canvasRect) const
{
    return QRectF(
        ToTarget(QPointF(canvasRect.left, canvasRect.top)), ToTarget(QPointF(canvasRect.right, canvasRect.bottom)));
}

QPointF ViewMapping::ToCanvas(QPointF targetPoint) const
{
    // Neither scale may be zero here. With scale 2 and offset 10, canvas 5 maps to 20 and back to
    // 5.
    return {(targetPoint.x() - offsetX) / scaleX, (targetPoint.y() - offsetY) / scaleY};
}

QRect PixelRect(const QRectF& rect)
{
    const int left = RoundHalfEven(rect.left());
    const int top = RoundHalfEven(rect.top());
    const int right = RoundHalfEven(rect.right());
    const int bottom = RoundHalfEven(rect.bottom());
    // This constructor takes the last pixel inside: edges 0.5 and 2.5 round to 0 and 2, giving
    // columns 0 and 1.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

PositionedLayer::~PositionedLayer() = default;

void PositionedLayer::SetLocation(const FloatRect& location)
{
    if (m_location == location)
        return;
    m_location = location;
    Changed();
}

void PositionedLayer::SetScaled(bool scaled)
{
    if (m_scaled == scaled)
        return;
    m_scaled = scaled;
    Changed();
}

void PositionedLayer::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Changed();
}

QRectF PositionedLayer::TargetRect(const ViewMapping& mapping) const
{
    if (m_scaled)
        return mapping.ToTarget(m_location);
    return QRectF(QPointF(m_location.left, m_location.top), QPointF(m_location.right, m_location.bottom));
}

bool PositionedLayer::HitTest(QPointF viewPoint, const ViewMapping& mapping) const
{
    const QRectF r = TargetRect(mapping);
    // A point on the edge shared by two adjoining layers hits just one of them.
    return r.left() <= viewPoint.x() && viewPoint.x() < r.right() && r.top() <= viewPoint.y()
        && viewPoint.y() < r.bottom();
}

QRect PositionedLayer::PaintBounds(const LayerPaintContext& context) const
{
    return PixelRect(TargetRect(context.mapping)).adjusted(-1, -1, 1, 1);
}

QRegion PositionedLayer::OpaqueRegion(const LayerPaintContext&) const
{
    return {};
}

QRegion PositionedLayer::TransparentRegion(const LayerPaintContext&) const
{
    return {};
}

void PositionedLayer::MouseDown(const LayerMouseEvent& event)
{
    // Calling an empty std::function throws, so an unset handler is passed over.
    if (onMouseDown)
        onMouseDown(*this, event);
}

void PositionedLayer::MouseMove(const LayerMouseEvent& event)
{
    if (onMouseMove)
        onMouseMove(*this, event);
}

void PositionedLayer::MouseUp(const LayerMouseEvent& event)
{
    if (onMouseUp)
        onMouseUp(*this, event);
}

void PositionedLayer::LayerFreed(PositionedLayer*) { }

void PositionedLayer::Changed() const
{
    // The owner is null while the layer is in no stack.
    if (m_owner)
        m_owner->NotifyChanged();
}
