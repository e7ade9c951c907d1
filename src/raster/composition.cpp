/*
 * Keeps a canvas under an ordered stack of layers it owns, hands mouse events to the layers and
 * paints the whole onto a QPainter. The canvas is either stored pixels or a paint function that
 * makes them when asked; the first call that needs the whole canvas turns the second kind into the
 * first. Index 0 is the bottom layer, so painting runs upwards, while hit testing and the search
 * for covered areas run downwards. Changes to canvas or stack are announced through onChanged.
 */
#include "raster/composition.h"

#include "raster/bitmap_memory.h"

#include <QPainter>

#include <algorithm>
#include <new>

Composition::~Composition()
{
    // Clear ends in NotifyChanged, which would otherwise call out while the composition is being
    // destroyed.
    onChanged = nullptr;
    Clear();
}

void Composition::SetOpaqueCanvas(QImage canvas)
{
    // Read before the move empties `canvas`, and stored only after SetCanvas, which resets the
    // flag. A canvas in another format is converted and not marked opaque.
    const bool opaque = canvas.format() == kBitmapFormat && !canvas.isNull();
    SetCanvas(std::move(canvas));
    m_canvasKnownOpaque = opaque;
}

void Composition::SetCanvas(QImage canvas)
{
    // With a paint function still set, Canvas() would replace the new pixels with painted ones.
    m_canvasPaint = nullptr;
    m_canvasKnownOpaque = false;
    m_canvasCache = QImage();
    m_canvas = canvas.format() == kBitmapFormat || canvas.isNull() ? std::move(canvas)
                                                                   : canvas.convertToFormat(kBitmapFormat);
    m_canvasCacheValid = false;
    NotifyChanged();
}

void Composition::SetCanvasOnDemand(QSize size, CanvasPaint paint, bool opaque)
{
    // Drops the former canvas first, so listeners hear of an empty canvas and then of the new one.
    // An empty size or a missing paint function leaves the canvas empty.
    SetCanvas(QImage());
    if (size.isEmpty() || !paint)
        return;
    m_onDemandSize = size;
    m_canvasPaint = std::move(paint);
    m_onDemandOpaque = opaque;
    NotifyChanged();
}

QImage Composition::CanvasPart(const QRect& part) const
{
    // The pixels start uninitialised, so the paint function has to fill the whole part. It gets
    // the part's corner as origin: for a 50 x 20 part at (100, 40), pixel (0, 0) of the image is
    // canvas pixel (100, 40).
    QImage pixels(part.size(), kBitmapFormat);
    if (pixels.isNull() || !m_canvasPaint)
        return {};
    m_canvasPaint(pixels, part.topLeft());
    return DrawImageOf(pixels, QImage::Format_RGB32, m_onDemandOpaque);
}

bool Composition::PaintOpaqueCanvasPart(QImage& pixels, QPoint origin) const
{
    // On false `pixels` is untouched, and the caller can still draw another way.
    if (!m_canvasPaint || !m_onDemandOpaque)
        return false;
    m_canvasPaint(pixels, origin);
    return true;
}

const QImage& Composition::Canvas() const
{
    // Makes the pixels once and then drops the paint function, even when memory ran out; later
    // calls then return the null image. Listeners are not told, as the canvas has not changed in
    // content.
    if (m_canvasPaint) {
        m_canvas = NewBitmap(m_onDemandSize.width(), m_onDemandSize.height(), kBitmapFormat);
        if (!m_canvas.isNull())
            m_canvasPaint(m_canvas, QPoint(0, 0));
        m_canvasKnownOpaque = m_onDemandOpaque && !m_canvas.isNull();
        m_canvasPaint = nullptr;
    }
    return m_canvas;
}

QImage& Composition::MutableCanvas()
{
    // Pending pixels are made first, or a later paint would overwrite what the caller writes. The
    // caller may write transparent pixels, so the canvas no longer counts as known to be opaque.
    Canvas();
    m_canvasKnownOpaque = false;
    m_canvasCache = QImage(); // would share the pixels about to be written
    m_canvasCacheValid = false;
    NotifyChanged();
    return m_canvas;
}

const QImage& Composition::CanvasDrawCache() const
{
    if (!m_canvasCacheValid) {
        m_canvasCache = DrawImageOf(Canvas(), QImage::Format_RGB32, m_canvasKnownOpaque);
        m_canvasCacheValid = true;
    }
    return m_canvasCache;
}

void Composition::SetCanvasFilter(StretchFilter filter)
{
    if (m_canvasFilter == filter)
        return;
    m_canvasFilter = filter;
    NotifyChanged();
}

int Composition::IndexOf(const PositionedLayer* layer) const
{
    // Uses the index Renumber stored instead of searching. Null, a layer taken out and a layer of
    // another composition give -1.
    if (!layer || layer->m_owner != this)
        return -1;
    return layer->m_index;
}

void Composition::Insert(int index, std::unique_ptr<PositionedLayer> layer)
{
    if (!layer)
        return;
    // With 3 layers, index 9 becomes 3 (on top) and -1 becomes 0 (at the bottom).
    index = std::clamp(index, 0, Count());
    layer->m_owner = this;
    m_layers.insert(m_layers.begin() + index, std::move(layer));
    Renumber();
    NotifyChanged();
}

