// The sheet buttons of the "Run" tab driven as a user drives them: a folder
// of generated photos, a press on a button, the sheet building up from the
// event loop, then the page, the layers panel, the file list's selection and
// the messages as they stand.

#include "../jpeg/jpeg_fixtures.h"
#include "form_fixture.h"

#include "compose/page.h"
#include "raster/bitmap_layer.h"
#include "widgets/ImgView.h"
#include "widgets/image_control.h"

#include <QBuffer>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A photo whose number shows in its colour; the sizes are chosen so that the
// scaled decodes round up.
QColor PhotoColour(int number)
{
    return QColor::fromHsv((number * 41) % 360, 255, 230);
}

void WriteFolder(const QTemporaryDir& dir, const QList<QSize>& sizes, const QList<int>& bad = {})
{
    for (int i = 0; i < sizes.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (bad.contains(i))
            QVERIFY(WriteTestFile(path, "not a JPEG"));
        else
            QVERIFY(WriteTestJpeg(path, sizes[i], PhotoColour(i)));
    }
}

QString PathOf(const QTemporaryDir& dir, int i)
{
    return QDir::cleanPath(dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
}

// Which photo a layer shows, told by its colour (JPEG keeps it within a few
// levels; the hues of the fixture lie far apart).
int PhotoNumberOf(const TBitmapLayer* layer, int photoCount)
{
    const QColor c = layer->Bitmap().pixelColor(layer->Bitmap().width() / 2, layer->Bitmap().height() / 2);
    for (int i = 0; i < photoCount; ++i) {
        const QColor want = PhotoColour(i);
        if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 30)
            return i;
    }
    return -1;
}

struct SheetPress {
    QToolButton* button;
};

} // namespace

class TestSheets : public QObject {
    Q_OBJECT

    static Page& PageOf(TForm1& form) { return form.CurrentPage(); }

    static TBitmapLayer* LayerAt(TForm1& form, int i)
    {
        return dynamic_cast<TBitmapLayer*>(PageOf(form).composition.At(i));
    }

    // Presses a sheet button and waits for the sheet to finish.
    static void Press(TForm1& form, QToolButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.SheetBuilding(), 20000);
    }

    // The photo layers of the page, bottom to top (the band is not one).
    static QList<TBitmapLayer*> PhotoLayers(TForm1& form)
    {
        QList<TBitmapLayer*> out;
        for (int i = 0; i < PageOf(form).composition.Count(); ++i) {
            if (auto* layer = LayerAt(form, i))
                out << layer;
        }
        return out;
    }

    static QRectF RectOf(const TBitmapLayer* layer)
    {
        const FloatRect& r = layer->Location();
        return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
    }

