/*
 * Checks that flattening a Composition gives the expected pixels, and that the ways of producing a
 * page in bands agree with it. FlattenComposition is tested against counted pixels; its bitmap
 * also serves as the reference for FlattenedRows, compared row by row, and for EncodePageJpeg,
 * compared byte by byte. Rows are read from the top down, and a page whose canvas is still being
 * filled gets its rows through PendingCanvasRows. The saving tests go through SavePageJpeg and
 * look at the file it leaves, or at its absence.
 */
#include "jpeg/jpeg_probe.h"

#include "jpeg/jpeg_encoder.h"
#include "output/flatten.h"
#include "output/flattened_rows.h"
#include "output/jpeg_save.h"
#include "raster/composition.h"
#include "test_helpers.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr QRgb kCanvasColour = 0xFF808080;
constexpr QRgb kRed = 0xFFFF0000;

// A stand-in for the selection band: a layer that paints magenta over its rectangle.
class MarkerLayer : public PositionedLayer {
public:
    void Paint(QPainter& painter, const LayerPaintContext& context) const override
    {
        painter.fillRect(TargetRect(context.mapping), QColor(255, 0, 255));
    }
};

// QRect's bottom and right are the last row and column inside it, hence the <= in both loops. The
// area has to lie within the image, and colours must match exactly, alpha included.
int CountPixels(const QImage& img, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

} // namespace

class TestFlatten : public QObject {
    Q_OBJECT

private slots:
    void canvasAndVisibleLayersAtCanvasSize();
    void movedLayerIsCutAtCanvasEdge();
    void outsideDestRectStaysZero_data();
    void outsideDestRectStaysZero();
    void blendedLayerMixes();
    void hiddenLayerGuardRestoresVisibility();
    void emptyCanvasGivesClearedBitmap();
    void rowsInBandsMatchFlatten_data();
    void rowsInBandsMatchFlatten();
    void pageEncodingMatchesFlattenThenEncode();
    void abandonedRowsStopCleanly();
    void pendingRowsAreMadeBeforeTheyAreRead_data();
    void pendingRowsAreMadeBeforeTheyAreRead();
    void emptyPageIsNotSaved();
    void largePageSavedAndDecodedBack_data();
    void largePageSavedAndDecodedBack();
};

void TestFlatten::canvasAndVisibleLayersAtCanvasSize()
{
    Composition c;
    c.SetCanvas(Filled(200, 100, kCanvasColour));
    // Locations are left, top, right and bottom with the far edges excluded: 50 - 10 by 30 - 10 is
    // 40 x 20, so this layer is drawn unscaled.
    AddLayer(c, Filled(40, 20, kRed), {10, 10, 50, 30});
    TBitmapLayer* stamp = AddLayer(c, Filled(30, 10, 0xFF0000FF), {150, 80, 180, 90});
    stamp->SetVisible(false); // the user's eye icon

    const QImage flat = FlattenComposition(c, c.CanvasSize(), QRect(QPoint(0, 0), c.CanvasSize()));
    QCOMPARE(flat.format(), kBitmapFormat);
    QCOMPARE(flat.size(), QSize(200, 100));
    QCOMPARE(CountPixels(flat, QRect(10, 10, 40, 20), kRed), 40 * 20);
    QCOMPARE(CountPixels(flat, flat.rect(), kRed), 40 * 20);
    QCOMPARE(CountPixels(flat, flat.rect(), kCanvasColour), 200 * 100 - 40 * 20); // no stamp anywhere
}

void TestFlatten::movedLayerIsCutAtCanvasEdge()
{
    Composition c;
    c.SetCanvas(Filled(200, 100, kCanvasColour));
    // Dragged so that half of it lies beyond the bottom-right corner.
    AddLayer(c, Filled(40, 20, kRed), {180, 90, 220, 110});
    const QImage flat = FlattenComposition(c, c.CanvasSize(), QRect(0, 0, 200, 100));
    QCOMPARE(flat.size(), QSize(200, 100));
    // 200 - 180 columns by 100 - 90 rows remain: 20 x 10 = 200 of the layer's 800 pixels.
    QCOMPARE(CountPixels(flat, flat.rect(), kRed), 20 * 10);
    QCOMPARE(CountPixels(flat, QRect(180, 90, 20, 10), kRed), 20 * 10);
}

