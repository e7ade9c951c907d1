/*
 * Checks how wide the border round a photo comes out and how the canvas behind the photo is
 * filled, with one colour or with a tiled pattern. Slots with a table take their rows from the
 * slot of the same name ending in _data, which Qt Test runs first. The pixel checks work out what
 * they expect in the test itself, mostly from the remainders of x and y by the pattern's sides, so
 * no stored pictures are needed. The slots share no state and can run alone or in any order.
 */
#include "pages/border.h"

#include <QTest>

namespace {

// A pattern whose every pixel is different, alpha included, so a misplaced
// or scaled copy shows.
QImage NumberedPattern(int width, int height)
{
    // This format is not premultiplied, so a colour set beside a partial alpha reads back exactly
    // as written; the exact comparisons below rely on it.
    QImage pattern(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // Red holds x and green holds y, so pixels stay distinct for sides up to 256. Alpha runs
        // from 100 to 199. Pixel (3, 2) gets red 3, green 2, blue 3 * 7 + 2 * 13 = 47 and alpha
        // 105.
        for (int x = 0; x < width; ++x)
            pattern.setPixel(x, y, qRgba(x & 0xFF, y & 0xFF, (x * 7 + y * 13) & 0xFF, 100 + (x + y) % 100));
    }
    return pattern;
}

} // namespace

class TestBorder : public QObject {
    Q_OBJECT
private slots:
    // The automatic width is a thirtieth of the photo's width, rounded down and held at 100. The
    // spin value must then have no effect: width 29 with spin 50 still gives 0. Without autoWidth
    // the spin value is taken as it is, 0 included.
    void resolveBorderWidth_data()
    {
        QTest::addColumn<int>("photoWidth");
        QTest::addColumn<bool>("autoWidth");
        QTest::addColumn<int>("spin");
        QTest::addColumn<int>("expected");
        QTest::newRow("640 auto") << 640 << true << 0 << 21; // 21.33
        QTest::newRow("29 auto") << 29 << true << 50 << 0;
        QTest::newRow("2999 auto") << 2999 << true << 0 << 99; // 99.97
        QTest::newRow("3000 auto") << 3000 << true << 0 << 100;
        QTest::newRow("4000 auto held at 100") << 4000 << true << 0 << 100; // 133
        QTest::newRow("4000 spin 7") << 4000 << false << 7 << 7;
        QTest::newRow("640 spin 0") << 640 << false << 0 << 0;
    }
    void resolveBorderWidth()
    {
        QFETCH(int, photoWidth);
        QFETCH(bool, autoWidth);
        QFETCH(int, spin);
        QFETCH(int, expected);
        QCOMPARE(ResolveBorderWidth(photoWidth, autoWidth, spin), expected);
    }

