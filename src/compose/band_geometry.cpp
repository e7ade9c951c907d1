/*
 * Works out how a selection band shown in a view is grabbed, dragged and mapped back to its own
 * coordinates. A pointer position is first classified against the band's whole-number view edges,
 * which gives the drag state. That state then decides which edges of the starting rectangle follow
 * the pointer. Everything here is computed from the arguments alone, so no state is kept between
 * calls.
 */
#include "compose/band_geometry.h"

#include <cmath>
#include <cstdlib>

// Each edge is rounded on its own, rather than a corner and a size, so rectangles that share an
// edge in the view still share it after rounding.
ViewEdges RoundedEdges(const QRectF& viewRect)
{
    return {RoundHalfEven(viewRect.left()), RoundHalfEven(viewRect.top()), RoundHalfEven(viewRect.right()),
        RoundHalfEven(viewRect.bottom())};
}

DragState HitState(const ViewEdges& band, int x, int y, const BandHitOptions& options)
{
    ViewEdges r = band;
    // From here right and bottom name the last column and row inside the band.
    r.right -= 1;
    r.bottom -= 1;
    // The reach is inclusive on both sides: with handleSize 3 and a right edge of 109, x from 105
    // to 113 counts as near.
    const int s = options.handleSize + 1;
    const bool nearLeft = std::abs(r.left - x) <= s;
    const bool nearRight = std::abs(r.right - x) <= s;
    const bool nearMidX = std::abs((r.left + r.right) / 2 - x) <= s;
    const bool nearTop = std::abs(r.top - y) <= s;
    const bool nearBottom = std::abs(r.bottom - y) <= s;
    const bool nearMidY = std::abs((r.top + r.bottom) / 2 - y) <= s;
    const bool corners = options.kinds.corners;
    const bool sides = options.kinds.sides;

    DragState state = DragState::NoDrag;
    if (!options.resizeLocked) {
        // The order settles overlaps: corners win over sides, and on a band so small that all
        // handles overlap the bottom right corner wins.
        if (nearRight && nearBottom && corners)
            state = DragState::SizeBottomRight;
        else if (nearLeft && nearBottom && corners)
            state = DragState::SizeBottomLeft;
        else if (nearRight && nearTop && corners)
            state = DragState::SizeTopRight;
        else if (nearLeft && nearTop && corners)
            state = DragState::SizeTopLeft;
        else if (nearRight && nearMidY && sides)
            state = DragState::SizeRight;
        else if (nearBottom && nearMidX && sides)
            state = DragState::SizeBottom;
        else if (nearLeft && nearMidY && sides)
            state = DragState::SizeLeft;
        else if (nearTop && nearMidX && sides)
            state = DragState::SizeTop;
    }
    // Tested last and on its own, so where moving is allowed it replaces a handle found above for
    // a point inside the band; those handles then answer only from the edge outwards.
    if (!options.dragLocked && options.kinds.moveArea && r.left <= x && x < r.right && r.top <= y && y < r.bottom)
        state = DragState::MoveDrag;
    return state;
}

namespace {

bool MovesLeft(DragState s)
{
    return s == DragState::SizeLeft || s == DragState::SizeTopLeft || s == DragState::SizeBottomLeft;
}

bool MovesRight(DragState s)
{
    return s == DragState::SizeRight || s == DragState::SizeTopRight || s == DragState::SizeBottomRight;
}

bool MovesTop(DragState s)
{
    return s == DragState::SizeTop || s == DragState::SizeTopLeft || s == DragState::SizeTopRight;
}

bool MovesBottom(DragState s)
{
    return s == DragState::SizeBottom || s == DragState::SizeBottomLeft || s == DragState::SizeBottomRight;
}

// The moving edge `low` of [low, high] kept at least `min` (and at most
// `max`, when max > min) away from the fixed edge.
float LimitLowEdge(float low, float high, float min, float max)
{
    // Also catches a pointer dragged past the fixed edge: with high 100 and min 20, a low of 130
    // becomes 80, so the band does not turn over.
    if (high - low < min)
        low = high - min;
    if (max > min && high - low > max)
        low = high - max;
    return low;
}

float LimitHighEdge(float low, float high, float min, float max)
{
    if (high - low < min)
        high = low + min;
    if (max > min && high - low > max)
        high = low + max;
    return high;
}

} // namespace

// Works from the rectangle at the start of the drag, so rounding does not add up over pointer
// moves. For a move, mx and my are the new top left corner and the size stays; otherwise they are
// the wanted positions of the moving edges.
FloatRect DragRectangle(
    DragState state, const FloatRect& start, float mx, float my, const BandLimits& limits, bool keepAspect)
{
    FloatRect r = start;
    const float w = start.Width();
    const float h = start.Height();

    if (state == DragState::MoveDrag) {
        r.left = mx;
        r.top = my;
        r.right = r.left + w;
        r.bottom = r.top + h;
        return r;
    }
    if (MovesLeft(state))
        r.left = LimitLowEdge(mx, r.right, limits.minWidth, limits.maxWidth);
    if (MovesRight(state))
        r.right = LimitHighEdge(r.left, mx, limits.minWidth, limits.maxWidth);
    if (MovesTop(state))
        r.top = LimitLowEdge(my, r.bottom, limits.minHeight, limits.maxHeight);
    if (MovesBottom(state))
        r.bottom = LimitHighEdge(r.top, my, limits.minHeight, limits.maxHeight);

    // A band without width has no ratio to keep.
    if (keepAspect && w != 0) {
        // At a corner the limited width decides the height, replacing the one taken from my. From
        // 200 by 100, dragging the bottom right corner to 260 adds 60 * 0.5 = 30 to the bottom.
        // Side drags change one dimension only.
        const double ratio = double(h) / double(w);
        switch (state) {
        case DragState::SizeTopLeft:
            r.top = start.top + RoundHalfEven((double(r.left) - start.left) * ratio);
            break;
        case DragState::SizeTopRight:
            // The sign is reversed here and for the bottom left corner, because a growing x there
            // goes with a shrinking y.
            r.top = start.top - RoundHalfEven((double(r.right) - start.right) * ratio);
            break;
        case DragState::SizeBottomLeft:
            r.bottom = start.bottom - RoundHalfEven((double(r.left) - start.left) * ratio);
            break;
        case DragState::SizeBottomRight:
            r.bottom = start.bottom + RoundHalfEven((double(r.right) - start.right) * ratio);
            break;
        default:
            break;
        }
    }
    return r;
}

std::optional<QPointF> ViewPointToBand(QPointF viewPoint, const QRectF& viewRect, const FloatRect& location)
{
    // An empty view rectangle would mean dividing by zero below.
    if (viewRect.right() <= viewRect.left() || viewRect.bottom() <= viewRect.top())
        return std::nullopt;
    // Points outside the view rectangle are not clamped and land outside the band in proportion.
    const double x
        = (viewPoint.x() - viewRect.left()) / (viewRect.right() - viewRect.left()) * location.Width() + location.left;
    const double y
        = (viewPoint.y() - viewRect.top()) / (viewRect.bottom() - viewRect.top()) * location.Height() + location.top;
    return QPointF(x, y);
}
