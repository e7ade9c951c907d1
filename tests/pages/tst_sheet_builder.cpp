#include "pages/sheet_builder.h"

#include "compose/page.h"

#include "sheet_fixtures.h"

#include <QTest>

#include <latch>

Q_DECLARE_METATYPE(SheetShape)

namespace {

// The border rule of "Auto": a thirtieth of the width, held within 0..100.
int AutoBorder(int width)
{
    return std::min(width / 30, 100);
}

SheetResult Build(SheetShape shape, const QStringList& files, int selected, int threads)
{
    SheetRequest request;
    request.shape = shape;
    request.files = files;
    request.selected = selected;
    request.resolveBorder = AutoBorder;
    request.decodeThreads = threads;
    return BuildSheet(request);
}

QList<QSize> Repeat(QSize size, int count)
{
    return QList<QSize>(count, size);
}

} // namespace

// Expected geometry is worked by hand from the sheet rules (see the geometry
// test); here the photos are real JPEG files, decoded at the sheet's scale,
// and each case runs one by one on the calling thread and with decoding
// ahead on worker threads.
class TestSheetBuilder : public QObject {
    Q_OBJECT
private slots:
    void sheets_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<SheetShape>("shape");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QList<QRectF>>("locations");
        QTest::addColumn<int>("selection");

