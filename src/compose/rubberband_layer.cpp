/*
 * Draws the selection frame with its handles and turns mouse events into new locations for the
 * framed layer. A press fixes the drag state, the starting location and the grab offset; each move
 * computes a proposal from these, lets the step handler alter it and applies it through
 * SetLocation, which carries the child along; the release ends the drag. Painting and hit testing
 * both start from ViewRect, so the parts that react to the mouse follow the same rounded edges as
 * the parts drawn.
 */
#include "compose/rubberband_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The handles' half size in target pixels: HandleSize view pixels.
int DeviceHandleSize(int handleSize, const LayerPaintContext& context)
{
    // A half rounds away from zero: size 3 at a device ratio of 1.5 is 4.5 and becomes 5.
    return static_cast<int>(std::lround(handleSize * context.deviceRatio));
}

// The outline's stipple: two opaque white pixels, two opaque black ones.
constexpr int kStipplePeriod = 4;
constexpr int kStippleWhite = 2;

// The screen shows the view's buffer as opaque; Qt does not, so the colours
// the band writes get full alpha.
QColor OpaqueColor(Color32 color)
{
    return QColor(qRed(color), qGreen(color), qBlue(color));
}

// Writes the white pixels of the stipple along one edge: `count` pixels from
// `start` in steps of `step`, the first one at pattern position `phase`.
void WhiteRuns(QPainter& painter, const QRect& clip, QPoint start, QPoint step, int count, int phase)
{
    // Walks the pattern from run to run. With count 7 and phase 3, pixel 0 is black and skipped, 1
    // and 2 are white, 3 and 4 are skipped, and 5 and 6 are white.
    int j = 0;
    while (j < count) {
        const int position = (phase + j) % kStipplePeriod;
        if (position >= kStippleWhite) {
            j += kStipplePeriod - position;
            continue;
        }
        const int length = std::min(kStippleWhite - position, count - j);
        const QPoint a = start + step * j;
        const QPoint b = start + step * (j + length - 1);
        // Edges walked leftwards or upwards have b before a, so the corners are sorted to give a
        // valid rectangle.
        const QRect run(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
            QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        if (run.intersects(clip))
            painter.fillRect(run, Qt::white);
        j += length;
    }
}

} // namespace

void TRubberbandLayer::BindToLayer(PositionedLayer* layer)
{
    m_childLayer = layer;
    if (!layer)
        return;
    // The base version is called on purpose: the override would send the location straight back to
    // the layer it came from. With no layer the band keeps its last location.
    PositionedLayer::SetLocation(layer->Location());
    SetScaled(layer->Scaled());
}

DragState TRubberbandLayer::HitState(int x, int y, const ViewMapping& mapping) const
{
    BandHitOptions options;
    options.handleSize = m_handleSize;
    options.kinds = m_handles;
    options.resizeLocked = m_resizeLocked;
    options.dragLocked = m_dragLocked;
    // The leading :: is needed because this member hides the free function of the same name.
    return ::HitState(ViewRect(mapping), x, y, options);
}

Qt::CursorShape TRubberbandLayer::CursorFor(DragState state)
{
    switch (state) {
    case DragState::SizeLeft:
    case DragState::SizeRight:
        return Qt::SizeHorCursor;
    case DragState::SizeTop:
    case DragState::SizeBottom:
        return Qt::SizeVerCursor;
    case DragState::SizeTopLeft:
    case DragState::SizeBottomRight:
        return Qt::SizeFDiagCursor;
    case DragState::SizeTopRight:
    case DragState::SizeBottomLeft:
        return Qt::SizeBDiagCursor;
    case DragState::NoDrag:
    case DragState::MoveDrag:
        break;
    }
    return Qt::ArrowCursor;
}

ViewEdges TRubberbandLayer::ViewRect(const ViewMapping& mapping) const
{
    return RoundedEdges(TargetRect(mapping));
}

void TRubberbandLayer::SetLocation(const FloatRect& location)
{
    // Every call moves the child as well, not just those made by a drag.
    PositionedLayer::SetLocation(location);
    if (m_childLayer)
        m_childLayer->SetLocation(location);
}

bool TRubberbandLayer::HitTest(QPointF viewPoint, const ViewMapping& mapping) const
{
    // Rounding down keeps points left of or above the origin apart from pixel 0: -0.5 becomes -1,
    // where a plain cast would give 0.
    const int x = static_cast<int>(std::floor(viewPoint.x()));
    const int y = static_cast<int>(std::floor(viewPoint.y()));
    return HitState(x, y, mapping) != DragState::NoDrag;
}

