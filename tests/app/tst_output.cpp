// The output commands driven through the real window: the quality gauge,
// "Save as..." with its dialog, the view's context menu, "Set Wallpaper" and
// "To Clipboard".

#include "form_fixture.h"
#include "jpeg/jpeg_probe.h"
#include "platform/fake_desktop_channel.h"
#include "test_helpers.h"

#include "output/flatten.h"
#include "platform/screen_size.h"
#include "platform/user_registry.h"
#include "platform/wallpaper_geometry.h"
#include "widgets/ImgView.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

constexpr QRgb kBorder = 0xFFFFFFFF;
constexpr QRgb kStampColour = 0xFFFF6000;

struct TestPage {
    TBitmapLayer* photo = nullptr;
    TBitmapLayer* stamp = nullptr;
};

// A single-photo page as the builders make it: a white canvas, a photo inside
// a border of `border` pixels, an orange stamp in the bottom border, the band
// on the photo.
TestPage BuildPage(TForm1& form, QSize canvas, int border)
{
    Page& page = form.CurrentPage();
    form.ClearPage();
    QImage white(canvas, kBitmapFormat);
    white.fill(kBorder);
    page.composition.SetCanvas(white);
    TestPage built;
    QImage photo(canvas.width() - 2 * border, canvas.height() - 2 * border, kBitmapFormat);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(40 + x * 160 / photo.width(), 60 + y * 140 / photo.height(), 120);
    }
    auto photoLayer = std::make_unique<TBitmapLayer>();
    photoLayer->SetBitmap(photo);
    photoLayer->SetLocation(
        {float(border), float(border), float(canvas.width() - border), float(canvas.height() - border)});
    built.photo = AttachLayer(page, std::move(photoLayer), true, false);
    auto stamp = std::make_unique<TBitmapLayer>();
    QImage stampBitmap(border * 4, border / 2, kBitmapFormat);
    stampBitmap.fill(kStampColour);
    stamp->SetBitmap(stampBitmap);
    stamp->SetDrawMode(DrawMode::Blend);
    const float top = float(canvas.height() - border) + border / 4.0f;
    stamp->SetLocation({float(canvas.width() - 5 * border), top, float(canvas.width() - border), top + border / 2.0f});
    built.stamp = AttachLayer(page, std::move(stamp), true, false);
    form.SelectLayer(built.photo); // rows shown, the band on the photo
    return built;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage FlattenWithoutBand(TForm1& form)
{
    const HiddenLayer hidden(form.CurrentPage().band);
    const QSize size = form.CurrentPage().composition.CanvasSize();
    return FlattenComposition(form.CurrentPage().composition, size, QRect(QPoint(0, 0), size));
}

} // namespace

class TestOutput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gaugeShowsQuality();
    void savesAtGaugeQuality_data();
    void savesAtGaugeQuality();
    void replacesOrKeepsExistingFile();
    void neverReplacesThePatternFile();
    void cancelAndEmptyPageWriteNothing();
    void menuItemsFollowThePage();
    void wallpaperCommands_data();
    void wallpaperCommands();
    void unreachableDesktopIsReported();
    void clipboardGetsFlattenedPage();

private:
    // Saves through the button and the dialog, typing `name` into it.
    void SaveAs(const QString& name);
    // Says yes to the question whether to replace the existing file.
    void AnswerReplace();
    QMessageBox* ErrorBox() const { return m_fixture->form->findChild<QMessageBox*>("errorBox"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FormFixture> m_fixture;
    FakeDesktopChannel m_desktop;
};

void TestOutput::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_fixture = std::make_unique<FormFixture>(m_dir->path());
    TForm1& form = *m_fixture->form;
    form.m_registryFile = m_dir->filePath("registry.ini");
    QVERIFY(WriteRegistryStrings(form.m_registryFile, kFotavelKey, {{kWallpaperFileValue, m_dir->filePath("wall.bmp")}})
                .isEmpty());
    m_desktop = FakeDesktopChannel();
    form.m_desktopChannel = &m_desktop;
    form.sa->setDirectory(m_dir->path());
}

void TestOutput::cleanup()
{
    m_fixture.reset();
    m_dir.reset();
}

void TestOutput::SaveAs(const QString& name)
{
    TForm1& form = *m_fixture->form;
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    QTRY_VERIFY(form.sa->isVisible());
    // Typed into the dialog's name field, as a user does, then Enter.
    auto* edit = form.sa->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    QVERIFY(edit->text().isEmpty()); // the name was cleared
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!form.sa->isVisible());
}

void TestOutput::AnswerReplace()
{
    QMessageBox* question = nullptr;
    QTRY_VERIFY((question = m_fixture->form->findChild<QMessageBox*>("replaceBox")) && question->isVisible());
    question->button(QMessageBox::Yes)->click();
}

void TestOutput::gaugeShowsQuality()
{
    TForm1& form = *m_fixture->form;
    QCOMPARE(form.GaugeBar1->value(), 100);
    QCOMPARE(form.Label5->text(), QString("100%"));
    form.GaugeBar1->setFocus();
    QTest::keyClick(form.GaugeBar1, Qt::Key_Home);
    QCOMPARE(form.GaugeBar1->value(), 50);
    QCOMPARE(form.Label5->text(), QString("50%"));
    QTest::keyClick(form.GaugeBar1, Qt::Key_Right);
    QCOMPARE(form.Label5->text(), QString("51%"));
}

