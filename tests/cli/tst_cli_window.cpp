// fotavel-cli against the window: the same page built both ways has the same
// layer stack.

#include "app/form_fixture.h"
#include "compose/page.h"
#include "exif/exif_fixtures.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_encoder.h"
#include "pages/orientation_fixtures.h"
#include "raster/bitmap_layer.h"
#include "test_helpers.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

using namespace fixtures;
using namespace std::literals;

namespace {

// A photo with a smooth picture and an Exif date, maker and model.
QByteArray MakePhoto(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), 90, y * 255 / size.height()));
    }
    QByteArray jpeg = EncodeJpeg(image, 90);
    const Tiff exif = Tiff(Order::Big)
                          .Directory(8, {Ascii(kMake, 6, 100), Ascii(kModel, 6, 110), Ascii(kDateTime, 20, 120)})
                          .Text(100, "Maker\0"sv)
                          .Text(110, "Model\0"sv)
                          .Text(120, "2006:05:04 03:02:01\0"sv);
    jpeg.insert(2, Jpeg().Exif(exif).bytes.mid(2));
    return jpeg;
}

// Runs fotavel-cli; its --layers-json output, or an empty array on failure.
QJsonArray CliLayers(const QStringList& args, const QString& json)
{
    QProcess process;
    process.start(QStringLiteral(FOTAVEL_CLI_PATH), args + QStringList {"--layers-json", json});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning() << "fotavel-cli failed:" << process.readAllStandardError();
        return {};
    }
    QFile file(json);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// The window's layer stack, the band left out, as the JSON describes it.
void CompareStack(const Page& page, const QJsonObject& json)
{
    const QSize canvas = page.composition.CanvasSize();
    QCOMPARE(json["canvas"].toArray(), (QJsonArray {canvas.width(), canvas.height()}));
    const QJsonArray layers = json["layers"].toArray();
    int compared = 0;
    for (int i = 0; i < page.composition.Count(); ++i) {
        const PositionedLayer* positioned = page.composition.At(i);
        if (positioned == page.band)
            continue;
        const auto* layer = dynamic_cast<const TBitmapLayer*>(positioned);
        QVERIFY(layer);
        QVERIFY(compared < layers.size());
        const QJsonObject got = layers[compared++].toObject();
        const PageRow* row = RowOfLayer(page, layer);
        QVERIFY(row);
        const QString where = QStringLiteral("layer %1").arg(i);
        QCOMPARE(got["index"].toInt(), i);
        QCOMPARE(got["caption"].toString(), RowCaption(row->number).trimmed());
        QCOMPARE(got["tag"].toInt(), layer->Tag());
        QCOMPARE(got["linked"].toBool(), row->linked);
        QCOMPARE(got["visible"].toBool(), layer->Visible());
        // The JSON holds the floats' shortest decimals: they read back exactly.
        const QJsonArray at = got["location"].toArray();
        QCOMPARE(at.size(), 4);
        const FloatRect location {
            float(at[0].toDouble()), float(at[1].toDouble()), float(at[2].toDouble()), float(at[3].toDouble())};
        QVERIFY2(location == layer->Location(), qPrintable(where));
        QCOMPARE(got["size"].toArray(), (QJsonArray {layer->Bitmap().width(), layer->Bitmap().height()}));
        QCOMPARE(got["drawMode"].toString(), layer->Mode() == DrawMode::Blend ? "blend" : "opaque");
        QCOMPARE(got["masterAlpha"].toInt(), layer->MasterAlpha());
        QCOMPARE(got["filter"].toString(), layer->Filter() == StretchFilter::Linear ? "linear" : "nearest");
        QCOMPARE(got["cropped"].toBool(), layer->Cropped());
    }
    QCOMPARE(compared, layers.size());
}

// "Save as..." as a user does it: the button, the name typed into the
// dialog, Enter.
void SaveAs(TForm1& form, const QString& path)
{
    form.sa->setDirectory(QFileInfo(path).path());
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    QTRY_VERIFY(form.sa->isVisible());
    auto* edit = form.sa->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    QTest::keyClicks(edit, QFileInfo(path).fileName());
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!form.sa->isVisible());
}

