#include "raster/text_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>

namespace {

constexpr int kSupersampling = 4;
constexpr qreal kDefaultDotsPerInch = 96.0;
constexpr qreal kPointsPerInch = 72.0;

constexpr qint64 kMaxFastWorkBytes = 32 << 20;
// Work pixels around a glyph's outline bounds that its drawing may still
// touch (hinting moves outlines by a pixel or so).
constexpr int kInkMargin = 8;

// The sum of the blue values of the 4 x 4 work pixels whose top row is
// `rows[0]`, from column x: 8-bit grey or 32-bit pixels, blue in the low byte.
template <typename Pixel> int BlueSum(const uchar* const (&rows)[kSupersampling], int x)
{
    int sum = 0;
    for (const uchar* row : rows) {
        const Pixel* p = reinterpret_cast<const Pixel*>(row) + x;
        for (int i = 0; i < kSupersampling; ++i)
            sum += p[i] & 0xFF;
    }
    return sum;
}

// The pixels of `image` in `cells`: the colour with the alpha of their 4 x 4
// cells of `work`, which holds the work pixels from cells' top-left on.
template <typename Pixel> void ReduceFourByFour(const QImage& work, Color32 rgb, const QRect& cells, QImage& image)
{
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        const uchar* rows[kSupersampling];
        for (int j = 0; j < kSupersampling; ++j)
            rows[j] = work.constScanLine(kSupersampling * (y - cells.top()) + j);
        auto* out = reinterpret_cast<Color32*>(image.scanLine(y));
        for (int x = cells.left(); x <= cells.right(); ++x)
            out[x] = rgb | Color32(BlueSum<Pixel>(rows, kSupersampling * (x - cells.left())) >> 4) << 24;
    }
}

// Whether a text layout could break the text into lines where drawText draws
// one: control characters and line or paragraph separators.
bool MayBreakLines(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    });
}

// The glyphs of `text` as drawText(0, ascent, text) places them, one run
// per face, each glyph on its own; nothing for a text that may break lines.
struct PlacedGlyphs {
    QTextLayout layout;
    QPointF offset;
    bool valid = false;

    PlacedGlyphs(const QFont& font, int ascent, const QString& text)
        : layout(text, font)
    {
        if (MayBreakLines(text))
            return;
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return;
        // The line's baseline sits at its own ascent, which a fallback face
        // can make taller than the font's.
        offset = QPointF(0, ascent - line.ascent());
        valid = true;
    }

    // The pixels the glyphs may touch: their outlines' bounds, widened by
    // `margin` pixels for hinting and antialiasing.
    QRect InkBounds(int margin) const
    {
        QRectF bounds;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                bounds |= font.boundingRect(glyphs[i]).translated(positions[i] + offset);
        }
        if (bounds.isEmpty())
            return {};
        return bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    }
};

// Qt's FreeType engine draws a glyph under 64 pixels from an image it renders
// with the face's FreeType transform moved to the glyph's subpixel position,
// and it leaves the face so. The outlines it fills for larger glyphs are loaded
// through the same face (one per font file and thread, shared by every size)
// and come out moved by what was left there, which changes antialiased pixels:
// a text's pixels depended on the texts drawn before it. Making a font engine
// of the face sets its transform back to no offset; a copy of each run's font
// at another size makes one, right before the run's outlines are loaded.
void ClearGlyphOffsets(const QList<QGlyphRun>& runs)
{
    for (const QGlyphRun& run : runs) {
        QRawFont fresh = run.rawFont();
        fresh.setPixelSize(fresh.pixelSize() + 1);
    }
}

// The same for the faces drawText(text) draws with in `font`: those of the
// text laid out in as many lines as it takes.
void ClearGlyphOffsets(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) { }
    layout.endLayout();
    ClearGlyphOffsets(layout.glyphRuns());
}