void TestFlatten::outsideDestRectStaysZero_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("dest");
    // Right on a 120 x 60 screen: the 100 x 100 page scaled to 60 x 60 against
    // the right edge, a 60-pixel strip on the left.
    QTest::newRow("Right, strip on the left") << QSize(120, 60) << QRect(60, 0, 60, 60);
    // Right with a page wider than the screen: the left part is lost.
    QTest::newRow("Right, negative left") << QSize(50, 60) << QRect(-10, 0, 60, 60);
    QTest::newRow("Auto, shrunk") << QSize(64, 64) << QRect(0, 0, 64, 64);
    QTest::newRow("inside a larger bitmap") << QSize(150, 130) << QRect(20, 10, 100, 100);
}

void TestFlatten::outsideDestRectStaysZero()
{
    QFETCH(QSize, size);
    QFETCH(QRect, dest);
    Composition c;
    c.SetCanvas(Filled(100, 100, kCanvasColour));
    c.SetCanvasFilter(StretchFilter::Linear);
    // A layer sticking out on every side of the canvas, blended and opaque.
    AddLayer(c, Filled(160, 40, kRed), {-30, 30, 130, 70});
    // Each layer runs 30 past the canvas on two opposite sides. In the case inside a larger
    // bitmap, the red bar's left end maps to 20 - 30 = -10, and it has to be cut at dest's left
    // edge, 20.
    AddLayer(c, Filled(40, 160, 0x800000FF), {30, -30, 70, 130}, DrawMode::Blend);

    const QImage flat = FlattenComposition(c, size, dest);
    QCOMPARE(flat.size(), size);
    // dest may reach beyond the bitmap: (-10, 0, 60, 60) on 50 x 60 leaves (0, 0, 50, 60), so
    // there every pixel has to be opaque.
    const QRect inside = dest & flat.rect();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = flat.pixel(x, y);
            if (inside.contains(x, y)) {
                if (qAlpha(p) != 255)
                    QFAIL(qPrintable(QString("pixel %1,%2 inside is not opaque: %3").arg(x).arg(y).arg(p, 8, 16)));
            } else if (p != 0) {
                QFAIL(qPrintable(QString("pixel %1,%2 outside is %3, not 0").arg(x).arg(y).arg(p, 8, 16)));
            }
        }
    // The canvas and the red bar both reach the mapped rectangle.
    QVERIFY(CountPixels(flat, inside, kRed) > 0);
}

void TestFlatten::blendedLayerMixes()
{
    Composition c;
    c.SetCanvas(Filled(20, 20, 0xFF000000));
    TBitmapLayer* layer = AddLayer(c, Filled(20, 20, 0xFFFFFFFF), {0, 0, 20, 20}, DrawMode::Blend);
    layer->SetMasterAlpha(128);
    const QImage flat = FlattenComposition(c, QSize(20, 20), QRect(0, 0, 20, 20));
    // White at 128/255 over black.
    QVERIFY2(Near(flat.pixel(10, 10), qRgb(128, 128, 128), 2), qPrintable(QString::number(flat.pixel(10, 10), 16)));
}

void TestFlatten::hiddenLayerGuardRestoresVisibility()
{
    Composition c;
    c.SetCanvas(Filled(50, 50, kCanvasColour));
    auto* band = c.Add(std::make_unique<MarkerLayer>());
    band->SetScaled(true);
    band->SetLocation({5, 5, 45, 45});
    const QRgb magenta = qRgb(255, 0, 255);
    // Seen without the guard first; otherwise the check below would also pass for a marker that
    // never paints.
    QVERIFY(CountPixels(FlattenComposition(c, QSize(50, 50), QRect(0, 0, 50, 50)), QRect(0, 0, 50, 50), magenta) > 0);
    {
        const HiddenLayer hidden(band);
        QVERIFY(!band->Visible());
        const QImage flat = FlattenComposition(c, QSize(50, 50), QRect(0, 0, 50, 50));
        QCOMPARE(CountPixels(flat, flat.rect(), kCanvasColour), 50 * 50);
    }
    QVERIFY(band->Visible());
    // A layer hidden beforehand has to stay hidden after the guard: it puts back the earlier state
    // and does not simply show the layer.
    band->SetVisible(false);
    {
        const HiddenLayer hidden(band);
    }
    QVERIFY(!band->Visible());
    // A null pointer must be accepted, both on entry and when the guard goes.
    const HiddenLayer none(nullptr);
}

