#include "raster/upright.h"

#include "raster/bitmap_memory.h"
#include "raster/color32.h"

#include <QThread>

#include <mutex>

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// How an orientation maps the upright picture's pixel (x, y) back to the
// stored one: with `transposed`, stored column y of row x, otherwise stored
// column x of row y; each coordinate first mirrored where asked, x counting
// from the right and y from the bottom of the upright picture.
struct Turn {
    bool transposed;
    bool mirrorX;
    bool mirrorY;
};

constexpr Turn TurnOf(int orientation)
{
    switch (orientation) {
    case 2:
        return {false, true, false};
    case 3:
        return {false, true, true};
    case 4:
        return {false, false, true};
    case 5:
        return {true, false, false};
    case 6:
        return {true, true, false};
    case 7:
        return {true, true, true};
    case 8:
        return {true, false, true};
    default:
        return {false, false, false};
    }
}

// The pixels of the stored and of the upright bitmap, both 32-bit.
struct Bits32 {
    const uchar* stored;
    qsizetype storedStride;
    uchar* upright;
    qsizetype uprightStride;
    int width; // upright
    int height;
};

// Without a transposition each upright row is one stored row, reversed when
// mirrored in x. Fills upright rows [y0, y1).
void CopyRows(const Bits32& bits, Turn turn, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        const int row = turn.mirrorY ? bits.height - 1 - y : y;
        const auto* from = reinterpret_cast<const Color32*>(bits.stored + row * bits.storedStride);
        auto* to = reinterpret_cast<Color32*>(bits.upright + y * bits.uprightStride);
        if (turn.mirrorX)
            std::reverse_copy(from, from + bits.width, to);
        else
            std::memcpy(to, from, static_cast<std::size_t>(bits.width) * sizeof(Color32));
    }
}

// With a transposition the upright picture's rows are the stored columns:
// upright pixel (x, y) is stored row R(x), column C(y), with R(x) = x or,
// mirrored in x, (upright width - 1 - x), and C(y) = y or, mirrored in y,
// (upright height - 1 - y).
class Transposer {
public:
    Transposer(const Bits32& bits, Turn turn)
        : m_bits(bits)
        , m_turn(turn)
    {
    }

    // Fills upright columns [x0, x1) of rows [y0, y1) in tiles, each in
    // blocks of 4 x 4 pixels turned in registers; the pixels outside the
    // blocks one by one.
    void Run(int x0, int x1, int y0, int y1)
    {
        const int xBlocksEnd = x0 + ((x1 - x0) & ~3);
        const int yBlocksEnd = y0 + ((y1 - y0) & ~3);
        for (int ty = y0; ty < yBlocksEnd; ty += kTileHeight) {
            const int yEnd = std::min(ty + kTileHeight, yBlocksEnd);
            for (int tx = x0; tx < xBlocksEnd; tx += kTileWidth) {
                const int xEnd = std::min(tx + kTileWidth, xBlocksEnd);
                for (int y = ty; y < yEnd; y += 4) {
                    for (int x = tx; x < xEnd; x += 4)
                        Block(x, y);
                }
            }
        }
        Pixels(xBlocksEnd, x1, y0, y1);
        Pixels(x0, xBlocksEnd, yBlocksEnd, y1);
    }

private:
    // A tile 8 pixels wide and 512 high reads 8 stored rows of 2 KB, which
    // the processor streams in, and writes 32 bytes into each of 512 upright
    // rows: 32 KB in all, inside a first-level cache. Of the shapes measured
    // on a 3000 x 2000 photo (64 x 64, 16 x 128, 128 x 32, 8 x 256 ...
    // 4 x 1024) this was among the fastest, some 1.5 times Qt's rotation.
    static constexpr int kTileWidth = 8;
    static constexpr int kTileHeight = 512;

