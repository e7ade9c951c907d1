#pragma once

#include "jpeg/jpeg_encoder.h"
#include "raster/canvas_rows.h"
#include "tasks/task_runner.h"

#include <QImage>
#include <QRect>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

class Composition;

// The page of FlattenComposition(composition, size, destRect), row by row,
// flattened in bands of rows by a task on TaskRunner::Shared() while the
// caller consumes the bands before them: encoding and flattening overlap, and only a few bands
// are in memory instead of the whole bitmap. The rows are the very pixels
// FlattenComposition gives (opaque inside destRect, 0 outside).
//
// Bands only the canvas shows (no layer is painted there but those whose
// pixels are the canvas's own, as a photo decoded into the canvas) are not
// flattened at all: their rows are the canvas's, handed over as they are.
//
// The composition must not change while the rows are read: the caller holds
// the user-interface thread for the whole command. The reader is not itself a
// task of TaskRunner::Shared(): the flattening task waits for it.
class FlattenedRows : public JpegRowSource {
public:
    // Short bands: the encoder starts on the first one early and waits for
    // none; four of them stay in memory.
    static constexpr int kBandHeight = 64;
    static constexpr int kBandSlots = 4;
    // It reads no row above the band it is in, and makes pending rows at most
    // to the end of the band kBandSlots - 1 below it.
    static_assert(kBandSlots * kBandHeight <= kPendingRowsWindow);

    // With `pending`, canvas rows still being made are made on the
    // reader's thread as the rows are read, just ahead of them.
    FlattenedRows(
        const Composition& composition, QSize size, const QRect& destRect, PendingCanvasRows* pending = nullptr);
    ~FlattenedRows() override;
    FlattenedRows(const FlattenedRows&) = delete;
    FlattenedRows& operator=(const FlattenedRows&) = delete;

    QSize Size() const { return m_size; }
    const uchar* Row(int y) noexcept override;

    // What stopped the flattening task, if anything (nullptr otherwise).
    std::exception_ptr Failure() const;

private:
    void Work();
    // Makes the reader's way into a band: its pending canvas rows made, the
    // bands above it released, a drawn band waited for. False on a failure.
    bool EnterBand(int band);
    // Per band: true when its rows are the canvas's own (see above).
    std::vector<bool> CanvasBands() const;
    void RenderBand(int band, QImage& into) const;

    const Composition& m_composition;
    const QSize m_size;
    const QRect m_destRect;
    PendingCanvasRows* const m_pending;
    const int m_bandCount;
    const std::vector<bool> m_canvasBand;

    QImage m_slotMemory;
    std::vector<QImage> m_slots; // band b lives in slot b % kBandSlots, a window onto m_slotMemory
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_rendered = 0; // bands finished by the flattening task
    int m_released = 0; // bands the reader is done with
    int m_readerBand = -1; // the band of the row read last, entered; the reader's own
    int m_readerMade = 0; // canvas rows made so far; the reader's own
    int m_made = 0; // the same, for the worker
    bool m_stop = false;
    std::exception_ptr m_failure;
    TaskResult<bool> m_worker; // the flattening task, Work()
};
