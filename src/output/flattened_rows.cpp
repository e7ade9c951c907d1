#include "output/flattened_rows.h"

#include "jpeg/jpeg_error.h"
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

FlattenedRows::FlattenedRows(
    const Composition& composition, QSize size, const QRect& destRect, PendingCanvasRows* pending)
    : m_composition(composition)
    , m_size(size)
    , m_destRect(destRect)
    , m_pending(pending)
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
            const bool drawn = !m_canvasBand[static_cast<size_t>(band)];
            const int end = std::min(m_size.height(), (band + 1) * kBandHeight);
            {
                std::unique_lock lock(m_mutex);
                // The slot is free once the band kBandSlots before is
                // released; a band drawn over canvas rows still being made
                // waits for them.
                m_changed.wait(lock, [&] {
                    return m_stop || m_failure
                        || (band - m_released < kBandSlots && (!drawn || m_pending == nullptr || m_made >= end));
                });
                if (m_stop || m_failure)
                    return;
            }
            if (drawn)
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

bool FlattenedRows::EnterBand(int band)
{
    const bool drawn = !m_canvasBand[static_cast<size_t>(band)];
    if (m_pending != nullptr) {
        // The canvas rows of this band, and of the drawn bands the worker
        // may flatten ahead of the reader, are made first.
        int last = band;
        for (int ahead = band + 1; ahead < std::min(m_bandCount, band + kBandSlots); ++ahead) {
            if (!m_canvasBand[static_cast<size_t>(ahead)])
                last = ahead;
        }
        const int end = std::min(m_size.height(), (last + 1) * kBandHeight);
        if (end > m_readerMade) {
            const bool made = m_pending->Make(end);
            {
                const std::lock_guard lock(m_mutex);
                if (made)
                    m_made = end;
                else if (!m_failure)
                    m_failure = std::make_exception_ptr(JpegError("The page's rows could not be made."));
            }
            m_changed.notify_all();
            if (!made)
                return false;
            m_readerMade = end;
        }
    }
    if (!m_worker.Valid())
        return !drawn;
    std::unique_lock lock(m_mutex);
    // Reading a band means the reader is done with every band above it.
    if (m_released < band) {
        m_released = band;
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
    }
    if (!drawn)
        return true;
    m_changed.wait(lock, [&] { return m_rendered > band || m_failure; });
    return m_rendered > band;
}

const uchar* FlattenedRows::Row(int y) noexcept
{
    if (y < 0 || y >= m_size.height())
        return nullptr;
    const int band = y / kBandHeight;
    if (band != m_readerBand) {
        m_readerBand = -1;
        if (!EnterBand(band))
            return nullptr;
        m_readerBand = band;
    }
    if (m_canvasBand[static_cast<size_t>(band)])
        return m_composition.Canvas().constScanLine(y);
    return m_slots[static_cast<size_t>(band % kBandSlots)].constScanLine(y - band * kBandHeight);
}
