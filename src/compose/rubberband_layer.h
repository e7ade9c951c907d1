#pragma once

#include "compose/band_geometry.h"
#include "raster/color32.h"
#include "raster/positioned_layer.h"

#include <functional>

// The selection band: a layer of the view's stack that frames one child layer
// with a stippled outline and eight square handles. Dragging inside it moves
// the child, dragging a handle resizes it; every set location is passed on to
// the child. Each mouse move of a drag raises OnDragStep with the proposed
// rectangle and the change of the left and top edges since the previous step,
// before the band applies it.
class TRubberbandLayer : public PositionedLayer {
public:
    // (band, location at the press, proposed location - the handler may change
    // it, drag state, modifiers, dy, dx): dy and dx in canvas pixels.
    using DragStepHandler = std::function<void(TRubberbandLayer& band, const FloatRect& oldLocation,
        FloatRect& newLocation, DragState state, Qt::KeyboardModifiers shift, float dy, float dx)>;
    using CursorHandler = std::function<void(Qt::CursorShape shape)>;

    TRubberbandLayer() = default;

    PositionedLayer* ChildLayer() const { return m_childLayer; }
    // Frames `layer` (or nothing): takes its location and scaled flag and
    // lets go of it when the layer is freed.
    void BindToLayer(PositionedLayer* layer);

    Color32 HandleFrame() const { return m_handleFrame; }
    Color32 HandleFill() const { return m_handleFill; }
    const BandHandleKinds& Handles() const { return m_handles; }
    int HandleSize() const { return m_handleSize; }
    const BandLimits& Limits() const { return m_limits; }
    void SetLimits(const BandLimits& limits) { m_limits = limits; }

    bool ResizeLocked() const { return m_resizeLocked; }
    void SetResizeLocked(bool locked) { m_resizeLocked = locked; }
    bool DragLocked() const { return m_dragLocked; }
    void SetDragLocked(bool locked) { m_dragLocked = locked; }
    bool KeepAspect() const { return m_keepAspect; }
    void SetKeepAspect(bool keep) { m_keepAspect = keep; }

    bool Dragging() const { return m_dragging; }
    DragState CurrentDragState() const { return m_dragState; }

    // The part of the band at a view point.
    DragState HitState(int x, int y, const ViewMapping& mapping) const;
    // The cursor shown while hovering over a part of the band.
    static Qt::CursorShape CursorFor(DragState state);

    // The location in view pixels, each edge rounded half to even.
    ViewEdges ViewRect(const ViewMapping& mapping) const;

    void SetLocation(const FloatRect& location) override;
    bool HitTest(QPointF viewPoint, const ViewMapping& mapping) const override;
    void Paint(QPainter& painter, const LayerPaintContext& context) const override;
    QRect PaintBounds(const LayerPaintContext& context) const override;
    void MouseDown(const LayerMouseEvent& event) override;
    void MouseMove(const LayerMouseEvent& event) override;
    void MouseUp(const LayerMouseEvent& event) override;
    void LayerFreed(PositionedLayer* freed) override;

    DragStepHandler OnDragStep;
    // Raised after a drag step changed the location.
    std::function<void(TRubberbandLayer& band)> onUserChange;
    // The band sets the cursor while the mouse hovers over it.
    CursorHandler onCursor;

private:
    // Raises OnDragStep: the location at the press is the old location.
    void Resizing(FloatRect& newLocation, Qt::KeyboardModifiers shift, float dy, float dx);
    void SetCursor(Qt::CursorShape shape) const;

    PositionedLayer* m_childLayer = nullptr;
    Color32 m_handleFrame = 0x00000000;
    Color32 m_handleFill = 0x00FFFFFF;
    BandHandleKinds m_handles;
    int m_handleSize = 3;
    BandLimits m_limits;
    bool m_resizeLocked = false;
    bool m_dragLocked = false;
    bool m_keepAspect = false;

    bool m_dragging = false;
    DragState m_dragState = DragState::NoDrag;
    FloatRect m_oldLocation;
    QPointF m_mouseShift; // press point minus the band's top-left, view pixels
    float m_lastDy = 0;
    float m_previousTop = 0;
    float m_lastDx = 0;
    float m_previousLeft = 0;
};