// drawText(0, ascent, text), one glyph at a time. Qt fills a run of glyphs
// this large as one path, and its rasterizer slows down with the number of
// edges that cross a row; glyph by glyph it fills the very same pixels (the
// glyphs of a text do not overlap) several times faster.
void DrawGlyphByGlyph(QPainter& painter, const QFont& font, int ascent, const QString& text, const PlacedGlyphs& placed)
{
    if (!placed.valid) {
        ClearGlyphOffsets(font, text);
        painter.setFont(font);
        painter.drawText(0, ascent, text);
        return;
    }
    const QList<QGlyphRun> runs = placed.layout.glyphRuns();
    ClearGlyphOffsets(runs);
    for (const QGlyphRun& run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QGlyphRun one = run;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            one.setGlyphIndexes({glyphs[i]});
            one.setPositions({positions[i]});
            painter.drawGlyphRun(placed.offset, one);
        }
    }
}

QFont TextImageFont(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setBold(true);
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

qreal ScreenDotsPerInch()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInch();
    }
    return kDefaultDotsPerInch;
}

int PointsToPixels(int pointSize, qreal dotsPerInch)
{
    return static_cast<int>(std::lround(pointSize * dotsPerInch / kPointsPerInch));
}

QImage MakeTextImage(const QString& text, int pointSize, Color32 colour, qreal dotsPerInch)
{
    return MakeTextImage(text, pointSize, colour, dotsPerInch, QString::fromLatin1(kTextImageFamily));
}

QSize TextImageSize(const QString& text, int pointSize, qreal dotsPerInch, const QString& family)
{
    const int points = std::max(pointSize, kMinTextPointSize);
    const QFontMetrics metrics(TextImageFont(family, PointsToPixels(kSupersampling * points, dotsPerInch)));
    const int w4 = metrics.horizontalAdvance(text + QLatin1Char(' '));
    return {w4 / kSupersampling + 1, metrics.height() / kSupersampling};
}

namespace {

// The text image of a text in colour 0: only its alpha, which does not depend
// on the colour.
QImage DrawTextCoverage(const QString& text, int points, qreal dotsPerInch, const QString& family)
{
    const Color32 colour = 0;
    const QFont font = TextImageFont(family, PointsToPixels(kSupersampling * points, dotsPerInch));
    const QFontMetrics metrics(font);
    const int w4 = metrics.horizontalAdvance(text + QLatin1Char(' '));
    const int h4 = metrics.height();
    const int width = w4 / kSupersampling + 1;
    const int height = h4 / kSupersampling;

    // Premultiplied ARGB is the format QPainter fills glyphs into fastest. A
    // long text at a large size would need a work bitmap of a hundred
    // megabytes or more in it, and takes a greyscale one of a quarter of the
    // size instead (for white on black its grey is the blue).
    const bool grey = qint64(width) * kSupersampling * h4 * 4 > kMaxFastWorkBytes;
    QImage image(width, height, kBitmapFormat);
    const Color32 rgb = colour & RGB_MASK;
    // Only the 4 x 4 cells the glyphs may touch are cleared, drawn into and
    // reduced; every other pixel has no coverage, so it is the colour with
    // alpha 0, as the reduction would give it.
    const PlacedGlyphs placed(font, metrics.ascent(), text);
    QRect cells(0, 0, width, height);
    if (placed.valid) {
        const QRect ink = placed.InkBounds(kInkMargin);
        cells = QRect(QPoint(ink.left() / kSupersampling, ink.top() / kSupersampling),
                    QPoint(ink.right() / kSupersampling, ink.bottom() / kSupersampling))
            & cells;
        image.fill(rgb);
    }
    if (cells.isEmpty())
        return image;
    // The work bitmap holds just those cells at four times the size; the
    // glyphs are drawn moved by whole work pixels, which moves their pixels
    // and changes none.
    const QRect area(cells.topLeft() * kSupersampling, cells.size() * kSupersampling);
    QImage work(area.size(), grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied);
    if (work.isNull())
        throw std::bad_alloc();
    {
        QPainter painter(&work);
        painter.translate(-area.topLeft());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::white);
        DrawGlyphByGlyph(painter, font, metrics.ascent(), text, placed);
    }
    if (grey)
        ReduceFourByFour<uchar>(work, rgb, cells, image);
    else
        ReduceFourByFour<QRgb>(work, rgb, cells, image);
    return image;
}

