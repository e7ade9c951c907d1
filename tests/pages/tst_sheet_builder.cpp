#include "pages/sheet_builder.h"

#include "compose/page.h"
#include "jpeg/jpeg_decoder.h"

#include "../jpeg/jpeg_fixtures.h"
#include "orientation_fixtures.h"
#include "sheet_fixtures.h"

#include <QTest>

#include <latch>

Q_DECLARE_METATYPE(SheetShape)

namespace {

// What a build reports as it goes.
struct Recorder : BuildProgress {
    QList<int> placed; // file indexes, in the order placed
    std::latch* decoded = nullptr;
    void PhotoPlaced(int fileIndex) override { placed << fileIndex; }
    void WorkReady() override
    {
        if (decoded)
            decoded->count_down();
    }
};

SheetResult Build(Page& page, Recorder& progress, SheetShape shape, const QStringList& files, int selected, int threads)
{
    SheetRequest request;
    request.shape = shape;
    request.files = files;
    request.selected = selected;
    request.decodeThreads = threads;
    return BuildSheet(request, page, &progress);
}

TBitmapLayer* LayerAt(const Page& page, int index)
{
    return dynamic_cast<TBitmapLayer*>(page.composition.At(index));
}

QRectF LocationOf(const TBitmapLayer* layer)
{
    const FloatRect r = layer->Location();
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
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
            // Photos of other sizes are fitted inside the first photo's cell,
            // centred: 201 x 50 becomes 150 x 37 (50 * 150 / 201 = 37.3),
            // 50 x 151 becomes 33 x 100 (50 * 100 / 151 = 33.1).
            QTest::newRow("2x2 of mixed sizes" + t)
                << threads << SheetShape::Grid(2) << QList<QSize> {{300, 200}, {401, 100}, {100, 301}, {300, 200}} << 0
                << QSize(2 * 150 + 3 * 5, 2 * 100 + 3 * 5)
                << QList<QRectF> {{5, 5, 150, 100}, {160, 36, 150, 37}, {63, 110, 33, 100}, {160, 110, 150, 100}} << 3;
            // 100 x 150 in a 150 x 100 cell: 67 x 100, left + 41.
            QTest::newRow("2x2 landscape first" + t)
                << threads << SheetShape::Grid(2) << QList<QSize> {{300, 200}, {200, 300}, {300, 200}, {200, 300}} << 0
                << QSize(2 * 150 + 3 * 5, 2 * 100 + 3 * 5)
                << QList<QRectF> {{5, 5, 150, 100}, {201, 5, 67, 100}, {5, 110, 150, 100}, {201, 110, 67, 100}} << 3;
            // Border 100 / 30 = 3; 150 x 100 in a 100 x 150 cell: 100 x 67, top + 41.
            QTest::newRow("2x2 portrait first" + t)
                << threads << SheetShape::Grid(2) << QList<QSize> {{200, 300}, {300, 200}, {200, 300}, {300, 200}} << 0
                << QSize(2 * 100 + 3 * 3, 2 * 150 + 3 * 3)
                << QList<QRectF> {{3, 3, 100, 150}, {106, 44, 100, 67}, {3, 156, 100, 150}, {106, 197, 100, 67}} << 3;
            // The second photo starts one border below the first (2b + h =
            // 220) and is fitted across: 250 x 260 becomes 192 x 200.
            QTest::newRow("two-up of two heights" + t)
                << threads << SheetShape::TwoUp() << QList<QSize> {{600, 400}, {500, 520}} << 0 << QSize(320, 430)
                << QList<QRectF> {{10, 10, 300, 200}, {64, 220, 192, 200}} << 1;
            QTest::newRow("two-up landscape first" + t)
                << threads << SheetShape::TwoUp() << QList<QSize> {{600, 400}, {400, 600}} << 0 << QSize(320, 430)
                << QList<QRectF> {{10, 10, 300, 200}, {93, 220, 133, 200}} << 1;
            // Border 200 / 30 = 6; 300 x 200 becomes 200 x 133 at the cell's top.
            QTest::newRow("two-up portrait first" + t)
                << threads << SheetShape::TwoUp() << QList<QSize> {{400, 600}, {600, 400}} << 0 << QSize(212, 618)
                << QList<QRectF> {{6, 6, 200, 300}, {6, 312, 200, 133}} << 1;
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
        Page page;
        Recorder progress;
        const SheetResult result = Build(page, progress, shape, files, selected, threads);

        QVERIFY(result.Ok());
        QCOMPARE(page.composition.CanvasSize(), canvas);
        QCOMPARE(page.composition.Count(), int(locations.size()));
        QCOMPARE(progress.placed.size(), locations.size());
        const int start = std::max(selected, 0);
        const int n = SheetScaleDenominator(shape);
        const QRectF canvasRect(QPointF(0, 0), QSizeF(canvas));
        for (int i = 0; i < locations.size(); ++i) {
            const TBitmapLayer* layer = LayerAt(page, i);
            QCOMPARE(progress.placed[i], start + i);
            QCOMPARE(LocationOf(layer), locations[i]);
            QVERIFY(canvasRect.contains(locations[i]));
            for (int j = 0; j < i; ++j)
                QVERIFY(!locations[j].intersects(locations[i]));
            // The bitmap is the scaled decode itself, never the full photo.
            const QSize stored = sizes[start + i];
            QCOMPARE(
                layer->Bitmap().size(), QSize(ScaledDimension(stored.width(), n), ScaledDimension(stored.height(), n)));
            QCOMPARE(layer->Bitmap().format(), QImage::Format_ARGB32);
        }
        QCOMPARE(result.selection, selection);
        QCOMPARE(result.photosPlaced, int(locations.size()));
        QVERIFY(!result.failure);
        QVERIFY(result.message.isEmpty());
    }

