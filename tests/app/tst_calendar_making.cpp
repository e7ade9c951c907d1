// The "Making" button of the Calendar tab driven as a user drives it: pages
// from successive photos, the frame and title lists, the failures a user can
// run into, and what each one leaves on the screen.

#include "form_fixture.h"

#include "compose/movepanel.h"
#include "compose/page.h"
#include "raster/bitmap_layer.h"
#include "widgets/ImgView.h"
#include "widgets/image_control.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Puts the month selector on a date as the window's start-up does: the date
// into the month grid, then UpdateMonthLabels.
void ShowMonth(TForm1& form, QDate date)
{
    form.Calendar1->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    form.Calendar1->setSelectedDate(date);
    form.UpdateMonthLabels();
}

// Photos of sizes that tell them apart, in file-list order.
const QList<QSize> kPhotoSizes {{120, 90}, {90, 60}, {60, 45}};
const QStringList kPhotoNames {"a.jpg", "b.jpg", "c.jpg"};

int LayerCount(TForm1& form)
{
    return form.CurrentPage().composition.Count();
}

const TBitmapLayer* Layer(TForm1& form, int index)
{
    return dynamic_cast<const TBitmapLayer*>(form.CurrentPage().composition.At(index));
}

QStringList HolidayEntries(const TForm1& form)
{
    QStringList entries;
    for (int i = 0; i < form.holi->count(); ++i)
        entries << form.holi->item(i)->text();
    return entries;
}

// Takes the error box the window shows, closes it and returns its text.
QString TakeErrorBox(TForm1& form)
{
    QMessageBox* box = nullptr;
    [&] { QTRY_VERIFY((box = form.findChild<QMessageBox*>("errorBox")) != nullptr); }();
    if (!box)
        return {};
    const QString text = box->text();
    delete box;
    return text;
}

int ComboIndex(const QComboBox* box, const QString& name)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(name + QString(49, ' ')))
            return i;
    return -1;
}

} // namespace