void TRubberbandLayer::Paint(QPainter& painter, const LayerPaintContext& context) const
{
    const ViewEdges r = ViewRect(context.mapping);
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : PaintBounds(context);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The outline covers columns left..right - 1 and rows top..bottom - 1,
    // walked clockwise from the top-left corner with the stipple restarting.
    const int x0 = r.left;
    const int x1 = r.right - 1;
    const int y0 = r.top;
    const int y1 = r.bottom - 1;
    if (m_handles.frame && x1 >= x0 && y1 >= y0) {
        const int top = x1 - x0 + 1;
        // The top-right corner belongs to the top edge, so the side count leaves it out. For a
        // band of 10 x 6 pixels the edges take 10, 5, 9 and 4 pixels and start at phases 0, 2, 3
        // and 0, which covers each of the 28 outline pixels once.
        const int side = y1 - y0;
        painter.fillRect(QRect(x0, y0, top, 1), Qt::black);
        painter.fillRect(QRect(x0, y1, top, 1), Qt::black);
        painter.fillRect(QRect(x0, y0, 1, side + 1), Qt::black);
        painter.fillRect(QRect(x1, y0, 1, side + 1), Qt::black);
        WhiteRuns(painter, clip, {x0, y0}, {1, 0}, top, 0);
        WhiteRuns(painter, clip, {x1, y0 + 1}, {0, 1}, side, top % kStipplePeriod);
        // In a band one pixel high the bottom edge is the top edge, and a second pass would put
        // white over its black pixels. The check for the left edge does the same for a band one
        // pixel wide.
        if (y1 > y0)
            WhiteRuns(painter, clip, {x1 - 1, y1}, {-1, 0}, top - 1, (top + side) % kStipplePeriod);
        if (x1 > x0)
            WhiteRuns(painter, clip, {x0, y1 - 1}, {0, -1}, side - 1, (2 * top - 1 + side) % kStipplePeriod);
    }

    if (!m_resizeLocked) {
        const QColor fill = OpaqueColor(m_handleFill);
        const QColor frame = OpaqueColor(m_handleFrame);
        const int s = DeviceHandleSize(m_handleSize, context);
        const auto handle = [&](int x, int y) {
            // With s = 3 the square covers x - 3 to x + 2, six pixels each way.
            const QRect square(x - s, y - s, 2 * s, 2 * s);
            if (!square.intersects(clip))
                return;
            painter.fillRect(square, frame);
            painter.fillRect(square.adjusted(1, 1, -1, -1), fill);
        };
        if (m_handles.corners) {
            handle(r.left, r.top);
            handle(r.right, r.top);
            handle(r.left, r.bottom);
            handle(r.right, r.bottom);
        }
        if (m_handles.sides) {
            const int mx = (r.left + r.right) / 2;
            const int my = (r.top + r.bottom) / 2;
            handle(mx, r.top);
            handle(r.left, my);
            handle(r.right, my);
            handle(mx, r.bottom);
        }
    }
    painter.restore();
}

QRect TRubberbandLayer::PaintBounds(const LayerPaintContext& context) const
{
    const ViewEdges r = ViewRect(context.mapping);
    const int margin = DeviceHandleSize(m_handleSize, context) + 1;
    // A QRect made from two points includes both. The handles reach s pixels out from an edge at
    // most, so a margin of s + 1 encloses them.
    return QRect(QPoint(r.left - margin, r.top - margin), QPoint(r.right + margin, r.bottom + margin));
}

void TRubberbandLayer::MouseDown(const LayerMouseEvent& event)
{
    // A second press during a drag must not replace the stored starting values.
    if (m_dragging)
        return;
    m_dragState = HitState(event.x, event.y, event.mapping);
    m_dragging = m_dragState != DragState::NoDrag;
    if (m_dragging) {
        m_oldLocation = Location();
        const QRectF a = TargetRect(event.mapping);
        // A move keeps the grabbed point under the mouse: pressed at x 120 with the left edge at
        // 100, the shift is 20, and a mouse at 125 asks for a left edge at 105. Handles use the
        // mouse point itself.
        m_mouseShift = m_dragState == DragState::MoveDrag ? QPointF(event.x - a.left(), event.y - a.top()) : QPointF();
        m_previousTop = m_oldLocation.top;
        m_previousLeft = m_oldLocation.left;
    }
    PositionedLayer::MouseDown(event);
    // Runs the first step at once, so a press on the band raises OnDragStep before the mouse has
    // moved.
    MouseMove(event);
}

void TRubberbandLayer::MouseMove(const LayerMouseEvent& event)
{
    if (!m_dragging) {
        m_dragState = HitState(event.x, event.y, event.mapping);
        SetCursor(CursorFor(m_dragState));
        return;
    }
    QPointF m(event.x - m_mouseShift.x(), event.y - m_mouseShift.y());
    if (Scaled()) {
        // A point that cannot be converted drops the whole step and leaves the location and the
        // previous edges as they were.
        const std::optional<QPointF> canvas = ViewPointToBand(m, TargetRect(event.mapping), Location());
        if (!canvas)
            return;
        m = *canvas;
    }
    // Starts from the location at the press, not the current one, so rounding does not pile up
    // over many steps.
    FloatRect proposed = DragRectangle(
        m_dragState, m_oldLocation, static_cast<float>(m.x()), static_cast<float>(m.y()), m_limits, m_keepAspect);
    // Saved before the handler can change the proposal: dy and dx measure from one unaltered
    // proposal to the next. Left edges proposed at 10, 14 and 19 give dx 4 and then 5, whatever
    // the handler does.
    const float top = proposed.top;
    const float left = proposed.left;
    m_lastDy = top - m_previousTop;
    m_lastDx = left - m_previousLeft;
    Resizing(proposed, event.modifiers, m_lastDy, m_lastDx);
    m_previousTop = top;
    m_previousLeft = left;
    // Compared after the handler has run, so a handler that restores the current location
    // suppresses both the move and onUserChange.
    if (proposed != Location()) {
        SetLocation(proposed);
        if (onUserChange)
            onUserChange(*this);
    }
}

void TRubberbandLayer::MouseUp(const LayerMouseEvent& event)
{
    // The drag state is left as it was until the next move or press sets it.
    m_dragging = false;
    SetCursor(Qt::ArrowCursor);
    PositionedLayer::MouseUp(event);
}

void TRubberbandLayer::LayerFreed(PositionedLayer* freed)
{
    // Without this, the next SetLocation would call through a dangling pointer.
    if (freed == m_childLayer)
        m_childLayer = nullptr;
}

void TRubberbandLayer::Resizing(FloatRect& newLocation, Qt::KeyboardModifiers shift, float dy, float dx)
{
    if (OnDragStep)
        OnDragStep(*this, m_oldLocation, newLocation, m_dragState, shift, dy, dx);
}

void TRubberbandLayer::SetCursor(Qt::CursorShape shape) const
{
    if (onCursor)
        onCursor(shape);
}
