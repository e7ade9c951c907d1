#pragma once

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <Qt>

#include <functional>

class Composition;
class QPainter;

// A rectangle of four single-precision floats in canvas pixels, stored as its
// edges (not origin and size) so that reading back an edge gives exactly the
// float that was written.
struct FloatRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    friend bool operator==(const FloatRect&, const FloatRect&) = default;
};

// The mapping from canvas pixels to the pixels of a target (the view's buffer
// or a flattened bitmap): target = canvas * scale + offset, per axis. The
// view's zoom is scaleX = scaleY = zoom; its scroll position is the offset.
struct ViewMapping {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;

    static ViewMapping Zoom(double scale, QPointF offset) { return {scale, scale, offset.x(), offset.y()}; }
    // The mapping that stretches a canvas of canvasSize onto destRect.
    static ViewMapping Fit(QSizeF canvasSize, const QRectF& destRect);

    QPointF ToTarget(QPointF canvasPoint) const;
    QRectF ToTarget(const FloatRect& canvasRect) const;
    QPointF ToCanvas(QPointF targetPoint) const;
};

// The whole target pixels a rectangle is drawn onto: each edge rounded to the
// nearest integer, ties to even. Layers and the canvas are painted onto these
// pixel rectangles, so their edges do not depend on how a repaint is clipped.
QRect PixelRect(const QRectF& rect);

// A mouse event as a layer sees it: the point in view (target) pixels and the
// mapping in effect, so a layer can convert to canvas pixels itself.
struct LayerMouseEvent {
    Qt::MouseButton button = Qt::NoButton; // the button that changed (press, release)
    Qt::MouseButtons buttons = Qt::NoButton; // the buttons held
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int x = 0; // view pixels
    int y = 0;
    ViewMapping mapping;
};

class PositionedLayer;
using LayerMouseHandler = std::function<void(PositionedLayer& layer, const LayerMouseEvent& event)>;

// What a layer needs to paint itself: the mapping and the pixel rectangle of
// the whole canvas in the target (cropped layers stay inside it), and the
// target pixels per view pixel (2 in the view on a 200 % screen), by which
// marks sized in view pixels (the band's handles) scale.
struct LayerPaintContext {
    ViewMapping mapping;
    QRect canvasRect;
    double deviceRatio = 1.0;
};

// A member of a Composition's layer stack with a location. The page layers
// (TBitmapLayer) and the selection band both derive from it; the stack owns
// its layers. Every setter that changes what is shown tells the owning
// composition, which forwards it to whoever repaints.
class PositionedLayer {
public:
    PositionedLayer() = default;
    PositionedLayer(const PositionedLayer&) = delete;
    PositionedLayer& operator=(const PositionedLayer&) = delete;
    virtual ~PositionedLayer();

    const FloatRect& Location() const { return m_location; }
    virtual void SetLocation(const FloatRect& location);

    // True: the location is in canvas pixels and follows the view's zoom and
    // scroll. False: it is in view pixels as it stands.
    bool Scaled() const { return m_scaled; }
    void SetScaled(bool scaled);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // Layers that do not receive mouse events are passed over by hit testing.
    bool ReceivesMouse() const { return m_receivesMouse; }
    void SetReceivesMouse(bool receives) { m_receivesMouse = receives; }

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Place in the owner's stack, 0 = bottom; -1 while in no stack.
    int Index() const { return m_index; }
    Composition* Owner() const { return m_owner; }

    // The location in target pixels: mapped when scaled, as stored otherwise.
    QRectF TargetRect(const ViewMapping& mapping) const;

    // Hit test in view pixels. The default is true inside the location:
    // left <= x < right, top <= y < bottom. Visibility does not matter.
    virtual bool HitTest(QPointF viewPoint, const ViewMapping& mapping) const;

    // Draws the layer; the painter is already clipped to what may change.
    virtual void Paint(QPainter& painter, const LayerPaintContext& context) const = 0;

    // The target pixels the layer may touch when painted; nothing outside is
    // repainted for it. The default is its target rectangle plus one pixel;
    // a layer that draws beyond its location (handles) widens it.
    virtual QRect PaintBounds(const LayerPaintContext& context) const;

    // The pixels of the target this layer paints fully opaque when drawn;
    // layers below are not drawn there. The default is none.
    virtual QRegion OpaqueRegion(const LayerPaintContext& context) const;

    // Target pixels inside the paint bounds where painting the layer changes
    // nothing (fully transparent parts); they are not painted. Default: none.
    virtual QRegion TransparentRegion(const LayerPaintContext& context) const;

    // Mouse notifications from the view. The defaults raise the handlers below.
    virtual void MouseDown(const LayerMouseEvent& event);
    virtual void MouseMove(const LayerMouseEvent& event);
    virtual void MouseUp(const LayerMouseEvent& event);
    LayerMouseHandler onMouseDown;
    LayerMouseHandler onMouseMove;
    LayerMouseHandler onMouseUp;

    // Raised by the owner for every other layer when a layer of its stack is
    // about to be freed, so a layer that watches another can let go of it.
    virtual void LayerFreed(PositionedLayer* freed);

protected:
    // Tells the owning composition that the layer looks different now.
    void Changed() const;

private:
    friend class Composition;

    FloatRect m_location {0, 0, 64, 64};
    bool m_scaled = false;
    bool m_visible = true;
    bool m_receivesMouse = true;
    int m_tag = 0;
    int m_index = -1;
    Composition* m_owner = nullptr;
};