    // A portrait shot stored on its side among landscape photos: turned
    // upright after the 1/2 decode (96 x 64 stored, 48 x 32 decoded, 32 x 48
    // upright), then fitted into the landscape cell: 21 x 32 (32 * 32 / 48 =
    // 21.3), centred in cell 1 at 50 + (48 - 21) / 2.
    void turnedPortraitIsFitted()
    {
        QTemporaryDir dir;
        const QImage landscape = UprightQuadrants({96, 64});
        const QImage portrait = UprightQuadrants({64, 96});
        const QStringList files {dir.filePath("a.jpg"), dir.filePath("b.jpg")};
        QVERIFY(WriteOrientedPhoto(files[0], landscape, 0));
        QVERIFY(WriteOrientedPhoto(files[1], portrait, 6));
        Page page;
        Recorder progress;
        QVERIFY(Build(page, progress, SheetShape::Grid(2), files, 0, 0).Ok());
        QCOMPARE(page.composition.CanvasSize(), QSize(2 * 48 + 3, 2 * 32 + 3));
        QCOMPARE(LocationOf(LayerAt(page, 1)), QRectF(63, 1, 21, 32));
        const QImage expected = JpegDecoder(JpegScale::Half).DecodeData(OrientedPhotoJpeg(portrait, 0));
        QVERIFY(MeanDifference(LayerAt(page, 1)->Bitmap(), expected) < kJpegTolerance);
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
        Page page;
        Recorder progress;
        const SheetResult result = Build(page, progress, shape, files, selected, threads);

        QCOMPARE(!page.composition.CanvasEmpty(), canvas);
        QCOMPARE(page.composition.Count(), placed);
        QCOMPARE(progress.placed.size(), placed);
        QCOMPARE(result.photosPlaced, placed);
        // A sheet with photos stands; only a first photo that fails fails it.
        QCOMPARE(result.status, placed > 0 ? PageBuildStatus::Built : PageBuildStatus::PhotoFailed);
        QCOMPARE(result.message, "Not JPG Format !\r\r" + files[badFile]);
        QVERIFY(result.failure);
        QCOMPARE(result.failure->fileIndex, badFile);
        QCOMPARE(result.failure->path, files[badFile]);
        QVERIFY(!result.failure->reason.isEmpty());
        QCOMPARE(result.error, result.failure->reason);
        QCOMPARE(result.selection, badFile);
    }