void TestOutput::savesAtGaugeQuality_data()
{
    QTest::addColumn<int>("quality");
    QTest::newRow("default 100") << 100;
    QTest::newRow("left end 50") << 50;
}

void TestOutput::savesAtGaugeQuality()
{
    QFETCH(int, quality);
    TForm1& form = *m_fixture->form;
    const TestPage page = BuildPage(form, {3200, 2200}, 100);
    form.GaugeBar1->setValue(quality);
    // Shown at 30 % on screen; the file is still the page at full size.
    form.ImgView->SetScale(0.3f);
    page.stamp->SetVisible(false); // hidden with its eye icon
    // The photo dragged so that it sticks out 300 pixels past the right edge.
    page.photo->SetLocation({400, 100, 3400, 2100});

    SaveAs("page"); // typed without an extension
    const QString path = m_dir->filePath("page.jpg");
    QVERIFY2(QFile::exists(path), qPrintable(QDir(m_dir->path()).entryList().join(", ")));
    QVERIFY(!ErrorBox());
    QVERIFY(form.CurrentPage().band->Visible());

    JpegProbe probe;
    QVERIFY(ReadJpegHeader(ReadAll(path), &probe));
    QCOMPARE(QSize(probe.width, probe.height), QSize(3200, 2200));
    QCOMPARE(probe.luminance, IjgScaledTable(kAnnexKLuminance, quality));

    const QImage back(path);
    const int tolerance = quality == 100 ? 3 : 8;
    // Output row 1000 shows photo row 900; output column x shows photo column x - 400.
    const QRgb photoLeft = page.photo->Bitmap().pixel(410 - 400, 900);
    const QRgb photoAtEdge = page.photo->Bitmap().pixel(3195 - 400, 900);
    QVERIFY(Near(back.pixel(300, 1000), kBorder, tolerance)); // uncovered by the move
    QVERIFY(Near(back.pixel(410, 1000), photoLeft, tolerance));
    QVERIFY(Near(back.pixel(3195, 1000), photoAtEdge, tolerance)); // cut at the canvas edge
    QVERIFY(Near(back.pixel(2900, 2150), kBorder, tolerance)); // no hidden stamp
}

void TestOutput::replacesOrKeepsExistingFile()
{
    TForm1& form = *m_fixture->form;
    const QString path = m_dir->filePath("old.jpg");
    QVERIFY(WriteTestFile(path, "an older file"));
    BuildPage(form, {300, 200}, 10);
    SaveAs("old.jpg");
    AnswerReplace();
    QCOMPARE(QImage(path).size(), QSize(300, 200));
    QVERIFY(!ErrorBox());

    // A page no JPEG can hold (wider than 65500 pixels) fails after the
    // temporary file is opened: the old file stays, the reason is shown.
    const QByteArray before = ReadAll(path);
    BuildPage(form, {70000, 40}, 5);
    SaveAs("old.jpg");
    AnswerReplace();
    QTRY_VERIFY(ErrorBox());
    QVERIFY2(ErrorBox()->text().contains(path), qPrintable(ErrorBox()->text()));
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(QDir(m_dir->path()).entryList({"old.jpg*"}, QDir::Files | QDir::Hidden), QStringList {"old.jpg"});
    QVERIFY(form.CurrentPage().band->Visible());
}

// The border pattern chosen from a file is an input of the page, as its
// photo is: a save under its name is refused, without the question.
void TestOutput::neverReplacesThePatternFile()
{
    TForm1& form = *m_fixture->form;
    const QString pattern = m_dir->filePath("tile.jpg");
    QVERIFY(WriteTestJpeg(pattern, {8, 8}, Qt::red));
    QTimer::singleShot(0, form.op, [&form, pattern] {
        form.op->selectFile(pattern);
        static_cast<QDialog*>(form.op)->accept(); // QFileDialog::accept, which takes the name
    });
    form.Image327Click();
    QVERIFY(form.RadioButton2->isChecked());
    const QByteArray before = ReadAll(pattern);
    BuildPage(form, {300, 200}, 10);
    SaveAs("tile.jpg");
    QTRY_VERIFY(ErrorBox());
    QVERIFY(!form.findChild<QMessageBox*>("replaceBox"));
    QVERIFY2(ErrorBox()->text().contains(pattern), qPrintable(ErrorBox()->text()));
    QCOMPARE(ReadAll(pattern), before);
}

void TestOutput::cancelAndEmptyPageWriteNothing()
{
    TForm1& form = *m_fixture->form;
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    QVERIFY(!form.sa->isVisible()); // no page: no dialog

    BuildPage(form, {300, 200}, 10);
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    QTRY_VERIFY(form.sa->isVisible());
    form.sa->selectFile("cancelled");
    form.sa->reject();
    QTRY_VERIFY(!form.sa->isVisible());
    QVERIFY(QDir(m_dir->path()).entryList({"*.jpg"}, QDir::Files).isEmpty());
}