void ClickFile(TForm1& form, int row)
{
    FileListBox* list = form.FileListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// The part of a written page where a layer lies.
QImage PageRegion(const QString& pagePath, const TBitmapLayer* layer)
{
    const FloatRect r = layer->Location();
    return JpegDecoder().DecodeFile(pagePath).copy(
        QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top).toAlignedRect());
}

// Saves the window's page and checks it is the file fotavel-cli wrote, and
// that the photo `layer` shows `upright`, in the window and in the file.
void CheckUprightPage(
    TForm1& form, const TBitmapLayer* layer, const QImage& upright, const QString& saved, const QString& cliPage)
{
    const double inWindow = MeanDifference(layer->Bitmap(), upright);
    QVERIFY2(inWindow < kJpegTolerance, qPrintable(saved + ": " + QString::number(inWindow)));
    SaveAs(form, saved);
    const QByteArray cli = ReadAll(cliPage);
    QVERIFY(!cli.isEmpty());
    QVERIFY2(ReadAll(saved) == cli, qPrintable(saved));
    const double inFile = MeanDifference(PageRegion(cliPage, layer), upright);
    QVERIFY2(inFile < kJpegTolerance, qPrintable(cliPage + ": " + QString::number(inFile)));
}

} // namespace

class TestCliWindow : public QObject {
    Q_OBJECT
private slots:
    // Two presses of "Making" on two photos, May and June, each saved with
    // "Save as...", against one calendar command over both: the same layers
    // and the same files, byte for byte; with "Lunar dates" checked and
    // --lunar-dates too.
    void calendarPages_data()
    {
        QTest::addColumn<bool>("lunarDates");
        QTest::newRow("plain") << false;
        QTest::newRow("lunar dates") << true;
    }
    void calendarPages()
    {
        QFETCH(bool, lunarDates);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), MakePhoto({240, 160})));
        QVERIFY(WriteTestFile(dir.filePath("b.jpg"), MakePhoto({150, 200})));
        QStringList args {"calendar", "--month", "2006-05", "--months", "2", "--quality", "77", "--out",
            dir.filePath("out"), dir.filePath("a.jpg"), dir.filePath("b.jpg")};
        if (lunarDates)
            args << "--lunar-dates";
        const QJsonArray pages = CliLayers(args, dir.filePath("layers.json"));
        QCOMPARE(pages.size(), 2);

        FormFixture fixture(dir.path());
        TForm1& form = *fixture.form;
        form.FileListBox1->setCurrentRow(0);
        form.GaugeBar1->setValue(77);
        QVERIFY(!form.CheckBox9->isChecked());
        if (lunarDates)
            QTest::mouseClick(form.CheckBox9, Qt::LeftButton);
        QCOMPARE(form.CheckBox9->isChecked(), lunarDates);
        // May 2006 picked in the calendar, June by the month-forward button.
        form.Calendar1->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        form.Calendar1->setSelectedDate(QDate(2006, 5, 1));
        form.UpdateMonthLabels();
        for (int month = 0; month < 2; ++month) {
            if (month > 0)
                QTest::mouseClick(form.SpeedButton13, Qt::LeftButton);
            QCOMPARE(form.Calendar1->selectedDate(), QDate(2006, 5 + month, 1));
            QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);
            // Rows: photo, frame, three texts, strip, the 35 day cells of
            // May and of June 2006, clip; with notes, more.
            const int rows = int(form.CurrentPage().rows.size());
            QVERIFY2(lunarDates ? rows > 42 : rows == 42, qPrintable(QString::number(rows)));
            CompareStack(form.CurrentPage(), pages[month].toObject());
            if (QTest::currentTestFailed())
                return;
            const QString saved = dir.filePath(QStringLiteral("window-%1.jpg").arg(month));
            SaveAs(form, saved);
            const QByteArray cli = ReadAll(dir.filePath(QStringLiteral("out/2006-0%1.jpg").arg(5 + month)));
            QVERIFY(!cli.isEmpty());
            QVERIFY2(ReadAll(saved) == cli, qPrintable(saved));
        }
    }

    // Two photos clicked in the file list with a frame, both stamps and a
    // border of 7, each saved at quality 90, against one page command.
    void photoPages()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), MakePhoto({240, 160})));
        QVERIFY(WriteTestFile(dir.filePath("b.jpg"), MakePhoto({150, 200})));
        const QJsonArray pages
            = CliLayers({"page", "--frame", "soft", "--maker", "--border", "7", "--quality", "90", "--out",
                            dir.filePath("out"), dir.filePath("a.jpg"), dir.filePath("b.jpg")},
                dir.filePath("layers.json"));
        QCOMPARE(pages.size(), 2);

        FormFixture fixture(dir.path());
        TForm1& form = *fixture.form;
        form.ComboBox3->setCurrentIndex(3); // "Soft crop.FRM"
        form.CheckBox8->setChecked(true);
        form.CheckBox4->setChecked(false);
        form.ud1->setValue(7);
        form.GaugeBar1->setValue(90);
        const QStringList names {"a.jpg", "b.jpg"};
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(form.FileListBox1->item(row)->text(), names[row]);
            ClickFile(form, row);
            QCOMPARE(form.CurrentPage().composition.Count(), 5); // photo, frame, two stamps, band
            CompareStack(form.CurrentPage(), pages[row].toObject());
            if (QTest::currentTestFailed())
                return;
            const QString saved = dir.filePath(QStringLiteral("window-%1.jpg").arg(row));
            SaveAs(form, saved);
            const QByteArray cli = ReadAll(dir.filePath("out/" + names[row]));
            QVERIFY(!cli.isEmpty());
            QVERIFY2(ReadAll(saved) == cli, qPrintable(saved));
        }
    }

    // A page shown, then another with smaller stamps, then the first again:
    // the window saves the file fotavel-cli writes for that photo alone.
    void stampsAfterSmallerStamps()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), MakePhoto({240, 160})));
        QVERIFY(WriteTestFile(dir.filePath("b.jpg"), MakePhoto({900, 600})));
        QProcess cli;
        cli.start(
            QStringLiteral(FOTAVEL_CLI_PATH), {"page", "--maker", "--out", dir.filePath("out"), dir.filePath("b.jpg")});
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);

        FormFixture fixture(dir.path());
        TForm1& form = *fixture.form;
        form.CheckBox8->setChecked(true);
        QCOMPARE(form.FileListBox1->item(1)->text(), "b.jpg");
        for (int row : {1, 0, 1})
            ClickFile(form, row);
        const QString saved = dir.filePath("window.jpg");
        SaveAs(form, saved);
        const QByteArray written = ReadAll(dir.filePath("out/b.jpg"));
        QVERIFY(!written.isEmpty());
        QVERIFY(ReadAll(saved) == written);
    }

    // Photos stored turned, o1.jpg to o8.jpg, one for each Exif orientation,
    // of one upright picture. Their pages, 2x2 sheets and calendar pages,
    // made in the window and by fotavel-cli, show the upright picture, and
    // the window saves the files fotavel-cli writes.
    void orientedPhotos()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QImage upright = UprightQuadrants();
        QStringList photos;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            photos << dir.filePath(QStringLiteral("o%1.jpg").arg(orientation));
            QVERIFY(WriteTestFile(photos.back(), OrientedPhotoJpeg(upright, orientation)));
        }
        const QJsonArray pages
            = CliLayers(QStringList {"page", "--out", dir.filePath("pages")} + photos, dir.filePath("pages.json"));
        QCOMPARE(pages.size(), 8);
        const QJsonArray sheets = CliLayers(
            QStringList {"sheet", "2x2", "--out", dir.filePath("sheets")} + photos, dir.filePath("sheets.json"));
        QCOMPARE(sheets.size(), 2);
        const QJsonArray calendars = CliLayers(
            QStringList {"calendar", "--month", "2006-01", "--months", "8", "--out", dir.filePath("calendars")}
                + photos,
            dir.filePath("calendars.json"));
        QCOMPARE(calendars.size(), 8);

        FormFixture fixture(dir.path());
        TForm1& form = *fixture.form;
        for (int row = 0; row < 8; ++row) {
            ClickFile(form, row);
            CompareStack(form.CurrentPage(), pages[row].toObject());
            if (QTest::currentTestFailed())
                return;
            const QString name = QStringLiteral("o%1.jpg").arg(row + 1);
            CheckUprightPage(form, dynamic_cast<const TBitmapLayer*>(form.CurrentPage().composition.At(0)), upright,
                dir.filePath("window-page-" + name), dir.filePath("pages/" + name));
            if (QTest::currentTestFailed())
                return;
        }

        // Every cell is the upright picture decoded at 1/2.
        const QImage half = JpegDecoder(JpegScale::Half).DecodeData(OrientedPhotoJpeg(upright, 0));
        form.FileListBox1->setCurrentRow(0);
        for (int sheet = 0; sheet < 2; ++sheet) {
            QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!form.SheetBuilding(), 20000);
            const Page& page = form.CurrentPage();
            CompareStack(page, sheets[sheet].toObject());
            if (QTest::currentTestFailed())
                return;
            const QString cliSheet = dir.filePath(QStringLiteral("sheets/sheet-00%1.jpg").arg(sheet + 1));
            for (int cell = 0; cell < 4; ++cell) {
                const auto* layer = dynamic_cast<const TBitmapLayer*>(page.composition.At(cell));
                const QString where = QStringLiteral("sheet %1 cell %2").arg(sheet + 1).arg(cell);
                const double difference = MeanDifference(layer->Bitmap(), half);
                QVERIFY2(difference < kJpegTolerance, qPrintable(where + ": " + QString::number(difference)));
                const double inFile = MeanDifference(PageRegion(cliSheet, layer), half);
                // The cells are small, and the file's colour is sampled in 2 x 2
                // blocks across the quadrants' edges: twice the tolerance, still
                // far below a quadrant out of place.
                QVERIFY2(inFile < 2 * kJpegTolerance, qPrintable(where + " in the file: " + QString::number(inFile)));
            }
            const QString saved = dir.filePath(QStringLiteral("window-sheet-%1.jpg").arg(sheet));
            SaveAs(form, saved);
            QVERIFY2(ReadAll(saved) == ReadAll(cliSheet), qPrintable(saved));
        }

        form.FileListBox1->setCurrentRow(0);
        form.Calendar1->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        form.Calendar1->setSelectedDate(QDate(2006, 1, 1));
        form.UpdateMonthLabels();
        for (int month = 0; month < 8; ++month) {
            if (month > 0)
                QTest::mouseClick(form.SpeedButton13, Qt::LeftButton);
            QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);
            CompareStack(form.CurrentPage(), calendars[month].toObject());
            if (QTest::currentTestFailed())
                return;
            CheckUprightPage(form, dynamic_cast<const TBitmapLayer*>(form.CurrentPage().composition.At(0)), upright,
                dir.filePath(QStringLiteral("window-calendar-%1.jpg").arg(month)),
                dir.filePath(QStringLiteral("calendars/2006-0%1.jpg").arg(month + 1)));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The 2x2 button pressed twice over five photos with a colour border,
    // against one sheet command.
    void sheets()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList photos;
        for (int i = 0; i < 5; ++i) {
            photos << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(WriteTestFile(photos.back(), MakePhoto({160 + 8 * i, 120})));
        }
        const QJsonArray sheets
            = CliLayers(QStringList {"sheet", "2x2", "--fill", "color:#FFFFFF", "--out", dir.filePath("out")} + photos,
                dir.filePath("layers.json"));
        QCOMPARE(sheets.size(), 2);

        FormFixture fixture(dir.path());
        TForm1& form = *fixture.form;
        form.RadioButton1->click(); // the colour swatch, white
        form.FileListBox1->setCurrentRow(0);
        for (int sheet = 0; sheet < 2; ++sheet) {
            QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!form.SheetBuilding(), 20000);
            CompareStack(form.CurrentPage(), sheets[sheet].toObject());
            if (QTest::currentTestFailed())
                return;
            const QString saved = dir.filePath(QStringLiteral("window-%1.jpg").arg(sheet));
            SaveAs(form, saved);
            const QByteArray cli = ReadAll(dir.filePath(QStringLiteral("out/sheet-00%1.jpg").arg(sheet + 1)));
            QVERIFY(!cli.isEmpty());
            QVERIFY2(ReadAll(saved) == cli, qPrintable(saved));
        }
    }
};

QTEST_MAIN(TestCliWindow)
#include "tst_cli_window.moc"