        for (int threads : {0, 4}) {
            const QByteArray t = threads == 0 ? " / one by one" : " / 4 threads";
            QTest::newRow("2x2 of 3000x2000" + t)
                << threads << SheetShape::Grid(2) << Repeat({3000, 2000}, 4) << 0 << QSize(3150, 2150)
                << QList<QRectF> {{50, 50, 1500, 1000}, {1600, 50, 1500, 1000}, {50, 1100, 1500, 1000},
                       {1600, 1100, 1500, 1000}}
                << 3;
            // 1001 x 667 decodes to 126 x 84 at 1/8 (both rounded up); the
            // border is 126 / 30 = 4; the last row holds cells 8 and 9.
            QList<QRectF> eighths;
            for (int cell = 0; cell < 10; ++cell)
                eighths << QRectF(4 + (cell % 8) * 130, 4 + (cell / 8) * 88, 126, 84);
            QTest::newRow("8x8 of ten 1001x667 photos" + t)
                << threads << SheetShape::Grid(8) << Repeat({1001, 667}, 10) << 0
                << QSize(8 * 126 + 9 * 4, 8 * 84 + 9 * 4) << eighths << 9;
            QTest::newRow("two-up of 3000x2000" + t)
                << threads << SheetShape::TwoUp() << Repeat({3000, 2000}, 3) << 0 << QSize(1600, 2150)
                << QList<QRectF> {{50, 50, 1500, 1000}, {50, 1100, 1500, 1000}} << 1;
            // Ten files, started on the eighth: three photos, then the end of
            // the list. 403 x 301 at 1/4 is 101 x 76, border 3.
            QTest::newRow("4x4 from the third-last" + t)
                << threads << SheetShape::Grid(4) << Repeat({403, 301}, 10) << 7
                << QSize(4 * 101 + 5 * 3, 4 * 76 + 5 * 3)
                << QList<QRectF> {{3, 3, 101, 76}, {107, 3, 101, 76}, {211, 3, 101, 76}} << 9;
            QTest::newRow("two-up from the last" + t)
                << threads << SheetShape::TwoUp() << Repeat({641, 480}, 4) << 3 << QSize(321 + 20, 2 * 240 + 30)
                << QList<QRectF> {{10, 10, 321, 240}} << 3;
            // A full grid with files after it ends on the file after the sheet.
            QTest::newRow("2x2 of eight, second press" + t)
                << threads << SheetShape::Grid(2) << Repeat({320, 200}, 8) << 4
                << QSize(2 * 160 + 3 * 5, 2 * 100 + 3 * 5)
                << QList<QRectF> {{5, 5, 160, 100}, {170, 5, 160, 100}, {5, 110, 160, 100}, {170, 110, 160, 100}} << 7;
            QTest::newRow("2x2 of eight, first press" + t)
                << threads << SheetShape::Grid(2) << Repeat({320, 200}, 8) << -1
                << QSize(2 * 160 + 3 * 5, 2 * 100 + 3 * 5)
                << QList<QRectF> {{5, 5, 160, 100}, {170, 5, 160, 100}, {5, 110, 160, 100}, {170, 110, 160, 100}} << 4;
            // Photos of other sizes keep their own size at the first photo's
            // pitch; the second of a two-up sits at 2b + its own height.
            QTest::newRow("2x2 of mixed sizes" + t)
                << threads << SheetShape::Grid(2) << QList<QSize> {{300, 200}, {401, 100}, {100, 301}, {300, 200}} << 0
                << QSize(2 * 150 + 3 * 5, 2 * 100 + 3 * 5)
                << QList<QRectF> {{5, 5, 150, 100}, {160, 5, 201, 50}, {5, 110, 50, 151}, {160, 110, 150, 100}} << 3;
            QTest::newRow("two-up of two heights" + t)
                << threads << SheetShape::TwoUp() << QList<QSize> {{600, 400}, {500, 520}} << 0 << QSize(320, 430)
                << QList<QRectF> {{10, 10, 300, 200}, {10, 280, 250, 260}} << 1;
        }
    }
    void sheets()
    {
        QFETCH(int, threads);
        QFETCH(SheetShape, shape);
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, selected);
        QFETCH(QSize, canvas);
        QFETCH(QList<QRectF>, locations);
        QFETCH(int, selection);

        QTemporaryDir dir;
        const QStringList files = WriteFixtureFolder(dir, sizes);
        const SheetResult result = Build(shape, files, selected, threads);

        QVERIFY(result.canvas);
        QCOMPARE(result.canvas->size, canvas);
        QCOMPARE(int(result.photos.size()), int(locations.size()));
        const int start = std::max(selected, 0);
        for (int i = 0; i < locations.size(); ++i) {
            const SheetPhoto& photo = result.photos[i];
            QCOMPARE(photo.cell, i);
            QCOMPARE(photo.fileIndex, start + i);
            QCOMPARE(photo.location, locations[i]);
            // The bitmap is the scaled decode itself, never the full photo.
            QCOMPARE(QSizeF(photo.image.size()), locations[i].size());
            QCOMPARE(photo.image.format(), QImage::Format_ARGB32);
        }
        QCOMPARE(result.end.selection, selection);
        QCOMPARE(result.end.photosPlaced, int(locations.size()));
        QVERIFY(!result.end.failure);
    }

    void failures_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<SheetShape>("shape");
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("badFile");
        QTest::addColumn<bool>("canvas");
        QTest::addColumn<int>("placed");
        for (int threads : {0, 3}) {
            const QByteArray t = threads == 0 ? " / one by one" : " / 3 threads";
            QTest::newRow("first file" + t) << threads << SheetShape::Grid(2) << 6 << 1 << 1 << false << 0;
            QTest::newRow("third of a 2x2" + t) << threads << SheetShape::Grid(2) << 6 << 0 << 2 << true << 2;
            QTest::newRow("second of a two-up" + t) << threads << SheetShape::TwoUp() << 3 << 0 << 1 << true << 1;
            // The file after a full grid: the sheet is complete, the failure
            // is still reported.
            QTest::newRow("after a full 2x2" + t) << threads << SheetShape::Grid(2) << 6 << 0 << 4 << true << 4;
            QTest::newRow("later in an 8x8" + t) << threads << SheetShape::Grid(8) << 40 << 0 << 37 << true << 37;
        }
    }
    void failures()
    {
        QFETCH(int, threads);
        QFETCH(SheetShape, shape);
        QFETCH(int, fileCount);
        QFETCH(int, selected);
        QFETCH(int, badFile);
        QFETCH(bool, canvas);
        QFETCH(int, placed);

        QList<QSize> sizes = Repeat({64, 48}, fileCount);
        sizes[badFile] = QSize();
        QTemporaryDir dir;
        const QStringList files = WriteFixtureFolder(dir, sizes);
        const SheetResult result = Build(shape, files, selected, threads);

        QCOMPARE(result.canvas.has_value(), canvas);
        QCOMPARE(int(result.photos.size()), placed);
        QCOMPARE(result.end.photosPlaced, placed);
        QVERIFY(result.end.failure);
        QCOMPARE(result.end.failure->fileIndex, badFile);
        QCOMPARE(result.end.failure->path, files[badFile]);
        QVERIFY(!result.end.failure->reason.isEmpty());
        QCOMPARE(result.end.selection, badFile);
    }

    // Decoding ahead hands out the same events as decoding one by one: the
    // same photos, pixel for pixel, in the same cells, and the same end.
    void decodeAheadMatchesOneByOne()
    {
        QList<QSize> sizes;
        for (int i = 0; i < 30; ++i)
            sizes << QSize(200 + 37 * (i % 5), 150 + 23 * (i % 3));
        sizes[23] = QSize();
        QTemporaryDir dir;
        const QStringList files = WriteFixtureFolder(dir, sizes);
        const SheetResult one = Build(SheetShape::Grid(8), files, 2, 0);
        for (int threads : {1, 2, 8, 64}) {
            const SheetResult many = Build(SheetShape::Grid(8), files, 2, threads);
            QCOMPARE(many.canvas->size, one.canvas->size);
            QCOMPARE(many.canvas->border, one.canvas->border);
            QCOMPARE(many.photos.size(), one.photos.size());
            for (size_t i = 0; i < one.photos.size(); ++i) {
                QCOMPARE(many.photos[i].fileIndex, one.photos[i].fileIndex);
                QCOMPARE(many.photos[i].location, one.photos[i].location);
                QCOMPARE(many.photos[i].image, one.photos[i].image);
            }
            QCOMPARE(many.end.selection, one.end.selection);
            QCOMPARE(many.end.failure->fileIndex, 23);
        }
    }

    // On a page: the canvas in the fill, one layer and row per photo, tag 0,
    // linked, drag-locked, linear, the last photo selected; a first photo
    // that fails leaves the previous page's canvas alone.
    void page()
    {
        QTemporaryDir dir;
        QList<QSize> sizes = Repeat({160, 120}, 5);
        sizes[0] = QSize();
        const QStringList files = WriteFixtureFolder(dir, sizes);
        Page page;
        const QImage previous(7, 5, QImage::Format_ARGB32);
        page.composition.SetCanvas(previous);
        BorderFill fill;
        fill.mode = FillMode::Colour;
        fill.colour = 0xFF102030;

        SheetRequest request;
        request.shape = SheetShape::Grid(2);
        request.files = files;
        request.selected = 0;
        request.resolveBorder = AutoBorder;
        const SheetEnd failed = BuildSheetPage(page, request, fill);
        QVERIFY(failed.failure);
        QCOMPARE(page.composition.Count(), 0);
        QCOMPARE(page.composition.CanvasSize(), previous.size());

        request.selected = 1;
        const SheetEnd end = BuildSheetPage(page, request, fill);
        QVERIFY(!end.failure);
        QCOMPARE(end.selection, 4);
        // 160 x 120 at 1/2 is 80 x 60, border 2: canvas 166 x 126.
        QCOMPARE(page.composition.CanvasSize(), QSize(166, 126));
        QCOMPARE(page.composition.Canvas().pixel(1, 1), 0xFF102030u);
        QCOMPARE(page.composition.Canvas().pixel(164, 124), 0xFF102030u);
        QCOMPARE(page.composition.Count(), 4);
        QCOMPARE(int(page.rows.size()), 4);
        for (int i = 0; i < 4; ++i) {
            auto* layer = dynamic_cast<TBitmapLayer*>(page.composition.At(i));
            QVERIFY(layer);
            QCOMPARE(layer->Tag(), 0);
            QVERIFY(layer->Scaled());
            QCOMPARE(layer->Filter(), StretchFilter::Linear);
            QCOMPARE(layer->Bitmap().size(), QSize(80, 60));
            QCOMPARE(layer->Location().left, float(2 + (i % 2) * 82));
            QCOMPARE(layer->Location().top, float(2 + (i / 2) * 62));
            QCOMPARE(layer->Location().right, layer->Location().left + 80);
            QVERIFY(page.rows[i]->linked);
            QVERIFY(page.rows[i]->draglock);
            QCOMPARE(page.rows[i]->number, i + 1);
        }
        QCOMPARE(page.selectedLayer, page.composition.At(3));
        QCOMPARE(page.selectedRow, page.rows[3].get());
    }

    // The end repeats; a builder dropped half way joins its workers cleanly.
    void stepping()
    {
        QTemporaryDir dir;
        const QStringList files = WriteFixtureFolder(dir, Repeat({64, 48}, 20));
        SheetRequest request;
        request.shape = SheetShape::Grid(4);
        request.files = files;
        request.resolveBorder = AutoBorder;
        request.decodeThreads = 4;
        {
            SheetBuilder halfWay(request);
            QVERIFY(std::holds_alternative<SheetCanvas>(halfWay.Step()));
            QVERIFY(std::holds_alternative<SheetPhoto>(halfWay.Step()));
            QVERIFY(!halfWay.Finished());
        }
        request.files = files.mid(0, 2);
        SheetBuilder builder(request);
        int photos = 0;
        while (!builder.Finished())
            photos += std::holds_alternative<SheetPhoto>(builder.Step()) ? 1 : 0;
        QCOMPARE(photos, 2);
        const SheetEvent again = builder.Step();
        QVERIFY(std::holds_alternative<SheetEnd>(again));
        QCOMPARE(std::get<SheetEnd>(again).selection, 1);

        // Woken by every decode; once all are done no step waits.
        request.shape = SheetShape::Grid(2);
        request.files = files.mid(0, 5);
        std::latch decoded(5);
        request.onDecoded = [&decoded] { decoded.count_down(); };
        SheetBuilder ahead(request);
        decoded.wait();
        while (!ahead.Finished()) {
            QVERIFY(ahead.StepReady());
            ahead.Step();
        }
        QVERIFY(ahead.StepReady());

        request.decodeThreads = 0;
        request.onDecoded = nullptr;
        SheetBuilder oneByOne(request);
        QVERIFY(!oneByOne.StepReady());

        request.files.clear();
        const SheetResult empty = BuildSheet(request);
        QVERIFY(!empty.canvas);
        QCOMPARE(empty.end.selection, -1);
        QVERIFY(!empty.end.failure);
    }
};

QTEST_GUILESS_MAIN(TestSheetBuilder)
#include "tst_sheet_builder.moc"