    // Each count is the canvas side over the pattern side, rounded down, plus one: 300 / 128 + 1 =
    // 3 columns. An exact multiple so counts one tile lying wholly outside. A pattern without
    // pixels must give no tiles rather than a division by zero.
    void tileCount_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("pattern");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("300x200: third column and second row clipped") << QSize(300, 200) << QSize(128, 128) << 2 << 3;
        QTest::newRow("256x256: third row and column outside") << QSize(256, 256) << QSize(128, 128) << 3 << 3;
        QTest::newRow("pattern larger than canvas") << QSize(50, 40) << QSize(128, 128) << 1 << 1;
        QTest::newRow("empty pattern") << QSize(50, 40) << QSize(0, 128) << 0 << 0;
    }
    void tileCount()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, pattern);
        QFETCH(int, rows);
        QFETCH(int, columns);
        const TileCount count = PatternTileCount(canvas, pattern);
        QCOMPARE(count.rows, rows);
        QCOMPARE(count.columns, columns);
    }

    // Every canvas pixel is the pattern pixel at (x mod pw, y mod ph),
    // alpha included: the tiles start at the top-left and are clipped. The
    // pixels of an unfilled rectangle keep what they held.
    void tilesCoverCanvas_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("pattern");
        // A null QRect contains no point, so rows with one expect the whole canvas filled.
        QTest::addColumn<QRect>("unfilled");
        QTest::newRow("128 over 300x200") << QSize(300, 200) << QSize(128, 128) << QRect();
        QTest::newRow("128 over 256x256") << QSize(256, 256) << QSize(128, 128) << QRect();
        QTest::newRow("5x3 over 17x11") << QSize(17, 11) << QSize(5, 3) << QRect();
        QTest::newRow("larger than canvas") << QSize(40, 30) << QSize(64, 50) << QRect();
        QTest::newRow("photo hole, border under a tile") << QSize(300, 200) << QSize(128, 128) << QRect(9, 9, 282, 182);
        QTest::newRow("hole taller than the pattern") << QSize(17, 11) << QSize(5, 3) << QRect(2, 1, 13, 8);
        QTest::newRow("hole at the corner") << QSize(40, 30) << QSize(7, 6) << QRect(0, 0, 20, 10);
        QTest::newRow("hole past the edge") << QSize(40, 30) << QSize(7, 6) << QRect(30, 20, 50, 50);
        QTest::newRow("hole over everything") << QSize(40, 30) << QSize(7, 6) << QRect(-1, -1, 42, 32);
    }
    void tilesCoverCanvas()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, pattern);
        QFETCH(QRect, unfilled);
        const QImage tile = NumberedPattern(pattern.width(), pattern.height());
        BorderFill colour;
        colour.mode = FillMode::Colour;
        colour.colour = 0xFFB0000D;
        for (const bool tiled : {true, false}) {
            QImage page(canvas, QImage::Format_ARGB32);
            // The starting green is opaque while the tile's alpha stays below 200, and the fill
            // colour differs from it too, so neither a pixel missed outside the hole nor one
            // overwritten inside it can pass.
            page.fill(0xFF00FF00);
            if (tiled)
                TilePattern(page, tile, unfilled);
            else
                FillCanvas(page, colour, unfilled);
            for (int y = 0; y < canvas.height(); ++y) {
                for (int x = 0; x < canvas.width(); ++x) {
                    const QRgb expected = unfilled.contains(x, y)
                        ? 0xFF00FF00
                        : (tiled ? tile.pixel(x % pattern.width(), y % pattern.height()) : colour.colour);
                    // QFAIL leaves the slot, so one wrong pixel is reported instead of thousands.
                    if (page.pixel(x, y) != expected)
                        QFAIL(qPrintable(QStringLiteral("pixel %1, %2 tiled %3").arg(x).arg(y).arg(tiled)));
                }
            }
        }
    }

    void prepareCanvasSizesAndFills()
    {
        // One canvas goes through all the calls, so each must replace the size and the pixels left
        // by the one before.
        QImage canvas(10, 10, QImage::Format_ARGB32);
        canvas.fill(0xFF123456);
        BorderFill fill;
        fill.mode = FillMode::Colour;
        fill.colour = 0xFFB0000D;
        PrepareCanvas(canvas, 682, 522, fill);
        QCOMPARE(canvas.size(), QSize(682, 522));
        QCOMPARE(canvas.format(), QImage::Format_ARGB32);
        QImage expected(682, 522, QImage::Format_ARGB32);
        expected.fill(0xFFB0000D);
        QCOMPARE(canvas, expected);

        fill.mode = FillMode::Pattern;
        fill.pattern = NumberedPattern(128, 128);
        PrepareCanvas(canvas, 300, 200, fill);
        // The last pixel lies in the third column and second row of tiles: 299 % 128 = 43 and 199
        // % 128 = 71.
        QCOMPARE(canvas.pixel(299, 199), fill.pattern.pixel(299 % 128, 199 % 128));

        // No pattern picture: the colour, not whatever the memory held.
        fill.pattern = QImage();
        PrepareCanvas(canvas, 682, 522, fill);
        QCOMPARE(canvas, expected);
        // The mode is still Pattern here; the answer must follow the colour used in its place,
        // whose alpha is 255.
        QVERIFY(FillIsOpaque(fill));

        // A zero or negative side must leave a null image, although the canvas held a picture
        // before.
        PrepareCanvas(canvas, 0, 200, fill);
        QVERIFY(canvas.isNull());
        PrepareCanvas(canvas, 20, -1, fill);
        QVERIFY(canvas.isNull());
    }

    void fillOfEmptyCanvasChangesNothing()
    {
        QImage canvas;
        BorderFill fill;
        fill.mode = FillMode::Colour;
        FillCanvas(canvas, fill);
        QVERIFY(canvas.isNull());
        fill.mode = FillMode::Pattern;
        fill.pattern = NumberedPattern(4, 4);
        FillCanvas(canvas, fill);
        QVERIFY(canvas.isNull());
    }

    // A canvas painted part by part as it is drawn gets in each part the
    // very pixels the fill gives the whole canvas there.
    void filledPartsAreTheWholeCanvasFill_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QImage>("pattern");
        QTest::newRow("colour") << int(FillMode::Colour) << QImage();
        QTest::newRow("pattern") << int(FillMode::Pattern) << NumberedPattern(7, 5);
        QTest::newRow("pattern without pixels") << int(FillMode::Pattern) << QImage();
    }
    void filledPartsAreTheWholeCanvasFill()
    {
        QFETCH(int, mode);
        QFETCH(QImage, pattern);
        BorderFill fill;
        fill.mode = FillMode(mode);
        fill.colour = 0xFF336699;
        fill.pattern = pattern;
        QImage whole(40, 30, QImage::Format_ARGB32);
        FillCanvas(whole, fill);
        // The second part starts at (3, 11), which is pixel (3, 1) of the 7x5 tile, so tiles laid
        // from the part's own corner instead of the canvas's would show.
        for (const QRect& part : {QRect(0, 0, 40, 30), QRect(3, 11, 17, 9), QRect(33, 0, 7, 30)}) {
            QImage pixels(part.size(), QImage::Format_ARGB32);
            FillCanvasPart(pixels, part.topLeft(), fill);
            QCOMPARE(pixels, whole.copy(part));
        }
    }

    void emptyPatternLeavesCanvas()
    {
        QImage canvas(8, 8, QImage::Format_ARGB32);
        canvas.fill(0xFF445566);
        const QImage before = canvas.copy();
        TilePattern(canvas, QImage());
        QCOMPARE(canvas, before);
    }
};

// Pictures in memory need no GUI application, so the test also runs where there is no display.
QTEST_GUILESS_MAIN(TestBorder)
#include "tst_border.moc"