    int Row(int x) const { return m_turn.mirrorX ? m_bits.width - 1 - x : x; }
    int Column(int y) const { return m_turn.mirrorY ? m_bits.height - 1 - y : y; }
    const uchar* From(int row, int column) const
    {
        return m_bits.stored + row * m_bits.storedStride + column * qsizetype(sizeof(Color32));
    }
    uchar* To(int x, int y) const { return m_bits.upright + y * m_bits.uprightStride + x * qsizetype(sizeof(Color32)); }

    // Upright columns [x0, x1) of rows [y0, y1), pixel by pixel.
    void Pixels(int x0, int x1, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y) {
            auto* to = reinterpret_cast<Color32*>(To(0, y));
            const int column = Column(y);
            for (int x = x0; x < x1; ++x)
                to[x] = *reinterpret_cast<const Color32*>(From(Row(x), column));
        }
    }

    // The 4 x 4 block at upright (x, y): four stored rows of four pixels,
    // transposed so that stored column j becomes one upright row.
    void Block(int x, int y)
    {
#ifdef __SSE2__
        const int firstColumn = std::min(Column(y), Column(y + 3));
        __m128i rows[4];
        for (int i = 0; i < 4; ++i)
            rows[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(From(Row(x + i), firstColumn)));
        const __m128i low01 = _mm_unpacklo_epi32(rows[0], rows[1]);
        const __m128i low23 = _mm_unpacklo_epi32(rows[2], rows[3]);
        const __m128i high01 = _mm_unpackhi_epi32(rows[0], rows[1]);
        const __m128i high23 = _mm_unpackhi_epi32(rows[2], rows[3]);
        const __m128i columns[4] = {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23),
            _mm_unpacklo_epi64(high01, high23), _mm_unpackhi_epi64(high01, high23)};
        for (int j = 0; j < 4; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(To(x, y + (m_turn.mirrorY ? 3 - j : j))), columns[j]);
#else
        Pixels(x, x + 4, y, y + 4);
#endif
    }

    Bits32 m_bits;
    Turn m_turn;
};

// A pass over a large picture is bound by memory traffic more than one core
// can drive: pictures of several megapixels are turned in stripes of upright
// rows on up to kMaxTurnThreads threads, one per kPixelsPerThread pixels.
constexpr qsizetype kPixelsPerThread = 1 << 20;
constexpr int kMaxTurnThreads = 4;

void Place(const Bits32& bits, Turn turn)
{
    const auto stripe = [&](int y0, int y1) {
        if (turn.transposed)
            Transposer(bits, turn).Run(0, bits.width, y0, y1);
        else
            CopyRows(bits, turn, y0, y1);
    };
    const qsizetype pixels = qsizetype(bits.width) * bits.height;
    const int threads = int(std::clamp<qsizetype>(
        pixels / kPixelsPerThread, 1, std::min(kMaxTurnThreads, std::max(1, QThread::idealThreadCount()))));
    // Stripes of whole 4-row blocks; the last takes what remains.
    const int rowsPerStripe = (bits.height / threads + 3) & ~3;
    ParallelFor(TaskRunner::Shared(), threads, threads, [&](int t) {
        const int y0 = t * rowsPerStripe;
        const int y1 = t + 1 == threads ? bits.height : std::min(bits.height, y0 + rowsPerStripe);
        if (y0 < y1)
            stripe(y0, y1);
    });
}

// Places stored rows [first, end) where they belong upright.
void PlaceRows(const Bits32& bits, Turn turn, int first, int end)
{
    if (!turn.transposed) {
        const int height = bits.height;
        CopyRows(bits, turn, turn.mirrorY ? height - end : first, turn.mirrorY ? height - first : end);
        return;
    }
    const int width = bits.width;
    Transposer(bits, turn).Run(turn.mirrorX ? width - end : first, turn.mirrorX ? width - first : end, 0, bits.height);
}

} // namespace

bool TurnsPicture(int orientation)
{
    const Turn turn = TurnOf(orientation);
    return turn.transposed || turn.mirrorX || turn.mirrorY;
}