void TestFlatten::emptyCanvasGivesClearedBitmap()
{
    const Composition c;
    const QImage flat = FlattenComposition(c, QSize(8, 6), QRect(0, 0, 8, 6));
    QCOMPARE(flat.size(), QSize(8, 6));
    QCOMPARE(flat.format(), kBitmapFormat);
    QCOMPARE(CountPixels(flat, flat.rect(), 0), 48);
}

namespace {

// A page with a layer on every band boundary, a blended one stretched with
// smoothing, and one that sticks out of the canvas.
void BuildBandedPage(Composition& c, QSize canvas)
{
    QImage noise(canvas.width() / 3, canvas.height() / 3, kBitmapFormat);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 random colour bits, so the top byte is exactly 0x60 and the
            // noise is translucent throughout.
            noise.setPixel(x, y, (seed >> 8) | 0x60000000u);
        }
    c.SetCanvas(Filled(canvas.width(), canvas.height(), kCanvasColour));
    c.SetCanvasFilter(StretchFilter::Linear);
    AddLayer(c, Filled(50, 600, kRed), {10, 200, 60, 800});
    // For a 300 x 700 canvas the 100 x 233 noise is stretched to 260 x 500, so bands have to
    // sample it at the same positions as a whole-page draw to agree.
    TBitmapLayer* blended
        = AddLayer(c, noise, {20, 100, float(canvas.width() - 20), float(canvas.height() - 100)}, DrawMode::Blend);
    blended->SetFilter(StretchFilter::Linear);
    blended->SetMasterAlpha(180);
    AddLayer(c, Filled(100, 100, 0xFF00FF00), {float(canvas.width() - 50), -40, float(canvas.width() + 50), 60});
}

} // namespace

void TestFlatten::rowsInBandsMatchFlatten_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("dest");
    QTest::newRow("canvas size, last band short") << QSize(300, 700) << QRect(0, 0, 300, 700);
    QTest::newRow("exactly two bands") << QSize(300, 2 * FlattenedRows::kBandHeight)
                                       << QRect(0, 0, 300, 2 * FlattenedRows::kBandHeight);
    // The left 50 pixels of dest fall outside the bitmap: -50 + 450 = 400, its full width.
    QTest::newRow("Right geometry, many bands") << QSize(400, 1300) << QRect(-50, 0, 450, 1300);
    QTest::newRow("Auto geometry, shrunk") << QSize(150, 350) << QRect(0, 0, 150, 350);
    QTest::newRow("one row") << QSize(300, 1) << QRect(0, 0, 300, 1);
    // dest ends at row 2 * kBandHeight + 30, so with bands of 30 rows or more the last five rows
    // form a band that dest does not reach; they have to be zero though the memory was used
    // before.
    QTest::newRow("margins all round, last band outside")
        << QSize(300, 3 * FlattenedRows::kBandHeight + 5) << QRect(20, 30, 250, 2 * FlattenedRows::kBandHeight);
}

void TestFlatten::rowsInBandsMatchFlatten()
{
    QFETCH(QSize, size);
    QFETCH(QRect, dest);
    Composition c;
    BuildBandedPage(c, QSize(300, 700));
    const QImage whole = FlattenComposition(c, size, dest);
    {
        // Leaves the band memory of this size dirty for the rows below.
        FlattenedRows covered(c, size, QRect(QPoint(0, 0), size));
        for (int y = 0; y < size.height(); ++y)
            QVERIFY(covered.Row(y));
    }
    FlattenedRows rows(c, size, dest);
    QCOMPARE(rows.Size(), size);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* row = rows.Row(y);
        QVERIFY(row);
        // Compares the pixels alone, four bytes each; padding at the end of a scan line has no
        // defined content.
        if (std::memcmp(row, whole.constScanLine(y), size_t(size.width()) * 4) != 0)
            QFAIL(qPrintable(QString("row %1 differs from the flattened bitmap").arg(y)));
    }
    // Null past the last row marks the end; Failure has to stay empty, so the end is not reported
    // as an error.
    QVERIFY(!rows.Row(size.height()));
    QVERIFY(!rows.Failure());
}

