#include "raster/upright.h"

#include "raster/bitmap_memory.h"
#include "raster/color32.h"

#include <algorithm>
#include <cstring>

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

// Rows of the upright picture, each a copy of a stored row, reversed when
// mirrored in x.
void CopyRows(const QImage& stored, QImage& upright, Turn turn)
{
    const int width = stored.width();
    const int height = stored.height();
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const Color32*>(stored.constScanLine(turn.mirrorY ? height - 1 - y : y));
        auto* to = reinterpret_cast<Color32*>(upright.scanLine(y));
        if (turn.mirrorX)
            std::reverse_copy(from, from + width, to);
        else
            std::memcpy(to, from, static_cast<std::size_t>(width) * sizeof(Color32));
    }
}

// The upright picture's rows are the stored columns: upright pixel (x, y)
// is stored row R(x), column C(y), with R(x) = x or, mirrored in x,
// (stored height - 1 - x), and C(y) = y or, mirrored in y, (stored width - 1 - y).
class Transposer {
public:
    Transposer(const QImage& stored, QImage& upright, Turn turn)
        : m_from(stored.constBits())
        , m_fromStride(stored.bytesPerLine())
        , m_to(upright.bits())
        , m_toStride(upright.bytesPerLine())
        , m_width(upright.width())
        , m_height(upright.height())
        , m_turn(turn)
    {
    }

    // Walks the upright picture in tiles, each in blocks of 4 x 4 pixels
    // turned in registers; the pixels outside the blocks one by one.
    void Run()
    {
        const int blockWidth = m_width & ~3;
        const int blockHeight = m_height & ~3;
        for (int ty = 0; ty < blockHeight; ty += kTileHeight) {
            const int yEnd = std::min(ty + kTileHeight, blockHeight);
            for (int tx = 0; tx < blockWidth; tx += kTileWidth) {
                const int xEnd = std::min(tx + kTileWidth, blockWidth);
                for (int y = ty; y < yEnd; y += 4) {
                    for (int x = tx; x < xEnd; x += 4)
                        Block(x, y);
                }
            }
        }
        Pixels(QRect(blockWidth, 0, m_width - blockWidth, m_height));
        Pixels(QRect(0, blockHeight, blockWidth, m_height - blockHeight));
    }

private:
    // A tile 8 pixels wide and 512 high reads 8 stored rows of 2 KB, which
    // the processor streams in, and writes 32 bytes into each of 512 upright
    // rows: 32 KB in all, inside a first-level cache. Of the shapes measured
    // on a 3000 x 2000 photo (64 x 64, 16 x 128, 128 x 32, 8 x 256 ...
    // 4 x 1024) this was among the fastest, some 1.5 times Qt's rotation.
    static constexpr int kTileWidth = 8;
    static constexpr int kTileHeight = 512;

    int Row(int x) const { return m_turn.mirrorX ? m_width - 1 - x : x; }
    int Column(int y) const { return m_turn.mirrorY ? m_height - 1 - y : y; }
    const uchar* From(int row, int column) const
    {
        return m_from + row * m_fromStride + column * qsizetype(sizeof(Color32));
    }
    uchar* To(int x, int y) const { return m_to + y * m_toStride + x * qsizetype(sizeof(Color32)); }

    void Pixels(const QRect& area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* to = reinterpret_cast<Color32*>(To(0, y));
            const int column = Column(y);
            for (int x = area.left(); x <= area.right(); ++x)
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
        Pixels(QRect(x, y, 4, 4));
#endif
    }

    const uchar* m_from;
    qsizetype m_fromStride;
    uchar* m_to;
    qsizetype m_toStride;
    int m_width; // upright width, the stored height
    int m_height; // upright height, the stored width
    Turn m_turn;
};

} // namespace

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
    const Turn turn = TurnOf(orientation);
    if (!turn.transposed && !turn.mirrorX && !turn.mirrorY)
        return stored;
    if (stored.isNull())
        return stored;
    const QImage source = stored.depth() == 32 ? stored : stored.convertToFormat(kBitmapFormat);
    const QSize size = UprightSize(source.size(), orientation);
    QImage upright = NewBitmap(size.width(), size.height(), source.format());
    if (upright.isNull())
        return upright;
    if (turn.transposed)
        Transposer(source, upright, turn).Run();
    else
        CopyRows(source, upright, turn);
    return upright;
}
