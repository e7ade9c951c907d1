#include "output/flattened_rows.h"

#include "raster/bitmap_memory.h"
#include "raster/color32.h"
#include "raster/composition.h"

#include <QPainter>

#include <new>

FlattenedRows::FlattenedRows(const Composition& composition, QSize size, const QRect& destRect)
    : m_composition(composition)
    , m_size(size)
    , m_destRect(destRect)
    , m_bandCount(size.isEmpty() ? 0 : (size.height() + kBandHeight - 1) / kBandHeight)
{
    if (m_bandCount > 0) {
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
    if (m_bandCount > 0)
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
        if (m_rendered <= band)
            return nullptr;
    }
    return m_slots[static_cast<size_t>(band % kBandSlots)].constScanLine(y - band * kBandHeight);
}