// Canvas rows still being made are made before the encoder or the flattening
// of a band over them reads them, and a page so made encodes to the bytes of
// the same page made beforehand; a failure to make them stops the encoding.
void TestFlatten::pendingRowsAreMadeBeforeTheyAreRead_data()
{
    QTest::addColumn<int>("failAt");
    QTest::newRow("all made") << 1000;
    QTest::newRow("fails in the middle") << 300;
}

void TestFlatten::pendingRowsAreMadeBeforeTheyAreRead()
{
    QFETCH(int, failAt);
    const QSize size(160, 700);
    QImage made(size, kBitmapFormat);
    // Neighbouring rows differ in colour, so a row used out of place alters the result; row 100,
    // for instance, is (100, 700 % 256 = 188, 90).
    for (int y = 0; y < size.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(made.scanLine(y)), size.width(), qRgb(y % 256, y * 7 % 256, 90));
    // Layers over the rows being made (drawn bands) and over none of them.
    const auto compose = [](Composition& c, QImage canvas) {
        c.SetOpaqueCanvas(std::move(canvas));
        AddLayer(c, Filled(40, 90, kRed), {10, 250, 50, 340}, DrawMode::Blend);
        AddLayer(c, Filled(30, 30, 0xFF00FF00), {100, 650, 130, 680});
    };
    Composition whole;
    compose(whole, made);
    QByteArray expected;
    QBuffer expectedOut(&expected);
    expectedOut.open(QIODevice::WriteOnly);
    EncodePageJpeg(whole, 100, expectedOut);

    // The same canvas with every row from 64 on still to be made.
    QImage pending = made.copy();
    // Cyan stands in the rows not made yet, so reading one too early would show in the encoded
    // bytes.
    for (int y = 64; y < size.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(pending.scanLine(y)), size.width(), 0xFF00FFFFu);
    Composition streamed;
    compose(streamed, std::move(pending));
    // Writes into the canvas's memory, as a photo decoding into it does.
    struct Rows : PendingCanvasRows {
        const QImage& source;
        // Points into the streamed composition's own canvas. It is obtained with constBits, which
        // does not detach the image, so what Make writes is what the encoder reads.
        uchar* bits;
        qsizetype stride;
        int failAt;
        // Rows below this index are finished; it starts at 64 to match the part of pending that
        // was not overwritten.
        int made = 64;
        // Set when a request asks for fewer rows than are already made, so it records a step back
        // up the page.
        bool wentBack = false;
        Rows(const QImage& s, uchar* b, qsizetype st, int f)
            : source(s)
            , bits(b)
            , stride(st)
            , failAt(f)
        {
        }
        // Makes the rows up to but not including end. A request past failAt is refused before a
        // row is copied, so made cannot exceed failAt.
        bool Make(int end) override
        {
            wentBack = wentBack || end < made;
            if (end > failAt)
                return false;
            for (; made < end; ++made)
                std::memcpy(bits + made * stride, source.constScanLine(made), size_t(source.width()) * 4);
            return true;
        }
    } rows(made, const_cast<uchar*>(streamed.Canvas().constBits()), streamed.Canvas().bytesPerLine(), failAt);
    QByteArray written;
    QBuffer writtenOut(&written);
    writtenOut.open(QIODevice::WriteOnly);
    if (failAt < size.height()) {
        QVERIFY_THROWS_EXCEPTION(JpegError, EncodePageJpeg(streamed, 100, writtenOut, &rows));
        QVERIFY(rows.made <= failAt);
        return;
    }
    EncodePageJpeg(streamed, 100, writtenOut, &rows);
    QCOMPARE(rows.made, size.height());
    QVERIFY(!rows.wentBack);
    QCOMPARE(written, expected);
}