void Composition::Delete(PositionedLayer* layer)
{
    Take(layer).reset();
}

std::unique_ptr<PositionedLayer> Composition::Take(PositionedLayer* layer)
{
    const int index = IndexOf(layer);
    if (index < 0)
        return nullptr;
    // The others hear of it while the layer still exists, so they can drop their pointers to it
    // before the caller destroys it.
    for (const auto& other : m_layers)
        if (other.get() != layer)
            other->LayerFreed(layer);
    if (m_capture == layer)
        m_capture = nullptr;
    std::unique_ptr<PositionedLayer> taken = std::move(m_layers[static_cast<size_t>(index)]);
    m_layers.erase(m_layers.begin() + index);
    taken->m_owner = nullptr;
    taken->m_index = -1;
    Renumber();
    NotifyChanged();
    return taken;
}

void Composition::Clear()
{
    if (m_layers.empty())
        return;
    m_capture = nullptr;
    // Every layer hears of every other being freed before any is destroyed,
    // so no layer is left holding a pointer into the freed stack.
    for (const auto& freed : m_layers)
        for (const auto& other : m_layers)
            if (other != freed)
                other->LayerFreed(freed.get());
    // The layers move to a local list so that the stack is already empty, and they have no owner,
    // while their destructors run. Listeners are told once they are gone.
    std::vector<std::unique_ptr<PositionedLayer>> doomed = std::move(m_layers);
    m_layers.clear();
    for (auto& layer : doomed) {
        layer->m_owner = nullptr;
        layer->m_index = -1;
    }
    doomed.clear();
    NotifyChanged();
}

void Composition::Move(int from, int to)
{
    if (m_layers.empty())
        return;
    from = std::clamp(from, 0, Count() - 1);
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    auto first = m_layers.begin();
    // Shifts the layers between by one place. In A B C D, moving 1 to 3 gives A C D B, and moving
    // 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    Renumber();
    NotifyChanged();
}

void Composition::BringToFront(PositionedLayer* layer)
{
    const int index = IndexOf(layer);
    if (index >= 0)
        Move(index, Count() - 1);
}

PositionedLayer* Composition::LayerAt(QPointF viewPoint, const ViewMapping& mapping) const
{
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it)
        if ((*it)->ReceivesMouse() && (*it)->HitTest(viewPoint, mapping))
            return it->get();
    return nullptr;
}

PositionedLayer* Composition::MouseDown(const LayerMouseEvent& event)
{
    // A captured layer keeps getting events when the pointer leaves it, and also gets a second
    // press made before the release.
    PositionedLayer* target = m_capture ? m_capture : LayerAt(QPointF(event.x, event.y), event.mapping);
    m_capture = target;
    if (target)
        target->MouseDown(event);
    return target;
}

void Composition::MouseMove(const LayerMouseEvent& event)
{
    PositionedLayer* target = m_capture ? m_capture : LayerAt(QPointF(event.x, event.y), event.mapping);
    if (target)
        target->MouseMove(event);
}

void Composition::MouseUp(const LayerMouseEvent& event)
{
    PositionedLayer* target = m_capture ? m_capture : LayerAt(QPointF(event.x, event.y), event.mapping);
    // Any release ends the capture, and does so before the layer's handler runs.
    m_capture = nullptr;
    if (target)
        target->MouseUp(event);
}

void Composition::NotifyChanged() const
{
    if (onChanged)
        onChanged();
}

void Composition::Renumber()
{
    // Has to follow any change of order, since IndexOf trusts these numbers.
    for (size_t i = 0; i < m_layers.size(); ++i)
        m_layers[i]->m_index = static_cast<int>(i);
}