void TestOutput::menuItemsFollowThePage()
{
    TForm1& form = *m_fixture->form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* viewport = form.ImgView->viewport();
    const QPoint centre = viewport->rect().center();
    for (bool withPage : {false, true}) {
        if (withPage)
            BuildPage(form, {300, 200}, 10);
        // The view runs its menu modally: look at it from inside its loop.
        bool seen = false;
        bool wallpaperEnabled = !withPage;
        bool clipboardEnabled = !withPage;
        QTimer::singleShot(0, &form, [&] {
            seen = form.PopupMenu1->isVisible();
            wallpaperEnabled = form.oclipboard1->menuAction()->isEnabled();
            clipboardEnabled = form.Setwallpaper1->isEnabled();
            form.PopupMenu1->close();
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, centre, viewport->mapToGlobal(centre));
        QCoreApplication::sendEvent(viewport, &menuEvent);
        QVERIFY(seen);
        QCOMPARE(wallpaperEnabled, withPage);
        QCOMPARE(clipboardEnabled, withPage);
    }
}

void TestOutput::wallpaperCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("code");
    QTest::newRow("Right") << "Right1"
                           << "000";
    QTest::newRow("Auto") << "Auto1"
                          << "00";
    QTest::newRow("Tiled") << "iled1"
                           << "1";
    QTest::newRow("Stretched") << "Strectched1"
                               << "2";
    QTest::newRow("Centered") << "ile1"
                              << "0";
}

void TestOutput::wallpaperCommands()
{
    QFETCH(QString, item);
    QFETCH(QString, code);
    TForm1& form = *m_fixture->form;
    const TestPage page = BuildPage(form, {3200, 2200}, 100);
    page.stamp->SetVisible(false);
    auto* action = form.findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
    QVERIFY(!ErrorBox());

    const QString file = ReadRegistryString(form.m_registryFile, kDesktopKey, kWallpaperValue);
    QCOMPARE(file, m_dir->filePath("wall.bmp"));
    QCOMPARE(ReadRegistryString(form.m_registryFile, kDesktopKey, kTileWallpaperValue), code);
    const QImage bitmap(file);
    const WallpaperGeometry expected
        = ComputeWallpaperGeometry(code, {3200, 2200}, ScreenSizeInDevicePixels(form.ImgView->screen()));
    QCOMPARE(bitmap.size(), expected.bitmapSize);
    if (code == "000" || code == "00") {
        QVERIFY(bitmap.width() < 3200); // the screen-sized geometries
    } else {
        QCOMPARE(bitmap.size(), QSize(3200, 2200));
        QCOMPARE(bitmap.pixel(2900, 2150), kBorder); // no hidden stamp
        QCOMPARE(bitmap.pixel(99, 99), kBorder); // no band at the photo's corner
        QCOMPARE(bitmap.pixel(1600, 1100), page.photo->Bitmap().pixel(1500, 1000));
    }
    if (expected.destRect.left() > 0)
        QCOMPARE(bitmap.pixel(expected.destRect.left() - 1, 10) & 0xFFFFFF, 0u); // the black strip
    QVERIFY(form.CurrentPage().band->Visible());
    QCOMPARE(m_desktop.buses.size(), 1); // no desktop named in the test: the portal
}

void TestOutput::unreachableDesktopIsReported()
{
    TForm1& form = *m_fixture->form;
    BuildPage(form, {300, 200}, 10);
    m_desktop.dbusAnswer = [](const DBusCall&) { return DBusResult {false, "no session bus"}; };
    form.ile1->trigger();
    QTRY_VERIFY(ErrorBox());
    QVERIFY2(ErrorBox()->text().contains("recorded in the settings"), qPrintable(ErrorBox()->text()));
    QVERIFY2(ErrorBox()->text().contains("no session bus"), qPrintable(ErrorBox()->text()));
    QVERIFY(QFile::exists(m_dir->filePath("wall.bmp")));
    QCOMPARE(ReadRegistryString(form.m_registryFile, kDesktopKey, kTileWallpaperValue), QString("0"));
}

void TestOutput::clipboardGetsFlattenedPage()
{
    TForm1& form = *m_fixture->form;
    const TestPage page = BuildPage(form, {400, 300}, 20);
    page.stamp->SetVisible(false);
    const QImage canvasBefore = form.CurrentPage().composition.Canvas();
    const QImage withBand = FlattenComposition(form.CurrentPage().composition, {400, 300}, QRect(0, 0, 400, 300));
    const QImage expected = FlattenWithoutBand(form);
    QVERIFY(withBand != expected); // the band would show

    form.Setwallpaper1->trigger();
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(kBitmapFormat);
    QCOMPARE(copied.size(), QSize(400, 300));
    QCOMPARE(copied, expected);
    QVERIFY(form.CurrentPage().band->Visible());
    // The canvas keeps the border only; the flattened picture is not written into it.
    QCOMPARE(form.CurrentPage().composition.Canvas(), canvasBefore);
}

QTEST_MAIN(TestOutput)
#include "tst_output.moc"