bool SwapsSides(int orientation)
{
    return TurnOf(orientation).transposed;
}

QSize UprightSize(QSize stored, int orientation)
{
    return SwapsSides(orientation) ? stored.transposed() : stored;
}

QImage TurnUpright(const QImage& stored, int orientation)
{
    if (!TurnsPicture(orientation) || stored.isNull())
        return stored;
    const QImage source = stored.depth() == 32 ? stored : stored.convertToFormat(kBitmapFormat);
    const QSize size = UprightSize(source.size(), orientation);
    QImage upright = NewBitmap(size.width(), size.height(), source.format());
    if (upright.isNull())
        return upright;
    Place({source.constBits(), source.bytesPerLine(), upright.bits(), upright.bytesPerLine(), upright.width(),
              upright.height()},
        TurnOf(orientation));
    return upright;
}

void TurnUprightInto(const QImage& stored, int orientation, QImage& target)
{
    if (stored.isNull() || stored.depth() != 32 || target.depth() != 32
        || target.size() != UprightSize(stored.size(), orientation))
        return;
    Place({stored.constBits(), stored.bytesPerLine(), target.bits(), target.bytesPerLine(), target.width(),
              target.height()},
        TurnOf(orientation));
}

// The worker waits for rows, takes at least kMinBandRows at a time (all that
// remain at the end) and places them.
constexpr int kMinBandRows = 64;

ConcurrentTurn::ConcurrentTurn(int orientation)
    : ConcurrentTurn(orientation, nullptr, 0)
{
}

ConcurrentTurn::ConcurrentTurn(int orientation, uchar* target, qsizetype targetStride)
    : m_orientation(orientation)
    , m_target(target)
    , m_targetStride(targetStride)
    , m_worker(RunTask(TaskRunner::Shared(), [this] {
        Work();
        return true;
    }))
{
}

ConcurrentTurn::~ConcurrentTurn()
{
    Stop();
}

void ConcurrentTurn::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_cancelled = true;
    }
    m_changed.notify_one();
    m_worker.Wait();
}

void ConcurrentTurn::Begin(const uchar* bits, qsizetype stride, QSize stored) noexcept
{
    std::lock_guard lock(m_mutex);
    m_stored = bits;
    m_storedStride = stride;
    m_storedSize = stored;
}

void ConcurrentTurn::RowsReady(int rows) noexcept
{
    {
        std::lock_guard lock(m_mutex);
        m_rows = rows;
    }
    m_changed.notify_one();
}

QImage ConcurrentTurn::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_one();
    m_worker.Wait();
    return m_failed ? QImage() : std::move(m_upright);
}

bool ConcurrentTurn::FinishInto()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_one();
    m_worker.Wait();
    return !m_failed;
}

void ConcurrentTurn::Work()
{
    const Turn turn = TurnOf(m_orientation);
    int placed = 0;
    Bits32 bits {};
    for (;;) {
        int rows = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_ended || m_rows - placed >= kMinBandRows; });
            if (m_cancelled)
                return;
            rows = m_rows;
            if (bits.upright == nullptr && !m_failed && rows > 0) {
                const QSize size = UprightSize(m_storedSize, m_orientation);
                if (m_target == nullptr) {
                    try {
                        m_upright = NewBitmap(size.width(), size.height(), kBitmapFormat);
                    } catch (...) {
                    }
                    m_failed = m_upright.isNull();
                    if (!m_failed) {
                        m_target = m_upright.bits();
                        m_targetStride = m_upright.bytesPerLine();
                    }
                }
                if (!m_failed)
                    bits = {m_stored, m_storedStride, m_target, m_targetStride, size.width(), size.height()};
            }
        }
        if (m_failed)
            return;
        if (rows > placed)
            PlaceRows(bits, turn, placed, rows);
        placed = rows;
        std::lock_guard lock(m_mutex);
        if (m_ended && m_rows == placed)
            return;
    }
}