namespace {

// Runs draw(bounds, exact) once per rectangle of the region, clipped to it: a
// plain rectangle clip keeps QPainter on its fast paths, a region clip does
// not. `bounds` holds what the clip lets through, and is the clip itself when
// `exact`.
template <typename Draw> void PaintInRegion(QPainter& painter, const QRegion& region, Draw draw)
{
    constexpr int kMaxClipRects = 16;
    // A region of 40 rectangles is drawn once under a region clip instead of 40 times. Its
    // bounding rectangle also covers pixels outside the region, hence not exact.
    if (region.rectCount() > kMaxClipRects) {
        painter.save();
        painter.setClipRegion(region);
        draw(region.boundingRect(), false);
        painter.restore();
        return;
    }
    for (const QRect& rect : region) {
        painter.save();
        painter.setClipRect(rect);
        draw(rect, true);
        painter.restore();
    }
}

// An opaque canvas drawn one to one only copies its pixels onto the bitmap
// painted on: they are written there directly when nothing stands between
// (a 32-bit bitmap of its own, whole-pixel moves, full opacity, a clip that
// is the part itself). `canvasPart` is in canvas pixels, `part` where the
// painter draws it.
bool PaintCanvasPartInPlace(
    QPainter& painter, const Composition& composition, const QRect& canvasPart, const QRect& part)
{
    auto* device = dynamic_cast<QImage*>(painter.device());
    if (device == nullptr || !device->isDetached() || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QImage::Format format = device->format();
    // These formats store the same bytes for an opaque pixel: premultiplying by alpha 255 changes
    // nothing.
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32
        && format != QImage::Format_ARGB32)
        return false;
    const QTransform transform = painter.deviceTransform();
    // The cast cuts fractions off, so a shift of 12.0 passes the comparison below while 12.5
    // becomes 12 and is refused.
    const QPoint shift(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    if (transform.type() > QTransform::TxTranslate || transform.dx() != shift.x() || transform.dy() != shift.y())
        return false;
    const QRect target = part.translated(shift);
    if (!device->rect().contains(target))
        return false;
    // Wraps the device's own memory without copying: a target at column 10 starts 40 bytes into
    // its row, and the device's stride leads to the next row. The bounds check above keeps the
    // writes inside the bitmap.
    QImage pixels(device->scanLine(target.top()) + qsizetype(target.left()) * 4, target.width(), target.height(),
        device->bytesPerLine(), kBitmapFormat);
    return composition.PaintOpaqueCanvasPart(pixels, canvasPart.topLeft());
}

// An on-demand canvas drawn one to one at `canvasRect` inside `bounds` (the
// clip itself when `exact`): the pixels there are made for the draw and drawn
// as the whole canvas would be, each landing where it would.
void DrawCanvasPart(
    QPainter& painter, const Composition& composition, const QRect& canvasRect, const QRect& bounds, bool exact)
{
    // Painter coordinates become canvas pixels by taking off the canvas corner: with the canvas at
    // (20, 30), a part at (50, 70) starts at canvas pixel (30, 40).
    const QRect part = bounds & canvasRect;
    if (part.isEmpty())
        return;
    if (exact && PaintCanvasPartInPlace(painter, composition, part.translated(-canvasRect.topLeft()), part))
        return;
    const QImage pixels = composition.CanvasPart(part.translated(-canvasRect.topLeft()));
    if (pixels.isNull())
        throw std::bad_alloc();
    DrawStretched(painter, part, pixels, composition.CanvasFilter());
}

} // namespace

QRect CanvasPixelRect(const Composition& composition, const ViewMapping& mapping)
{
    const QSize canvasSize = composition.CanvasSize();
    return PixelRect(mapping.ToTarget(FloatRect {0, 0, float(canvasSize.width()), float(canvasSize.height())}));
}

void RenderComposition(QPainter& painter, const Composition& composition, const ViewMapping& mapping, const QRect& area,
    double deviceRatio)
{
    if (area.isEmpty())
        return;
    const QSize canvasSize = composition.CanvasSize();
    const LayerPaintContext context {mapping, CanvasPixelRect(composition, mapping), deviceRatio};

    // From the top down: each visible layer may draw where no opaque layer
    // above it covers the area.
    const int count = composition.Count();
    std::vector<QRegion> drawRegions(static_cast<size_t>(count));
    QRegion open(area);
    for (int i = count - 1; i >= 0 && !open.isEmpty(); --i) {
        const PositionedLayer* layer = composition.At(i);
        if (!layer->Visible())
            continue;
        // Stored before the layer's own opaque region is taken off, or the layer would hide
        // itself. If the top layer is opaque over the left 40 columns of a 100-wide area, those
        // below get the other 60. Hidden and fully covered layers keep an empty region and are
        // skipped later.
        drawRegions[static_cast<size_t>(i)] = open;
        open -= layer->OpaqueRegion(context);
    }

    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    // Only a one-to-one view is made in parts; at other sizes CanvasDrawCache makes the whole
    // canvas, and later draws use the stored pixels.
    if (composition.CanvasOnDemand() && context.canvasRect.size() == canvasSize && !open.isEmpty()) {
        PaintInRegion(painter, open, [&](const QRect& bounds, bool exact) {
            DrawCanvasPart(painter, composition, context.canvasRect, bounds, exact);
        });
    } else if (!composition.CanvasEmpty() && !open.isEmpty()) {
        const QImage& canvas = composition.CanvasDrawCache();
        PaintInRegion(painter, open, [&](const QRect&, bool) {
            // Stretches over the full canvas rectangle and leaves the cutting to the clip, so the
            // scale is the same for every clip rectangle.
            DrawStretched(painter, context.canvasRect, canvas, composition.CanvasFilter());
        });
    }
    for (int i = 0; i < count; ++i) {
        const QRegion& region = drawRegions[static_cast<size_t>(i)];
        const PositionedLayer* layer = composition.At(i);
        if (region.isEmpty() || !layer->Visible())
            continue;
        const QRect bounds = layer->PaintBounds(context);
        if (!region.intersects(bounds))
            continue;
        // Paint may run several times for one layer, once per clip rectangle, so it must give the
        // same pixels each time.
        const QRegion paint = (region & bounds) - layer->TransparentRegion(context);
        if (!paint.isEmpty())
            PaintInRegion(painter, paint, [&](const QRect&, bool) { layer->Paint(painter, context); });
    }
    painter.restore();
}