void TestFlatten::pageEncodingMatchesFlattenThenEncode()
{
    Composition c;
    BuildBandedPage(c, QSize(640, 900));
    for (int quality : {100, 50}) {
        QByteArray banded;
        QBuffer buffer(&banded);
        buffer.open(QIODevice::WriteOnly);
        EncodePageJpeg(c, quality, buffer);
        // Equal bytes demand the same pixels and the same encoder settings, which a comparison of
        // decoded pictures would not show.
        QCOMPARE(
            banded, EncodeJpeg(FlattenComposition(c, c.CanvasSize(), QRect(QPoint(0, 0), c.CanvasSize())), quality));
    }
}

void TestFlatten::abandonedRowsStopCleanly()
{
    Composition c;
    BuildBandedPage(c, QSize(300, 2000));
    // -1 drops the object before a row is read, 0 after the first row, and the last value four
    // rows into the third band.
    for (int stopAt : {-1, 0, FlattenedRows::kBandHeight * 2 + 3}) {
        FlattenedRows rows(c, c.CanvasSize(), QRect(QPoint(0, 0), c.CanvasSize()));
        for (int y = 0; y <= stopAt; ++y)
            QVERIFY(rows.Row(y));
    } // the helper thread is stopped and joined here, wherever it was
}

void TestFlatten::emptyPageIsNotSaved()
{
    QTemporaryDir dir;
    const Composition c;
    const SaveResult result = SavePageJpeg(c, 90, dir.filePath("x.jpg"));
    QVERIFY(!result.ok());
    QVERIFY(!QFile::exists(dir.filePath("x.jpg")));
}

void TestFlatten::largePageSavedAndDecodedBack_data()
{
    QTest::addColumn<int>("quality");
    QTest::newRow("gauge default 100") << 100;
    QTest::newRow("gauge left end 50") << 50;
}

void TestFlatten::largePageSavedAndDecodedBack()
{
    QFETCH(int, quality);
    // A single-photo page of 3200 x 2200: photo inside a 100-pixel border,
    // a blended stamp in the bottom border.
    Composition c;
    c.SetCanvas(Filled(3200, 2200, 0xFFFFFFFF));
    QImage photo(3000, 2000, kBitmapFormat);
    for (int y = 0; y < photo.height(); ++y) {
        // x * 255 / 2999 runs from 0 to 255 across the photo and y likewise down it; so smooth a
        // picture loses little in encoding.
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x * 255 / 2999, y * 255 / 1999, 90);
    }
    AddLayer(c, photo, {100, 100, 3100, 2100});
    // Rows 2120 to 2180 lie between the photo's end at 2100 and the page's end at 2200, so the
    // stamp blends with white alone.
    AddLayer(c, Filled(600, 60, 0xC0FF8000), {2400, 2120, 3000, 2180}, DrawMode::Blend);

    QTemporaryDir dir;
    const QString path = dir.filePath("page.jpg");
    const QImage flat = FlattenComposition(c, c.CanvasSize(), QRect(QPoint(0, 0), c.CanvasSize()));
    const SaveResult saved = SavePageJpeg(c, quality, path);
    QVERIFY2(saved.ok(), qPrintable(saved.error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    JpegProbe probe;
    QVERIFY(ReadJpegHeader(file.readAll(), &probe));
    QCOMPARE(probe.width, 3200);
    QCOMPARE(probe.height, 2200);
    QVERIFY(!probe.progressive);
    // The tables in the file show that the quality reached the encoder, which the pixel checks
    // below are too coarse to prove.
    QCOMPARE(probe.luminance, IjgScaledTable(kAnnexKLuminance, quality));
    QCOMPARE(probe.chrominance, IjgScaledTable(kAnnexKChrominance, quality));

    const QImage back(path);
    QCOMPARE(back.size(), QSize(3200, 2200));
    const int tolerance = quality == 100 ? 3 : 12;
    QVERIFY(Near(back.pixel(50, 50), 0xFFFFFFFF, tolerance)); // border
    QVERIFY(Near(back.pixel(1600, 1100), flat.pixel(1600, 1100), tolerance)); // photo
    QVERIFY(Near(back.pixel(2700, 2150), flat.pixel(2700, 2150), tolerance)); // stamp
}

QTEST_GUILESS_MAIN(TestFlatten)
#include "tst_flatten.moc"
