#pragma once

#include "raster/bitmap_layer.h"
#include "raster/positioned_layer.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

// The composition canvas with its stack of layers: what the view shows and
// what a flattened page is made of.
//
// The canvas is the page's base bitmap (its size is the page size); it is
// always drawn opaque. The stack holds the layers, index 0 at the bottom,
// drawn first. The composition owns its layers: Add returns a plain pointer
// that stays valid until the layer is deleted or the stack cleared.
//
// Mouse presses are offered to the layers from the top down (MouseDown); the
// layer that takes a press receives the moves and the release until the
// release (capture).
class Composition {
public:
    Composition() = default;
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;
    ~Composition();

    // The canvas bitmap. Empty (null) means no page has been built. A canvas
    // made on demand is made whole here, on the first call, and is an
    // ordinary canvas from then on.
    const QImage& Canvas() const;
    void SetCanvas(QImage canvas);
    // SetCanvas for a kBitmapFormat canvas known to have alpha 255 in every
    // pixel, which spares drawing it a look at every pixel.
    void SetOpaqueCanvas(QImage canvas);
    // Write access in place; marks the canvas changed (call again after
    // changes made through an earlier reference).
    QImage& MutableCanvas();
    bool CanvasEmpty() const { return m_canvas.isNull() && !m_canvasPaint; }
    // True when the canvas was set by SetOpaqueCanvas and not written since;
    // false while it is made on demand.
    bool CanvasKnownOpaque() const { return m_canvasKnownOpaque && !m_canvasPaint; }
    QSize CanvasSize() const { return m_canvasPaint ? m_onDemandSize : m_canvas.size(); }

    // Writes into `pixels` (kBitmapFormat) the pixels of the canvas whose
    // top-left is `origin`, in canvas pixels.
    using CanvasPaint = std::function<void(QImage& pixels, QPoint origin)>;
    // A canvas of `size` that is not held: RenderComposition has `paint` make
    // just the pixels it draws one to one, band by band, so a page flattened
    // as built never holds its canvas. Any other use of the canvas (Canvas(),
    // MutableCanvas(), a scaled draw) makes it whole first. `opaque`: every
    // pixel `paint` makes has alpha 255.
    void SetCanvasOnDemand(QSize size, CanvasPaint paint, bool opaque);
    // True while the canvas is made on demand and not yet made whole.
    bool CanvasOnDemand() const { return bool(m_canvasPaint); }
    // The pixels of an on-demand canvas in `part` (canvas pixels, inside the
    // canvas) as drawn, like CanvasDrawCache; null when there is no memory.
    QImage CanvasPart(const QRect& part) const;
    // Writes the pixels of an opaque on-demand canvas from `origin` on (canvas
    // pixels) into the whole of `pixels`, 32-bit, as drawing them one to one
    // would leave them there; false, writing nothing, for a canvas that is not
    // opaque or not made on demand.
    bool PaintOpaqueCanvasPart(QImage& pixels, QPoint origin) const;

    // The canvas as drawn: as RGB32 (the canvas is opaque), made on the first
    // draw after a change; a view of the canvas's own pixels when they are
    // all opaque already (see DrawImageOf).
    const QImage& CanvasDrawCache() const;

    StretchFilter CanvasFilter() const { return m_canvasFilter; }
    void SetCanvasFilter(StretchFilter filter);

    int Count() const { return static_cast<int>(m_layers.size()); }
    PositionedLayer* At(int index) const { return m_layers.at(static_cast<size_t>(index)).get(); }
    // -1 when the layer is not in this stack.
    int IndexOf(const PositionedLayer* layer) const;

    // Puts a layer on top of the stack and returns it.
    template <typename T> T* Add(std::unique_ptr<T> layer)
    {
        T* raw = layer.get();
        Insert(Count(), std::unique_ptr<PositionedLayer>(std::move(layer)));
        return raw;
    }
    // Puts a layer at index (0..Count()); the layers from index up move up one.
    void Insert(int index, std::unique_ptr<PositionedLayer> layer);
    // Frees a layer of this stack; the other layers hear of it first.
    void Delete(PositionedLayer* layer);
    // Takes a layer of this stack out without freeing it, as Delete would
    // remove it (the other layers hear of it first); null for a layer not in
    // this stack.
    std::unique_ptr<PositionedLayer> Take(PositionedLayer* layer);
    // Frees every layer.
    void Clear();
    // Moves the layer at index from to index to; the layers in between shift
    // by one. Indexes are clamped to the stack.
    void Move(int from, int to);
    void BringToFront(PositionedLayer* layer);

    // The topmost layer that receives mouse events and whose hit test is true
    // at a point in view pixels; hidden layers are not skipped. None: nullptr.
    PositionedLayer* LayerAt(QPointF viewPoint, const ViewMapping& mapping) const;

    // Mouse routing of the view. MouseDown gives a press to the captured layer,
    // or else to LayerAt, and captures that layer; it returns the layer that
    // took the press (nullptr: none). MouseMove goes to the captured layer or
    // else to the layer under the pointer. MouseUp goes to the captured layer
    // and ends the capture.
    PositionedLayer* MouseDown(const LayerMouseEvent& event);
    void MouseMove(const LayerMouseEvent& event);
    void MouseUp(const LayerMouseEvent& event);
    PositionedLayer* MouseCapture() const { return m_capture; }

    // Raised whenever the canvas or a layer looks different (the view repaints).
    std::function<void()> onChanged;
    void NotifyChanged() const;

private:
    void Renumber();

    mutable QImage m_canvas;
    mutable bool m_canvasKnownOpaque = false;
    // A canvas made on demand: its size, its painter and whether it is opaque.
    QSize m_onDemandSize;
    mutable CanvasPaint m_canvasPaint;
    bool m_onDemandOpaque = false;
    mutable QImage m_canvasCache;
    mutable bool m_canvasCacheValid = false;
    StretchFilter m_canvasFilter = StretchFilter::Linear;
    std::vector<std::unique_ptr<PositionedLayer>> m_layers;
    PositionedLayer* m_capture = nullptr;
};

// The one rendering routine of the program: the view's repaint and the
// flattening of a page for output both draw through it, so screen and file
// agree.
//
// Draws into `area` (target pixels) of the painter's device: first the canvas,
// opaque, stretched onto the canvas rectangle mapped by `mapping` with the
// canvas filter; then every visible layer, bottom to top, through its own
// Paint. Nothing is drawn outside `area`, and pixels there outside the canvas
// and the layers are left as they were. Parts hidden under opaque layers are
// not drawn at all.
//
// For the view: area = the region to repaint, mapping = zoom and scroll, both
// in device pixels, and deviceRatio the device pixels per view pixel.
// For a flattened bitmap of canvas size: area = (0, 0, width, height) and the
// identity mapping; paint into a Format_ARGB32_Premultiplied image cleared to
// 0 (drawing into plain ARGB32 works but is several times slower), then
// convert to kBitmapFormat.
void RenderComposition(QPainter& painter, const Composition& composition, const ViewMapping& mapping, const QRect& area,
    double deviceRatio = 1.0);

// The target pixels RenderComposition covers with the canvas (or with the
// opaque layers over it) under `mapping`: every one of them is drawn opaque.
// Empty when there is no canvas.
QRect CanvasPixelRect(const Composition& composition, const ViewMapping& mapping);