    // A sheet whose canvas, by its first photo's header, would not fit in a
    // JPEG file is refused before anything is decoded: the files hold no
    // scan data, and the message is the size's. At the sheet's scale the
    // first photo of 65500 x 100 is 32750 x 50 (1/2) or 8188 x 13 (1/8),
    // border 100; upright 100 x 65500 it is 50 x 32750 at 1/2, border 1.
    void tooLargeForJpeg_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<SheetShape>("shape");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QString>("canvas");
        for (int threads : {0, 3}) {
            const QByteArray t = threads == 0 ? " / one by one" : " / 3 threads";
            QTest::newRow("2x2" + t) << threads << SheetShape::Grid(2) << 1 << QSize(65500, 100) << "65800 x 400";
            QTest::newRow("8x8" + t) << threads << SheetShape::Grid(8) << 1 << QSize(65500, 100) << "66404 x 1004";
            QTest::newRow("two-up" + t) << threads << SheetShape::TwoUp() << 1 << QSize(100, 65500) << "52 x 65503";
            // Stored wide, it would fit (32950 x 400); upright it is tall.
            QTest::newRow("two-up turned upright" + t)
                << threads << SheetShape::TwoUp() << 6 << QSize(65500, 100) << "52 x 65503";
        }
    }
    void tooLargeForJpeg()
    {
        QFETCH(int, threads);
        QFETCH(SheetShape, shape);
        QFETCH(int, orientation);
        QFETCH(QSize, stored);
        QFETCH(QString, canvas);

        QTemporaryDir dir;
        QStringList files = WriteFixtureFolder(dir, Repeat({64, 48}, 3));
        const QByteArray huge = WithClaimedSize(
            OrientedPhotoJpeg(MakeFixturePhoto({16, 16}, 0), orientation), stored.width(), stored.height());
        QFile file(files[1]);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(huge) == huge.size());
        file.close();
        Page page;
        Recorder progress;
        const SheetResult result = Build(page, progress, shape, files, 1, threads);

        const QString refusal = "With its border the sheet would be " + canvas
            + " pixels; a JPEG file holds at most 65500 pixels a side.";
        QCOMPARE(result.status, PageBuildStatus::PhotoFailed);
        QCOMPARE(result.error, refusal);
        QCOMPARE(result.message, "Not JPG Format !\r\r" + files[1] + "\r\r" + refusal);
        QVERIFY(result.failure);
        QCOMPARE(result.failure->fileIndex, 1);
        QVERIFY(result.failure->tooLarge);
        QCOMPARE(result.selection, 1);
        QVERIFY(!result.border);
        QVERIFY(page.composition.CanvasEmpty());
        QCOMPARE(page.composition.Count(), 0);
    }

    // Photos cut short are placed from what they hold and named in the
    // result, in cell order; the file after a full grid is only a probe and
    // is not named, as it is not on the sheet.
    void truncatedPhotosAreNamed_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one by one") << 0;
        QTest::newRow("3 threads") << 3;
    }
    void truncatedPhotosAreNamed()
    {
        QFETCH(int, threads);
        QTemporaryDir dir;
        const QStringList files = WriteFixtureFolder(dir, Repeat({320, 240}, 6));
        for (int cut : {0, 2, 4}) {
            QFile file(files[cut]);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        }
        Page page;
        Recorder progress;
        const SheetResult result = Build(page, progress, SheetShape::Grid(2), files, 0, threads);
        QCOMPARE(result.status, PageBuildStatus::Built);
        QCOMPARE(result.photosPlaced, 4);
        QCOMPARE(result.truncatedFiles, (QStringList {files[0], files[2]}));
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
        Page onePage;
        Recorder oneProgress;
        const SheetResult one = Build(onePage, oneProgress, SheetShape::Grid(8), files, 2, 0);
        for (int threads : {1, 2, 8, 64}) {
            Page page;
            Recorder progress;
            const SheetResult many = Build(page, progress, SheetShape::Grid(8), files, 2, threads);
            QCOMPARE(page.composition.CanvasSize(), onePage.composition.CanvasSize());
            QCOMPARE(many.border, one.border);
            QCOMPARE(page.composition.Count(), onePage.composition.Count());
            QCOMPARE(progress.placed, oneProgress.placed);
            for (int i = 0; i < page.composition.Count(); ++i) {
                QCOMPARE(LocationOf(LayerAt(page, i)), LocationOf(LayerAt(onePage, i)));
                QCOMPARE(LayerAt(page, i)->Bitmap(), LayerAt(onePage, i)->Bitmap());
            }
            QCOMPARE(many.selection, one.selection);
            QCOMPARE(many.failure->fileIndex, 23);
        }
    }

    // On a page: the canvas in the fill, one layer and row per photo, tag 0,
    // linked, drag-locked, linear, the last photo selected; a first photo
    // that fails clears the page but leaves the previous page's canvas alone.
    void page()
    {
        QTemporaryDir dir;
        QList<QSize> sizes = Repeat({160, 120}, 5);
        sizes[0] = QSize();
        const QStringList files = WriteFixtureFolder(dir, sizes);
        Page page;
        const QImage previous(7, 5, QImage::Format_ARGB32);
        page.composition.SetCanvas(previous);
        AttachLayer(page, std::make_unique<TBitmapLayer>(), true, false);

        SheetRequest request;
        request.shape = SheetShape::Grid(2);
        request.files = files;
        request.selected = 0;
        request.fill.mode = FillMode::Colour;
        request.fill.colour = 0xFF102030;
        const SheetResult failed = BuildSheet(request, page);
        QVERIFY(failed.failure);
        QVERIFY(!failed.border);
        QCOMPARE(page.composition.Count(), 0);
        QVERIFY(page.rows.empty());
        QCOMPARE(page.composition.CanvasSize(), previous.size());

        request.selected = 1;
        const SheetResult end = BuildSheet(request, page);
        QVERIFY(!end.failure);
        QCOMPARE(end.selection, 4);
        QCOMPARE(end.border.value_or(-1), 2);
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

    // The border follows the spin without "Auto".
    void spinBorder()
    {
        QTemporaryDir dir;
        const QStringList files = WriteFixtureFolder(dir, Repeat({160, 120}, 4));
        SheetRequest request;
        request.shape = SheetShape::Grid(2);
        request.files = files;
        request.autoBorder = false;
        request.borderSpin = 7;
        Page page;
        QCOMPARE(BuildSheet(request, page).border.value_or(-1), 7);
        // 80 x 60 photos at 7 pixels apart.
        QCOMPARE(page.composition.CanvasSize(), QSize(2 * 80 + 3 * 7, 2 * 60 + 3 * 7));
        QCOMPARE(LocationOf(LayerAt(page, 3)), QRectF(7 + 87, 7 + 67, 80, 60));
    }

    // Steps end in Finished, after which Step does nothing; a builder dropped
    // half way joins its workers cleanly.
    void stepping()
    {
        QTemporaryDir dir;
        const QStringList files = WriteFixtureFolder(dir, Repeat({64, 48}, 20));
        SheetRequest request;
        request.shape = SheetShape::Grid(4);
        request.files = files;
        request.decodeThreads = 4;
        {
            Page page;
            SheetBuilder halfWay(request, page);
            halfWay.Step();
            QVERIFY(!page.composition.CanvasEmpty());
            QCOMPARE(page.composition.Count(), 0);
            halfWay.Step();
            QCOMPARE(page.composition.Count(), 1);
            QVERIFY(!halfWay.Finished());
            QCOMPARE(halfWay.Result().photosPlaced, 1);
        }
        request.files = files.mid(0, 2);
        Page page;
        SheetBuilder builder(request, page);
        while (!builder.Finished())
            builder.Step();
        QCOMPARE(page.composition.Count(), 2);
        builder.Step();
        QCOMPARE(page.composition.Count(), 2);
        QCOMPARE(builder.Result().selection, 1);

        // Woken by every decode; once all are done no step waits.
        request.shape = SheetShape::Grid(2);
        request.files = files.mid(0, 5);
        std::latch decoded(5);
        Recorder progress;
        progress.decoded = &decoded;
        Page aheadPage;
        SheetBuilder ahead(request, aheadPage, &progress);
        decoded.wait();
        while (!ahead.Finished()) {
            QVERIFY(ahead.StepReady());
            ahead.Step();
        }
        QVERIFY(ahead.StepReady());

        request.decodeThreads = 0;
        Page oneByOnePage;
        SheetBuilder oneByOne(request, oneByOnePage);
        QVERIFY(!oneByOne.StepReady());

        request.files.clear();
        Page emptyPage;
        const SheetResult empty = BuildSheet(request, emptyPage);
        QVERIFY(empty.Ok());
        QVERIFY(emptyPage.composition.CanvasEmpty());
        QCOMPARE(empty.selection, -1);
        QVERIFY(!empty.failure);
    }
};

QTEST_GUILESS_MAIN(TestSheetBuilder)
#include "tst_sheet_builder.moc"
