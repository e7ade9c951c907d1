#include "output/flattened_rows.h"

#include "raster/bitmap_memory.h"
#include "raster/color32.h"
#include "raster/composition.h"

#include <algorithm>

#include <QPainter>

#include <new>

namespace {

// True when drawing `layer` over the canvas changes no pixel: an opaque
// bitmap layer drawn one to one whose pixels are the canvas's own at its
// place (the photo of a page saved as built, decoded into the canvas).
bool DrawsCanvasOwnPixels(const PositionedLayer& layer, const QImage& canvas)
{
    const auto* bitmap = dynamic_cast<const TBitmapLayer*>(&layer);
    if (bitmap == nullptr || bitmap->Mode() != DrawMode::Opaque)
        return false;
    const QImage& pixels = bitmap->Bitmap();
    const FloatRect& at = bitmap->Location();
    const int left = int(at.left);
    const int top = int(at.top);
    if (float(left) != at.left || float(top) != at.top || at.Width() != float(pixels.width())
        || at.Height() != float(pixels.height()) || pixels.format() != canvas.format()
        || pixels.bytesPerLine() != canvas.bytesPerLine() || left < 0 || top < 0
        || left + pixels.width() > canvas.width() || top + pixels.height() > canvas.height())
        return false;
    return pixels.constBits() == canvas.constScanLine(top) + qsizetype(left) * 4;
}

} // namespace

std::vector<bool> FlattenedRows::CanvasBands() const
{
    std::vector<bool> direct(static_cast<size_t>(m_bandCount), false);
    // The canvas's own rows are the page's where it is drawn one to one and
    // opaque (its alpha is then 255, as the flattened rows' is).
    if (m_composition.CanvasEmpty() || !m_composition.CanvasKnownOpaque() || m_size != m_composition.CanvasSize()
        || m_destRect != QRect(QPoint(0, 0), m_size))
        return direct;
    const QImage& canvas = m_composition.Canvas();
    const LayerPaintContext context {ViewMapping::Fit(m_size, m_destRect), m_destRect, 1.0};
    std::vector<QRect> painted;
    for (int i = 0; i < m_composition.Count(); ++i) {
        const PositionedLayer* layer = m_composition.At(i);
        if (layer->Visible() && !DrawsCanvasOwnPixels(*layer, canvas))
            painted.push_back(layer->PaintBounds(context));
    }
    for (int band = 0; band < m_bandCount; ++band) {
        const QRect rows(0, band * kBandHeight, m_size.width(), kBandHeight);
        direct[static_cast<size_t>(band)]
            = std::none_of(painted.begin(), painted.end(), [&](const QRect& r) { return r.intersects(rows); });
    }
    return direct;
}

FlattenedRows::FlattenedRows(const Composition& composition, QSize size, const QRect& destRect)
    : m_composition(composition)
    , m_size(size)
    , m_destRect(destRect)
    , m_bandCount(size.isEmpty() ? 0 : (size.height() + kBandHeight - 1) / kBandHeight)
    , m_canvasBand(CanvasBands())
{
    const bool anyDrawn = std::find(m_canvasBand.begin(), m_canvasBand.end(), false) != m_canvasBand.end();
    if (m_bandCount > 0 && anyDrawn) {
        // One block for all the slots, each slot a window onto its rows.
        const int slotRows = std::min(kBandHeight, size.height());
        const int slotCount = std::min(kBandSlots, m_bandCount);
        m_slotMemory = NewBitmap(size.width(), slotRows * slotCount, QImage::Format_ARGB32_Premultiplied);
        if (m_slotMemory.isNull()) {
            m_failure = std::make_exception_ptr(std::bad_alloc());
            return;
        }
        for (int i = 0; i < slotCount; ++i)
            m_slots.emplace_back(m_slotMemory.scanLine(i * slotRows), size.width(), slotRows,
                m_slotMemory.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    }
    if (anyDrawn)
        m_worker = RunTask(TaskRunner::Shared(), [this] {
            Work();
            return true;
        });
}

FlattenedRows::~FlattenedRows()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // A task not started yet runs here and sees the stop at once.
    if (m_worker.Valid())
        m_worker.Get();
}

std::exception_ptr FlattenedRows::Failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

// The same drawing as FlattenComposition, shifted up by the band's top: the
// band is a window onto the full bitmap.
void FlattenedRows::RenderBand(int band, QImage& into) const
{
    const int top = band * kBandHeight;
    const QRect rows = QRect(QPoint(0, 0), m_size) & QRect(0, top, m_size.width(), kBandHeight);
    const QRect area = m_destRect & rows;
    if (m_composition.CanvasEmpty() || area.isEmpty()) {
        into.fill(0);
        return;
    }
    // The opaque canvas covers the whole area, so only the pixels outside it
    // need clearing.
    if (area != rows) {
        QPainter clear(&into);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : QRegion(rows) - QRegion(area))
            clear.fillRect(rect.translated(0, -top), Qt::transparent);
    }
    QPainter painter(&into);
    painter.translate(0, -top);
    RenderComposition(painter, m_composition, ViewMapping::Fit(m_composition.CanvasSize(), m_destRect), area);
}

void FlattenedRows::Work()
{
    try {
        for (int band = 0; band < m_bandCount; ++band) {
            {
                std::unique_lock lock(m_mutex);
                // The slot is free once the band kBandSlots before is released.
                m_changed.wait(lock, [&] { return m_stop || band - m_released < kBandSlots; });
                if (m_stop)
                    return;
            }
            if (!m_canvasBand[static_cast<size_t>(band)])
                RenderBand(band, m_slots[static_cast<size_t>(band % kBandSlots)]);
            {
                const std::lock_guard lock(m_mutex);
                m_rendered = band + 1;
            }
            m_changed.notify_all();
        }
    } catch (...) {
        {
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
        }
        m_changed.notify_all();
    }
}

const uchar* FlattenedRows::Row(int y) noexcept
{
    if (y < 0 || y >= m_size.height())
        return nullptr;
    const int band = y / kBandHeight;
    if (m_canvasBand[static_cast<size_t>(band)]) {
        // Reading it still frees the slots above it, which the worker may
        // be waiting for.
        if (m_worker.Valid() && band > m_readerBand) {
            {
                const std::lock_guard lock(m_mutex);
                m_released = std::max(m_released, band);
            }
            m_changed.notify_all();
        }
        m_readerBand = band;
        return m_composition.Canvas().constScanLine(y);
    }
    if (m_slots.empty())
        return nullptr; // there was no memory for them
    const uchar* const row = m_slots[static_cast<size_t>(band % kBandSlots)].constScanLine(y - band * kBandHeight);
    if (band == m_readerBand)
        return row; // the band was seen rendered at its first row
    m_readerBand = band;
    {
        std::unique_lock lock(m_mutex);
        // Reading a band means the reader is done with every band above it.
        if (m_released < band) {
            m_released = band;
            lock.unlock();
            m_changed.notify_all();
            lock.lock();
        }
        m_changed.wait(lock, [&] { return m_rendered > band || m_failure; });
        if (m_rendered <= band) {
            m_readerBand = -1;
            return nullptr;
        }
    }
    return row;
}
