#pragma once

// The geometry of the selection band as pure functions: which part of the
// band a view point hits, and the rectangle a drag step proposes. The band
// layer (TRubberbandLayer) only forwards its mouse events here and paints.

#include "raster/positioned_layer.h"
#include "raster/rounding.h"

#include <QPointF>
#include <QRectF>

#include <optional>

// What a band drag acts on; the codes are those of the band's drag event.
enum class DragState {
    NoDrag = 0,
    MoveDrag = 1,
    SizeLeft = 2,
    SizeTop = 3,
    SizeRight = 4,
    SizeBottom = 5,
    SizeTopLeft = 6,
    SizeTopRight = 7,
    SizeBottomLeft = 8,
    SizeBottomRight = 9,
};

// A rectangle in whole view pixels given by its edges; right and bottom are
// exclusive, as for the band's rounded view rectangle.
struct ViewEdges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const ViewEdges&, const ViewEdges&) = default;
};

// Each edge of a view rectangle rounded half to even.
ViewEdges RoundedEdges(const QRectF& viewRect);

// The parts of the band that take presses and are drawn.
struct BandHandleKinds {
    bool moveArea = true;
    bool sides = true;
    bool corners = true;
    bool frame = true;
};

struct BandHitOptions {
    int handleSize = 3; // half the side of a handle, view pixels
    BandHandleKinds kinds;
    bool resizeLocked = false; // no resize state is hit
    bool dragLocked = false; // the move state is never hit
};

// The drag state for a press at (x, y) in view pixels on a band whose rounded
// view rectangle is r. A handle takes presses within handleSize + 1 pixels of
// its centre; inside the rectangle (right and bottom edges reduced by one) the
// band moves instead, so a handle resizes only from its outer part.
DragState HitState(const ViewEdges& r, int x, int y, const BandHitOptions& options);

// Size limits in canvas pixels; a maximum acts only when it exceeds the
// minimum.
struct BandLimits {
    float minWidth = 10;
    float maxHeight = 0;
    float minHeight = 10;
    float maxWidth = 0;
};

// The rectangle a drag step proposes. `start` is the band's location at the
// press; (mx, my) the pointer in canvas pixels, less the press offset for a
// move. The dragged edges follow the pointer within the limits; with
// keepAspect a corner drag then sets the vertical edge from the horizontal
// change and the start's aspect ratio, rounded half to even, without the
// height limits.
FloatRect DragRectangle(
    DragState state, const FloatRect& start, float mx, float my, const BandLimits& limits, bool keepAspect);

// A view point (less the press offset) in canvas pixels through the band's
// current location and its unrounded view rectangle; none when that rectangle
// has no area.
std::optional<QPointF> ViewPointToBand(QPointF viewPoint, const QRectF& viewRect, const FloatRect& location);