class TestCalendarMaking : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<FormFixture> m_fixture;

    TForm1& Form() { return *m_fixture->form; }
    void Making() { QTest::mouseClick(Form().SpeedButton9, Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (int i = 0; i < kPhotoNames.size(); ++i)
            QVERIFY(WriteTestJpeg(m_dir.filePath(kPhotoNames[i]), kPhotoSizes[i], Qt::darkCyan));
        QVERIFY(WriteTestJpeg(m_dir.filePath("Plain.ttl"), {140, 20}, Qt::white));
        QVERIFY(WriteTestFile(m_dir.filePath("Broken.ttl"), "not a picture"));
        QVERIFY(WriteTestFile(m_dir.filePath("Broken.frm"), "not a picture"));
        m_fixture = std::make_unique<FormFixture>(m_dir.path());
        ShowMonth(Form(), QDate(2006, 5, 1));
    }
    void cleanupTestCase() { m_fixture.reset(); }

    void init()
    {
        Form().ComboBox1->setCurrentIndex(0);
        Form().ComboBox2->setCurrentIndex(0);
        Form().FileListBox1->setCurrentRow(0);
    }

    void threeClicksBuildFromThreeSuccessiveFiles()
    {
        for (int i = 0; i < kPhotoNames.size(); ++i) {
            Making();
            QCOMPARE(Layer(Form(), 0)->Bitmap().size(), kPhotoSizes[i]);
            // Past the last file nothing is selected; the next build starts
            // again from the first.
            QCOMPARE(Form().FileListBox1->currentRow(), i + 1 < kPhotoNames.size() ? i + 1 : -1);
            QVERIFY(QApplication::overrideCursor() == nullptr);
        }
        Making();
        QCOMPARE(Layer(Form(), 0)->Bitmap().size(), kPhotoSizes[0]);
    }

    void aPageHasEveryLayerWithItsRowAndTheClipSelected()
    {
        Making();
        Page& page = Form().CurrentPage();
        // photo, frame, three texts, strip, 5 x 7 days of May 2006, clip, band
        QCOMPARE(LayerCount(Form()), 42 + 1);
        QCOMPARE(int(page.rows.size()), 42);
        const auto panels = Form().layerspanel->findChildren<TMovePanel*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(int(panels.size()), 42);
        QCOMPARE(page.selectedLayer, page.composition.At(41));
        QVERIFY(page.band != nullptr);
        // "Blank" still gives a transparent frame layer with its row.
        const TBitmapLayer* frame = Layer(Form(), 1);
        QCOMPARE(frame->Bitmap().size(), QSize(120, 45));
        QCOMPARE(frame->Bitmap().pixel(60, 20), 0u);
        QVERIFY(!page.rows[1]->linked);
    }

    void holidaysFollowTheSelectedYear()
    {
        ShowMonth(Form(), QDate(2005, 9, 1));
        Making();
        QCOMPARE(HolidayEntries(Form()).join(' '),
            "0101 0208 0209 0210 0301 0405 0505 0515 0606 0717 0815 0917 0918 0919 1003 1225");
        ShowMonth(Form(), QDate(2006, 5, 1));
        Making();
        QCOMPARE(
            HolidayEntries(Form()).join(' '), "0101 0128 0129 0130 0301 0505 0606 0717 0815 1003 1005 1006 1007 1225");
    }

    void aTitleFileIsStretchedIntoTheStrip()
    {
        const int item = ComboIndex(Form().ComboBox2, "Plain.ttl");
        QVERIFY(item >= 3);
        Form().ComboBox2->setCurrentIndex(item);
        Making();
        const TBitmapLayer* strip = Layer(Form(), 5);
        QCOMPARE(strip->Bitmap().size(), QSize(140, 10));
        // L = 4 + 6, T = 4 + 90 + 20, A / 20 = 4.5 for the 120 x 90 photo.
        QCOMPARE(strip->Location(), (FloatRect {10, 114, 118, 118.5f}));
    }

    // The built-in titles need no file: from a start-up folder without any
    // *.ttl file each of them gives the whole page, made twice running.
    void builtInTitlesWithoutTitleFiles_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("Impact.TTL") << 0;
        QTest::newRow("Hand.TTL") << 1;
        QTest::newRow("Under.TTL") << 2;
    }
    void builtInTitlesWithoutTitleFiles()
    {
        QFETCH(int, item);
        QTemporaryDir bare;
        QVERIFY(WriteTestJpeg(bare.filePath("a.jpg"), {120, 90}, Qt::darkCyan));
        FormFixture fixture(bare.path());
        TForm1& form = *fixture.form;
        QCOMPARE(form.ComboBox2->count(), 3);
        form.ComboBox2->setCurrentIndex(item);
        ShowMonth(form, QDate(2006, 5, 1));
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);
            QVERIFY(form.findChild<QMessageBox*>("errorBox") == nullptr);
            Page& page = form.CurrentPage();
            // photo, frame, three texts, strip, 5 x 7 days of May 2006, clip
            QCOMPARE(int(page.rows.size()), 6 + 5 * 7 + 1);
            const auto* strip = dynamic_cast<const TBitmapLayer*>(page.composition.At(5));
            QVERIFY(strip != nullptr);
            QCOMPARE(strip->Bitmap().size(), QSize(2052, 100));
            QCOMPARE(page.selectedLayer, page.composition.At(41));
        }
    }

    void badTitleOrFrameFile_data()
    {
        QTest::addColumn<bool>("title");
        QTest::addColumn<int>("layers");
        QTest::newRow("title") << true << 5;
        QTest::newRow("frame") << false << 1;
    }
    void badTitleOrFrameFile()
    {
        QFETCH(bool, title);
        QFETCH(int, layers);
        QComboBox* list = title ? Form().ComboBox2 : Form().ComboBox1;
        const int item = ComboIndex(list, title ? "Broken.ttl" : "Broken.frm");
        QVERIFY(item >= 3);
        list->setCurrentIndex(item);
        Making();
        const QString message = TakeErrorBox(Form());
        QVERIFY2(message.endsWith("\r\r" + m_dir.filePath(title ? "Broken.ttl" : "Broken.frm")), qPrintable(message));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The layers made before it stay with their rows; no clip, no band.
        QCOMPARE(LayerCount(Form()), layers);
        QCOMPARE(int(Form().CurrentPage().rows.size()), layers);
        QVERIFY(Form().CurrentPage().band == nullptr);
        QCOMPARE(Form().FileListBox1->currentRow(), 1);
    }

    void aPhotoThatDoesNotLoad()
    {
        Making();
        const QSize canvas = Form().CurrentPage().composition.CanvasSize();
        QVERIFY(WriteTestFile(m_dir.filePath("b.jpg"), "not a picture"));
        ShowMonth(Form(), QDate(2005, 1, 1));
        Making();
        QCOMPARE(TakeErrorBox(Form()), "Not JPG Format !\r\r" + Form().FileListBox1->ItemPath(1));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(Form().FileListBox1->currentRow(), 2);
        QCOMPARE(LayerCount(Form()), 0);
        QVERIFY(Form().CurrentPage().rows.empty());
        const QImage& black = Form().CurrentPage().composition.Canvas();
        QCOMPARE(black.size(), canvas);
        QCOMPARE(black.pixel(0, 0), 0xFF000000u);
        QCOMPARE(black.pixel(canvas.width() - 1, canvas.height() - 1), 0xFF000000u);
        QVERIFY(HolidayEntries(Form()).contains("0209"));
        QVERIFY(WriteTestJpeg(m_dir.filePath("b.jpg"), kPhotoSizes[1], Qt::darkCyan));
        ShowMonth(Form(), QDate(2006, 5, 1));
    }

    // The user clicks a day cell on the view, then drags it: with its link icon
    // on, the title strip and every day cell follow; the photo, frame, year,
    // month number, month name and clip stay.
    void draggingADayCellDragsTheStripAndTheCells()
    {
        QVERIFY(WriteTestJpeg(m_dir.filePath("d.jpg"), {600, 400}, Qt::darkCyan));
        Form().FileListBox1->Reread();
        Form().FileListBox1->setCurrentRow(3);
        Making();
        QFile::remove(m_dir.filePath("d.jpg"));
        Form().FileListBox1->Reread();
        Page& page = Form().CurrentPage();
        QCOMPARE(page.rows.size(), std::size_t(42));
        Form().ImgView->SetScale(0.5f);
        std::vector<FloatRect> before;
        for (int i = 0; i < 42; ++i)
            before.push_back(page.composition.At(i)->Location());

        const int cell = 6 + 7 + 3; // row 1, Wednesday
        const FloatRect r = before[cell];
        const QPoint press
            = Form().ImgView->CanvasToView(QPointF((r.left + r.right) / 2, (r.top + r.bottom) / 2)).toPoint();
        QWidget* viewport = Form().ImgView->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, press);
        QCOMPARE(page.selectedLayer, page.composition.At(cell));
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(viewport, press + QPoint(5, 3));
        QTest::mouseMove(viewport, press + QPoint(10, 6));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, press + QPoint(10, 6));

        for (int i = 0; i < 42; ++i) {
            FloatRect expected = before[std::size_t(i)];
            if (i >= 5 && i <= 40) {
                expected.left += 20;
                expected.right += 20;
                expected.top += 12;
                expected.bottom += 12;
            }
            const FloatRect now = page.composition.At(i)->Location();
            QVERIFY2(qAbs(now.left - expected.left) < 0.01f && qAbs(now.top - expected.top) < 0.01f
                    && qAbs(now.right - expected.right) < 0.01f,
                qPrintable(QStringLiteral("layer %1 at %2, %3").arg(i).arg(now.left).arg(now.top)));
        }
    }

    void anEmptyFileListDoesNothing()
    {
        QTemporaryDir empty;
        Form().FileListBox1->SetDirectory(empty.path());
        const QStringList holidays = HolidayEntries(Form());
        const int layers = LayerCount(Form());
        ShowMonth(Form(), QDate(1999, 1, 1));
        Making();
        QCOMPARE(HolidayEntries(Form()), holidays);
        QCOMPARE(LayerCount(Form()), layers);
        Form().FileListBox1->SetDirectory(m_dir.path());
        ShowMonth(Form(), QDate(2006, 5, 1));
    }
};

QTEST_MAIN(TestCalendarMaking)
#include "tst_calendar_making.moc"
