#pragma once

#include <QImage>
#include <QSize>

#include "tasks/task_runner.h"

#include <condition_variable>
#include <mutex>

// Turning a photo's stored bitmap upright by its EXIF orientation (1 to 8, as
// kOrientationUpright and the table in exif/ExifReader.h describe them). Any
// other number counts as 1: the bitmap stands as stored.

// True for the orientations 2 to 8, which change the picture.
bool TurnsPicture(int orientation);

// True for the orientations 5 to 8, whose upright picture swaps width and height.
bool SwapsSides(int orientation);

// The size of a bitmap of `stored` size once upright.
QSize UprightSize(QSize stored, int orientation);

// The bitmap turned upright: a new bitmap for orientations 2 to 8, `stored`
// itself for 1. Works in tiles that stay in the processor's first-level
// cache, a large picture in stripes on a few threads. A bitmap of
// another depth than 32 bits is first converted to ARGB32. Null when there
// is not enough memory for the new bitmap.
QImage TurnUpright(const QImage& stored, int orientation);

// TurnUpright into `target`, a 32-bit bitmap of the upright size made
// beforehand (it may be a view onto part of a larger bitmap). Does nothing
// when either bitmap is not 32-bit or the sizes do not match.
void TurnUprightInto(const QImage& stored, int orientation, QImage& target);

// Pictures from this size on are worth a ConcurrentTurn; below it the
// thread costs more than the overlap saves (measured on 1/8-scale sheets).
inline constexpr qsizetype kConcurrentTurnPixels = 1 << 20;

// Turns a picture upright while it decodes: the decoding thread says where
// the stored bitmap is and how many of its rows are final, and a thread of
// the turn's own places them upright, a band at a time, behind the decode.
class ConcurrentTurn {
public:
    explicit ConcurrentTurn(int orientation); // starts the worker
    // Places the rows into the 32-bit pixels at `target`, rows `targetStride`
    // bytes apart, of the upright size, instead of a bitmap of its own; they
    // must stay until Finish or Stop.
    ConcurrentTurn(int orientation, uchar* target, qsizetype targetStride);
    ~ConcurrentTurn(); // stops the worker, whatever it has done
    ConcurrentTurn(const ConcurrentTurn&) = delete;
    ConcurrentTurn& operator=(const ConcurrentTurn&) = delete;

    // The stored 32-bit bitmap, before the first RowsReady. It must stay
    // until Finish.
    void Begin(const uchar* bits, qsizetype stride, QSize stored) noexcept;
    // The first `rows` stored rows are final.
    void RowsReady(int rows) noexcept;
    // Waits until every row made ready is placed: the upright bitmap, or
    // null when there was not enough memory for it.
    QImage Finish();
    // Finish for a turn into a given target: false when it failed.
    bool FinishInto();
    // Stops the worker where it is and waits for it; after that the stored
    // bitmap may go.
    void Stop();

private:
    void Work();

    const int m_orientation;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const uchar* m_stored = nullptr;
    qsizetype m_storedStride = 0;
    QSize m_storedSize;
    int m_rows = 0;
    bool m_ended = false;
    bool m_cancelled = false;
    bool m_failed = false;
    uchar* m_target = nullptr;
    qsizetype m_targetStride = 0;
    QImage m_upright; // the bitmap of its own, when no target was given
    TaskResult<bool> m_worker; // last: starts once the rest is set
};