// The text images drawn lately, in colour 0, by their text, size and face:
// the same texts come back page after page (the day numbers, the year, a
// stamp's date), and drawing one at four times its size costs far more than
// colouring a copy. A text another thread is drawing is waited for rather
// than drawn again, so builds side by side share their texts. A thread that
// waits holds no text of its own half drawn, so no two wait for each other.
class TextImageCache {
public:
    static constexpr qsizetype kMaxBytes = qsizetype(32) << 20;

    template <typename Draw>
    QImage Get(const QString& text, int points, qreal dotsPerInch, const QString& family, Draw draw)
    {
        const Key key {text, points, dotsPerInch, family};
        std::shared_ptr<Entry> entry;
        {
            std::unique_lock lock(m_mutex);
            const auto found = m_entries.find(key);
            if (found != m_entries.end()) {
                entry = found->second;
                m_drawn.wait(lock, [&] { return entry->state != State::Drawing; });
                if (entry->state == State::Ready) {
                    entry->used = ++m_clock;
                    return entry->image;
                }
                // The other thread failed; this one tries for itself.
                return draw();
            }
            entry = std::make_shared<Entry>();
            entry->used = ++m_clock;
            m_entries.emplace(key, entry);
        }
        QImage image;
        try {
            image = draw();
        } catch (...) {
            Finish(key, entry, {});
            throw;
        }
        Finish(key, entry, image);
        return image;
    }

    void Clear()
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second->state == State::Drawing) {
                ++it;
                continue;
            }
            m_bytes -= it->second->image.sizeInBytes();
            it = m_entries.erase(it);
        }
    }

private:
    using Key = std::tuple<QString, int, qreal, QString>;
    enum class State { Drawing, Ready, Failed };
    struct Entry {
        QImage image;
        State state = State::Drawing;
        quint64 used = 0; // m_clock when last asked for
    };

    void Finish(const Key& key, const std::shared_ptr<Entry>& entry, const QImage& image)
    {
        {
            const std::lock_guard lock(m_mutex);
            entry->image = image;
            entry->state = image.isNull() ? State::Failed : State::Ready;
            if (image.isNull()) {
                m_entries.erase(key);
            } else {
                m_bytes += image.sizeInBytes();
                DropOldestLocked();
            }
        }
        m_drawn.notify_all();
    }

    // The texts asked for longest ago go until the rest fit.
    void DropOldestLocked()
    {
        while (m_bytes > kMaxBytes) {
            auto oldest = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->second->state == State::Ready
                    && (oldest == m_entries.end() || it->second->used < oldest->second->used))
                    oldest = it;
            }
            if (oldest == m_entries.end())
                return;
            m_bytes -= oldest->second->image.sizeInBytes();
            m_entries.erase(oldest);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_drawn;
    std::map<Key, std::shared_ptr<Entry>> m_entries;
    qsizetype m_bytes = 0;
    quint64 m_clock = 0;
};

TextImageCache& TextImages()
{
    static TextImageCache* cache = new TextImageCache; // used by threads until the process ends
    return *cache;
}

} // namespace

void ClearTextImageCache()
{
    TextImages().Clear();
}

QImage MakeTextImage(const QString& text, int pointSize, Color32 colour, qreal dotsPerInch, const QString& family)
{
    const int points = std::max(pointSize, kMinTextPointSize);
    QImage image = TextImages().Get(
        text, points, dotsPerInch, family, [&] { return DrawTextCoverage(text, points, dotsPerInch, family); });
    // Every pixel of the coverage has colour 0, so the colour goes in by OR.
    const Color32 rgb = colour & RGB_MASK;
    if (rgb == 0)
        return image;
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<Color32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] |= rgb;
    }
    return image;
}