private slots:
    void geometry_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QList<QRectF>>("locations");
        QTest::addColumn<int>("selectionAfter");

        const QSize photo(3000, 2000);
        QTest::newRow("2x2 of 3000x2000") << "SpeedButton1" << QList<QSize>(4, photo) << 0 << QSize(3150, 2150)
                                          << QList<QRectF> {{50, 50, 1500, 1000}, {1600, 50, 1500, 1000},
                                                 {50, 1100, 1500, 1000}, {1600, 1100, 1500, 1000}}
                                          << 3;
        // The canvas follows the first photo: 375 x 250, border 12.
        QTest::newRow("8x8 of 3000x2000") << "SpeedButton4" << QList<QSize>(1, photo) << 0 << QSize(3108, 2108)
                                          << QList<QRectF> {{12, 12, 375, 250}} << 0;
        // 1001 x 667 at 1/8: 126 x 84, rounded up; border 126 / 30 = 4.
        QTest::newRow("8x8 of 1001 wide")
            << "SpeedButton4" << QList<QSize>(2, QSize(1001, 667)) << 0 << QSize(8 * 126 + 9 * 4, 8 * 84 + 9 * 4)
            << QList<QRectF> {{4, 4, 126, 84}, {134, 4, 126, 84}} << 1;
        QTest::newRow("two-up of 3000x2000") << "SpeedButton8" << QList<QSize>(3, photo) << 0 << QSize(1600, 2150)
                                             << QList<QRectF> {{50, 50, 1500, 1000}, {50, 1100, 1500, 1000}} << 1;
        // Six files, started on the fourth (the third-last): 403 x 301 at 1/4
        // is 101 x 76, border 3.
        QTest::newRow("4x4 from the third-last")
            << "SpeedButton2" << QList<QSize>(6, QSize(403, 301)) << 3 << QSize(4 * 101 + 5 * 3, 4 * 76 + 5 * 3)
            << QList<QRectF> {{3, 3, 101, 76}, {107, 3, 101, 76}, {211, 3, 101, 76}} << 5;
        QTest::newRow("two-up from the last")
            << "SpeedButton8" << QList<QSize>(3, QSize(641, 480)) << 2 << QSize(321 + 20, 2 * 240 + 30)
            << QList<QRectF> {{10, 10, 321, 240}} << 2;
    }
    void geometry()
    {
        QFETCH(QString, button);
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, selected);
        QFETCH(QSize, canvas);
        QFETCH(QList<QRectF>, locations);
        QFETCH(int, selectionAfter);

        QTemporaryDir dir;
        WriteFolder(dir, sizes);
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        form.FileListBox1->setCurrentRow(selected);
        Press(form, f.Control<QToolButton>(button.toLatin1()));

        QCOMPARE(PageOf(form).composition.CanvasSize(), canvas);
        // The border shows the pattern, tiled from the top-left corner.
        const QImage& pattern = form.Image327->Bitmap();
        QVERIFY(!pattern.isNull());
        QCOMPARE(PageOf(form).composition.Canvas().pixel(1, 1), pattern.pixel(1, 1));
        const QList<TBitmapLayer*> layers = PhotoLayers(form);
        QCOMPARE(layers.size(), locations.size());
        for (int i = 0; i < layers.size(); ++i) {
            QCOMPARE(RectOf(layers[i]), locations[i]);
            QCOMPARE(QSizeF(layers[i]->Bitmap().size()), locations[i].size());
            QCOMPARE(layers[i]->Tag(), 0);
            QCOMPARE(layers[i]->Filter(), StretchFilter::Linear);
            QCOMPARE(PhotoNumberOf(layers[i], sizes.size()), selected + i);
        }
        const Page& page = PageOf(form);
        QCOMPARE(int(page.rows.size()), locations.size());
        for (const auto& row : page.rows) {
            QVERIFY(row->linked);
            QVERIFY(row->draglock);
        }
        QCOMPARE(page.selectedLayer, layers.last());
        QVERIFY(page.band);
        QCOMPARE(form.FileListBox1->currentRow(), selectionAfter);
        QVERIFY(!form.findChild<QMessageBox*>("errorBox"));
        QVERIFY(!form.findChild<QProgressBar*>("sheetProgress"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Two presses of 2 x 2 in a folder of eight photos: 1-4, then 5-8.
    void nextSheet()
    {
        QTemporaryDir dir;
        WriteFolder(dir, QList<QSize>(8, QSize(162, 122)));
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        for (int sheet = 0; sheet < 2; ++sheet) {
            Press(form, form.SpeedButton1);
            const QList<TBitmapLayer*> layers = PhotoLayers(form);
            QCOMPARE(layers.size(), 4);
            for (int i = 0; i < 4; ++i)
                QCOMPARE(PhotoNumberOf(layers[i], 8), 4 * sheet + i);
            QCOMPARE(int(PageOf(form).rows.size()), 4);
            QCOMPARE(PageOf(form).rows.front()->number, 1);
        }
        QCOMPARE(form.FileListBox1->currentRow(), 7);
        QVERIFY(!form.findChild<QMessageBox*>("errorBox"));
    }

    // A photo cut short is placed from what it holds, and the note in the
    // view's corner names it, with no box to close; the next sheet of whole
    // photos takes the note away.
    void truncatedPhotoIsNoted()
    {
        QTemporaryDir dir;
        WriteFolder(dir, QList<QSize>(8, QSize(162, 122)));
        // Stripes, so that half the file is well inside the scan.
        QImage striped(162, 122, QImage::Format_RGB32);
        for (int x = 0; x < striped.width(); ++x) {
            for (int y = 0; y < striped.height(); ++y)
                striped.setPixel(x, y, (x / 3 + y / 5) % 2 ? 0xFF2060A0u : 0xFFE0C040u);
        }
        QByteArray whole;
        QBuffer buffer(&whole);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && striped.save(&buffer, "JPG", 95));
        const QString cut = PathOf(dir, 1);
        QVERIFY(WriteTestFile(cut, whole.left(whole.size() / 2)));
        FormFixture f(dir.path(), true);
        TForm1& form = *f.form;
        const auto* note = form.findChild<QLabel*>(QStringLiteral("pageNote"));
        QVERIFY(note);
        Press(form, form.SpeedButton1);
        QCOMPARE(PhotoLayers(form).size(), 4);
        QVERIFY(!form.findChild<QMessageBox*>("errorBox"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), cut + QStringLiteral(": the JPEG data ends early"));
        Press(form, form.SpeedButton1);
        QVERIFY(!note->isVisible());
    }

    // A first photo whose header gives a sheet too large for a JPEG file
    // (65500 x 100 is 32750 x 50 at 1/2: 65800 pixels wide with the border)
    // is refused with the limit named; the file holds no data to decode.
    void tooLargeForJpeg()
    {
        QTemporaryDir dir;
        WriteFolder(dir, QList<QSize>(3, QSize(90, 60)));
        const QByteArray huge = WithClaimedSize(EncodeImage(GradientImage(16, 16)), 65500, 100);
        QFile file(PathOf(dir, 0));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(huge) == huge.size());
        file.close();
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        form.FileListBox1->setCurrentRow(0);
        Press(form, form.SpeedButton1);

        auto* box = form.findChild<QMessageBox*>("errorBox");
        QVERIFY(box);
        QCOMPARE(box->text(),
            QStringLiteral("Not JPG Format !\r\r") + QDir::toNativeSeparators(PathOf(dir, 0))
                + QStringLiteral("\r\rWith its border the sheet would be 65800 x 400 pixels; a JPEG file holds at "
                                 "most 65500 pixels a side."));
        QVERIFY(PhotoLayers(form).isEmpty());
        box->close();
        delete box;
    }

    void failures_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("badFile");
        QTest::addColumn<int>("placed");
        QTest::addColumn<int>("nextFirst"); // the first photo of the next press
        QTest::newRow("first file") << "SpeedButton1" << 5 << 1 << 1 << 0 << 2;
        QTest::newRow("later file") << "SpeedButton1" << 5 << 0 << 2 << 2 << 3;
        QTest::newRow("file after a full grid") << "SpeedButton1" << 6 << 0 << 4 << 4 << 5;
        // Past the last file the next press starts again at the first.
        QTest::newRow("second of a two-up") << "SpeedButton8" << 3 << 1 << 2 << 1 << 0;
    }
    void failures()
    {
        QFETCH(QString, button);
        QFETCH(int, fileCount);
        QFETCH(int, selected);
        QFETCH(int, badFile);
        QFETCH(int, placed);
        QFETCH(int, nextFirst);

        QTemporaryDir dir;
        WriteFolder(dir, QList<QSize>(fileCount, QSize(90, 60)), {badFile});
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        // A page on screen first: a first photo that fails leaves its canvas.
        form.FileListBox1->setCurrentRow(fileCount - 1 == badFile ? 0 : fileCount - 1);
        Press(form, form.SpeedButton8);
        const QSize previousCanvas = PageOf(form).composition.CanvasSize();
        form.FileListBox1->setCurrentRow(selected);
        Press(form, f.Control<QToolButton>(button.toLatin1()));

        auto* box = form.findChild<QMessageBox*>("errorBox");
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Not JPG Format !\r\r") + QDir::toNativeSeparators(PathOf(dir, badFile)));
        const QList<TBitmapLayer*> layers = PhotoLayers(form);
        QCOMPARE(layers.size(), placed);
        QCOMPARE(int(PageOf(form).rows.size()), placed);
        QCOMPARE(form.FileListBox1->currentRow(), badFile);
        if (placed == 0) {
            QCOMPARE(PageOf(form).composition.CanvasSize(), previousCanvas);
            QVERIFY(!PageOf(form).selectedLayer);
        } else {
            QCOMPARE(PageOf(form).selectedLayer, layers.last());
        }
        QVERIFY(!QApplication::overrideCursor());
        box->close();
        delete box;

        // Pressed again, the sheet goes on past the photo it stopped on.
        Press(form, f.Control<QToolButton>(button.toLatin1()));
        QVERIFY(!form.findChild<QMessageBox*>("errorBox"));
        const QList<TBitmapLayer*> next = PhotoLayers(form);
        QVERIFY(!next.isEmpty());
        QCOMPARE(PhotoNumberOf(next.first(), fileCount), nextFirst);
    }

    // While a sheet builds the window paints but takes no input: a second
    // press and a click or a key in the file list wait out the sheet and
    // change nothing. With one photo a turn, the view repaints and the bar
    // counts up after every photo.
    void buildsUpPhotoByPhoto()
    {
        QTemporaryDir dir;
        WriteFolder(dir, QList<QSize>(20, QSize(1600, 1200)));
        FormFixture f(dir.path(), true);
        TForm1& form = *f.form;
        form.sheetTurnMs = 0;
        form.FileListBox1->setCurrentRow(0);

        struct PaintWatch : QObject {
            TForm1* form = nullptr;
            int paintsWhileBuilding = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && form->SheetBuilding())
                    ++paintsWhileBuilding;
                return false;
            }
        } watch;
        watch.form = &form;
        form.ImgView->viewport()->installEventFilter(&watch);

        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
        QVERIFY(form.SheetBuilding());
        auto* progress = form.findChild<QProgressBar*>("sheetProgress");
        QVERIFY(progress);
        QCOMPARE(progress->maximum(), 16);
        QList<int> shown;
        QObject recording; // the connection ends with this test
        connect(progress, &QProgressBar::valueChanged, &recording, [&shown](int v) { shown << v; });

        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        const QRect item10 = form.FileListBox1->visualItemRect(form.FileListBox1->item(10));
        QTest::mouseClick(form.FileListBox1->viewport(), Qt::LeftButton, {}, item10.center());
        QVERIFY(form.FileListBox1->currentRow() != 10);
        QTest::keyClick(form.FileListBox1, Qt::Key_End);
        QVERIFY(form.FileListBox1->currentRow() != 19);
        QTRY_VERIFY_WITH_TIMEOUT(!form.SheetBuilding(), 20000);

        QCOMPARE(PhotoLayers(form).size(), 16);
        QCOMPARE(form.FileListBox1->currentRow(), 16);
        QList<int> oneByOne;
        for (int v = 1; v <= 16; ++v)
            oneByOne << v;
        QCOMPARE(shown, oneByOne);
        QVERIFY(watch.paintsWhileBuilding >= 15);
        // Input reaches the window again.
        QTest::mouseClick(form.FileListBox1->viewport(), Qt::LeftButton, {}, item10.center());
        QCOMPARE(form.FileListBox1->currentRow(), 10);
    }

    // A file list changed under the sheet (by code: the user cannot while it
    // builds) ends it with what it has placed, and leaves the list alone.
    void fileListChangedMidSheet()
    {
        QTemporaryDir dir;
        WriteFolder(dir, QList<QSize>(64, QSize(160, 120)));
        QTemporaryDir other;
        WriteFolder(other, QList<QSize>(3, QSize(50, 40)));
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        form.sheetTurnMs = 0;
        QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
        while (PhotoLayers(form).isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        form.FileListBox1->SetDirectory(other.path());
        QTRY_VERIFY(!form.SheetBuilding());

        const QList<TBitmapLayer*> layers = PhotoLayers(form);
        QVERIFY(!layers.isEmpty());
        QVERIFY(layers.size() < 64);
        QCOMPARE(PageOf(form).selectedLayer, layers.last());
        QCOMPARE(form.FileListBox1->currentRow(), -1);
        QVERIFY(!form.findChild<QMessageBox*>("errorBox"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Closing the window half way through a sheet stops the decoding
    // threads and gives the cursor back.
    void closedMidSheet()
    {
        QTemporaryDir dir;
        WriteFolder(dir, QList<QSize>(64, QSize(160, 120)));
        FormFixture f(dir.path(), true);
        f.form->sheetTurnMs = 0;
        QTest::mouseClick(f.form->SpeedButton4, Qt::LeftButton);
        // One photo a turn: a pass of the event loop places one at most.
        while (PhotoLayers(*f.form).isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(f.form->SheetBuilding());
        f.form.reset();
        QVERIFY(!QApplication::overrideCursor());
        // Wake-ups the workers posted before they stopped find nobody.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestSheets)
#include "tst_sheets.moc"
