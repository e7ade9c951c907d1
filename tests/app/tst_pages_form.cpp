// The single-photo page and the border strip driven through the real window.

#include "../pages/photo_fixtures.h"
#include "form_fixture.h"
#include "test_helpers.h"

#include "compose/page.h"
#include "pages/photo_page.h"
#include "raster/bitmap_layer.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"
#include "widgets/image_control.h"
#include "widgets/panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// The page's bitmap layers, bottom to top (the selection band left out).
QList<TBitmapLayer*> PageLayers(TForm1& form)
{
    // Bottom-to-top order is kept, so tests can use indexes: the photo is 0 and what lies on it
    // follows. Layers of other types are skipped, so an index here need not match the same index
    // in the composition.
    QList<TBitmapLayer*> layers;
    const Composition& stack = form.CurrentPage().composition;
    for (int i = 0; i < stack.Count(); ++i) {
        if (auto* layer = dynamic_cast<TBitmapLayer*>(stack.At(i)))
            layers << layer;
    }
    return layers;
}

// Sends a real mouse click, so the list's own selection and click handling run. Callers compare
// the canvas straight after it without waiting, which works only while the page is built inside
// the click.
void ClickFile(TForm1& form, int row)
{
    FileListBox* list = form.FileListBox1;
    // visualItemRect gives viewport coordinates, so the click must go to the viewport and not to
    // the list itself.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Runs `action` on the next modal dialog of type T that opens.
template <class T, class Action> void WhenDialogOpens(Action action)
{
    // Arm this before the call that opens the dialog: that call does not return until the dialog
    // closes, and the zero timer fires inside the dialog's event loop. The action is captured by
    // copy because this function has returned by then. It fires once and does not retry, so a
    // dialog that is not up at that moment is left unanswered.
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
                action(dialog);
                // Stops after the first match, so one call answers one dialog and the fallback
                // below cannot run the action a second time.
                return;
            }
        }
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget()))
            action(modal);
    });
}

// Types the path into the dialog's file name box and presses Open.
void ChooseFile(QFileDialog* dialog, const QString& path)
{
    // fileNameEdit is the object name inside Qt's own dialog. A dialog without that field gets the
    // path through selectFile instead.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    else
        dialog->selectFile(path);
    // accept is protected in QFileDialog but public in QDialog. The cast makes it callable, and as
    // it is virtual, QFileDialog's version still runs and takes the typed name.
    static_cast<QDialog*>(dialog)->accept();
}

// Null when the form has no such child, so a test can use the result both to prove that an error
// was reported and to prove that none was.
QMessageBox* ErrorBox(TForm1& form)
{
    return form.findChild<QMessageBox*>(QStringLiteral("errorBox"));
}

} // namespace

// Each test fills a temporary folder, opens a form on it and reads the result from the form's
// public widgets. The photos are written before the fixture is made, so that the file list finds
// them. The folder is declared before the fixture, so it is destroyed after the form.
class TestPagesForm : public QObject {
    Q_OBJECT
private slots:
    // Uses a photo with full EXIF data, a frame and CheckBox8 together, so that all four layers
    // appear and their order can be checked.
    void clickBuildsFramedPageWithBothStamps()
    {
        QTemporaryDir dir;
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), PhotoJpeg(640, 480, kFullExif)));
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        form.ComboBox3->setCurrentIndex(1);
        form.CheckBox8->setChecked(true);
        ClickFile(form, 0);

        // Null means that no application-wide cursor is left, so a busy cursor set during the
        // build must have been taken off again.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The border is 21 pixels on each side: 640 + 2 * 21 = 682 and 480 + 2 * 21 = 522. The
        // sizes expected in this class fit a border of a thirtieth of the photo's width, rounded
        // down: 640 / 30 gives 21, 300 gives 10, 600 gives 20 and 90 gives 3.
        QCOMPARE(form.ImgView->Canvas().size(), QSize(682, 522));
        QCOMPARE(form.ud1->value(), 21);
        const QList<TBitmapLayer*> layers = PageLayers(form);
        QCOMPARE(layers.size(), 4);
        QCOMPARE(layers[0]->Bitmap().size(), QSize(640, 480));
        // The frame keeps its own bitmap size. Its location scales it onto the photo: from 21 to
        // 21 + 640 = 661 across and to 21 + 480 = 501 down.
        QCOMPARE(layers[1]->Bitmap().size(), QSize(1024, 768));
        QCOMPARE(layers[1]->Location(), (FloatRect {21, 21, 661, 501}));
        // The two stamps line up with the photo and not with the canvas: one ends at the photo's
        // right edge, the other starts at its left edge.
        QCOMPARE(layers[2]->Location().right, 661.0f);
        QCOMPARE(layers[3]->Location().left, 21.0f);
        // The topmost layer ends up selected, and each of the four layers has its row; the
        // selection band has none.
        QCOMPARE(form.CurrentPage().selectedLayer, static_cast<PositionedLayer*>(layers[3]));
        QCOMPARE(int(form.CurrentPage().rows.size()), 4);
        // The pattern fills the border (the built-in pattern is opaque).
        QCOMPARE(qAlpha(form.ImgView->Canvas().pixel(3, 3)), 255);
        // Pixel (3, 3) lies inside the 21-pixel border. The same coordinates match in the pattern
        // because the tiling starts at the canvas's top left corner.
        QCOMPARE(form.ImgView->Canvas().pixel(3, 3), form.Image327->Bitmap().pixel(3, 3));
    }

    void badPhotoAfterAPage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // after the Part's message, if any
        QTest::newRow("not a JPEG") << QByteArray("this is not a picture") << QString();
        QTest::newRow("zero bytes") << QByteArray() << QString();
        // Replaced by a FIFO after the list was read: refused, not waited on.
        QTest::newRow("FIFO") << QByteArray("fifo") << QString();
        // A small valid JPEG whose header is altered to claim 60000 x 60000 pixels, which is 3600
        // megapixels. The file stays tiny, so the refusal has to come from the size in the header.
        QByteArray enormous = PhotoJpeg(16, 16);
        const qsizetype sof = enormous.indexOf(QByteArray("\xFF\xC0", 2));
        // Counted from the FF C0 marker: two marker bytes, two length bytes and one precision byte
        // come first, so the height is at offset 5 and the width at offset 7, each high byte
        // first. 0xEA * 256 + 0x60 = 59904 + 96 = 60000.
        for (int i : {5, 7}) {
            enormous[sof + i] = char(0xEA); // 60000 = EA 60
            enormous[sof + i + 1] = char(0x60);
        }
        QTest::newRow("60000 x 60000")
            << enormous
            << QStringLiteral(
                   "\r\rThe picture is 60000 x 60000 pixels, larger than the 100 megapixels this program opens.");
    }
    // A good page is built first, so the test shows both that the error is reported and that
    // nothing of the earlier photo stays behind.
    void badPhotoAfterAPage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), PhotoJpeg(300, 200, kFullExif)));
        QVERIFY(WriteTestFile(dir.filePath("b.jpg"), bytes));
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        ClickFile(form, 0);
        QCOMPARE(form.ImgView->Canvas().size(), QSize(320, 220));
        QVERIFY(!PageLayers(form).isEmpty());
        // The row writes an ordinary file first so that the list has an entry to click. Opening a
        // FIFO for reading normally blocks until a writer comes, so a plain open would hang the
        // test here.
        if (QTest::currentDataTag() == QLatin1String("FIFO")) {
            QVERIFY(QFile::remove(dir.filePath("b.jpg")));
            QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("b.jpg")).constData(), 0600), 0);
        }

        ClickFile(form, 1);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QMessageBox* box = ErrorBox(form);
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        // The reason is empty for the first three rows, so their text must end with the path; the
        // oversized picture adds its own explanation.
        QCOMPARE(box->text(), QStringLiteral("Not JPG Format !\r\r") + dir.filePath("b.jpg") + reason);
        QVERIFY(PageLayers(form).isEmpty());
        QVERIFY(form.CurrentPage().rows.empty());
        // The canvas keeps the old page's 320 x 220 size but turns opaque black. QImage's
        // comparison also covers size and format, so the expected image must be ARGB32 too.
        QImage black(320, 220, QImage::Format_ARGB32);
        black.fill(0xFF000000);
        QCOMPARE(form.ImgView->Canvas(), black);
        box->close();
    }

    // "Save as..." over an existing file: the page's own photo under another
    // name is refused, whatever the answer; any other file is replaced only
    // when the user says so.
    void saveAsGuardsExistingFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("replace"); // the answer, when asked
        QTest::newRow("hard link to the photo") << "hard.jpg" << false << true;
        QTest::newRow("symbolic link to the photo") << "soft.jpg" << false << true;
        QTest::newRow("the photo itself") << "a.jpg" << false << true;
        QTest::newRow("another file, kept") << "other.jpg" << true << false;
        QTest::newRow("another file, replaced") << "other.jpg" << true << true;
    }

    // Covers both outcomes of a save over an existing file: refused with an error box, or decided
    // by the replace question. For the rows that are not asked, the replace column has no effect.
    void saveAsGuardsExistingFiles()
    {
        QFETCH(QString, target);
        QFETCH(bool, asked);
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QByteArray photo = PhotoJpeg(300, 200, kFullExif);
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), photo));
        QVERIFY(WriteTestFile(dir.filePath("other.jpg"), "an older file"));
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        ClickFile(form, 0);
        QCOMPARE(form.ImgView->Canvas().size(), QSize(320, 220));
        // Made after the photo is opened. A hard link is a second name for the same file with
        // nothing in its path to show it, so comparing or resolving paths cannot detect it.
        QCOMPARE(::link(QFile::encodeName(dir.filePath("a.jpg")).constData(),
                     QFile::encodeName(dir.filePath("hard.jpg")).constData()),
            0);
        QVERIFY(QFile::link(dir.filePath("a.jpg"), dir.filePath("soft.jpg")));
        const QString path = dir.filePath(target);
        // Read before the save, as this is what a refused or declined save must leave in place.
        // Through either link it gives the photo's own bytes.
        const QByteArray before = ReadAll(path);

        form.SpeedButton3->click();
        QTRY_VERIFY(form.sa->isVisible());
        ChooseFile(form.sa, path);
        QTRY_VERIFY(!form.sa->isVisible());
        auto* question = form.findChild<QMessageBox*>(QStringLiteral("replaceBox"));
        // The presence of the question is itself checked: the page's own photo must be refused
        // without asking, and another file must not be replaced without asking.
        QCOMPARE(question != nullptr, asked);
        if (question) {
            QTRY_VERIFY(question->isVisible());
            QVERIFY(question->text().contains(path));
            question->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            // Waits until the box is gone, so the answer has been dealt with before the files are
            // compared below.
            QTRY_VERIFY(!form.findChild<QMessageBox*>(QStringLiteral("replaceBox")));
        } else {
            QMessageBox* box = ErrorBox(form);
            QVERIFY(box);
            QVERIFY2(box->text().contains(path) && box->text().contains("not saved"), qPrintable(box->text()));
            box->close();
        }
        // The source photo must keep its bytes in every row, including the one where another file
        // is replaced.
        QCOMPARE(ReadAll(dir.filePath("a.jpg")), photo);
        if (asked && replace)
            QCOMPARE(QImage(path).size(), QSize(320, 220));
        else
            QCOMPARE(ReadAll(path), before);
    }

    // The three photos differ in size, so the canvas size alone tells which one the page shows.
    void arrowKeysRebuild()
    {
        QTemporaryDir dir;
        QVERIFY(WriteTestFile(dir.filePath("1.jpg"), PhotoJpeg(300, 200)));
        QVERIFY(WriteTestFile(dir.filePath("2.jpg"), PhotoJpeg(600, 300)));
        QVERIFY(WriteTestFile(dir.filePath("3.jpg"), PhotoJpeg(90, 60)));
        FormFixture f(dir.path(), true);
        TForm1& form = *f.form;
        ClickFile(form, 0);
        QCOMPARE(form.ImgView->Canvas().size(), QSize(320, 220));
        // Focus can arrive after the click returns, and the arrow keys are of use only once the
        // list has it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.FileListBox1));
        QTest::keyClick(form.FileListBox1, Qt::Key_Down);
        QCOMPARE(form.FileListBox1->currentRow(), 1);
        QCOMPARE(form.ImgView->Canvas().size(), QSize(640, 340));
        QTest::keyClick(form.FileListBox1, Qt::Key_Down);
        QCOMPARE(form.ImgView->Canvas().size(), QSize(96, 66));
        QTest::keyClick(form.FileListBox1, Qt::Key_Up);
        QCOMPARE(form.ImgView->Canvas().size(), QSize(640, 340));
        // These photos carry no EXIF data and no frame is chosen, so a page is one layer. A count
        // above 1 would mean that rebuilding piles layers on top of the old ones.
        QCOMPARE(PageLayers(form).size(), 1);
    }

    // The next photo of the same size repaints the view's page and the list,
    // not what stays as it was: the view's frame and scroll bars (the page
    // passes through an empty canvas on its way) and the border spin. The
    // new page starts scrolled to its top left corner, as every page does.
    void nextPhotoRepaintsOnlyWhatChanges()
    {
        QTemporaryDir dir;
        const QByteArray photo = PhotoJpeg(1200, 900);
        QVERIFY(WriteTestFile(dir.filePath("1.jpg"), photo));
        QVERIFY(WriteTestFile(dir.filePath("2.jpg"), photo));
        QVERIFY(WriteTestFile(dir.filePath("3.jpg"), photo));
        FormFixture f(dir.path(), true);
        TForm1& form = *f.form;
        // The page has to be larger than the view. Without a scroll range the scroll bar and
        // offset checks below would prove nothing.
        form.PSEdit1->SetValue(kFullZoomPercent);
        ClickFile(form, 0);
        QScrollBar* across = form.ImgView->horizontalScrollBar();
        QScrollBar* down = form.ImgView->verticalScrollBar();
        QVERIFY(across->maximum() > 0 && down->maximum() > 0);

        // Counts paint events per widget. It is declared after the fixture, so it is destroyed
        // first, and Qt drops a destroyed filter from the widgets it watched.
        struct PaintCounter : QObject {
            QHash<QObject*, int> paints;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++paints[watched];
                // Returning false lets the event go on to the widget, so counting does not stop
                // the painting.
                return false;
            }
        } counter;
        // The view's frame is painted by ImgView itself and the page by its viewport, so the two
        // are counted apart: the first must stay at zero while the second must not.
        const QList<QWidget*> unchanged {form.ImgView, across, down, form.ud1};
        for (QWidget* widget : unchanged + QList<QWidget*> {form.ImgView->viewport()})
            widget->installEventFilter(&counter);
        // The first page's repaints and the layout passes they start run out.
        for (int pass = 0; pass < 10; ++pass)
            QCoreApplication::processEvents();
        // Whatever was painted for the first page is forgotten here, so the counts below belong to
        // the second click.
        counter.paints.clear();

        ClickFile(form, 1);
        // Paints are delivered later through the event loop. Waiting for the viewport's paint
        // gives the others their chance to happen, so a zero count afterwards means something.
        QTRY_VERIFY(counter.paints.value(form.ImgView->viewport()) > 0);
        for (QWidget* widget : unchanged)
            QVERIFY2(counter.paints.value(widget) == 0, widget->metaObject()->className());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.FileListBox1));

        // Scrolls away from the corner first; otherwise the offset would be zero whether or not
        // the new page reset it.
        across->setValue(across->maximum() / 2);
        down->setValue(down->maximum() / 2);
        ClickFile(form, 2);
        QCOMPARE(form.ImgView->ScrollOffset(), QPoint(0, 0));
    }

    // The click that brings the window to the front reaches the list before
    // the window is active; the arrow keys must still walk the list after it.
    void clickOnTheListOfAnInactiveWindowKeepsTheArrowKeys()
    {
        QTemporaryDir dir;
        QVERIFY(WriteTestFile(dir.filePath("1.jpg"), PhotoJpeg(300, 200)));
        QVERIFY(WriteTestFile(dir.filePath("2.jpg"), PhotoJpeg(600, 300)));
        QVERIFY(WriteTestFile(dir.filePath("3.jpg"), PhotoJpeg(90, 60)));
        FormFixture f(dir.path(), true);
        TForm1& form = *f.form;
        ClickFile(form, 0);
        // Moves the focus off the list, so that finding it there at the end can only come from the
        // click made while the window was inactive.
        QTest::mouseClick(form.ImgView->viewport(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.ImgView));

        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!form.isActiveWindow());
        ClickFile(form, 1);
        QCOMPARE(form.ImgView->Canvas().size(), QSize(640, 340));

        form.activateWindow();
        QTRY_VERIFY(form.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.FileListBox1));
        // Sent to whichever widget has the focus, as a real key press would be, and not to the
        // list by name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(form.FileListBox1->currentRow(), 2);
        QCOMPARE(form.ImgView->Canvas().size(), QSize(96, 66));
    }

    void brokenFrameFileKeepsThePhoto()
    {
        QTemporaryDir dir;
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), PhotoJpeg(300, 200, kFullExif)));
        QVERIFY(WriteTestFile(dir.filePath("Torn.frm"), "GIF89a, not a JPEG"));
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        QCOMPARE(form.ComboBox3->count(), 5);
        // Torn.frm is the last of the five entries, at index 4; the error text below names it,
        // which confirms the choice.
        form.ComboBox3->setCurrentIndex(4);
        form.CheckBox8->setChecked(true);
        ClickFile(form, 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QMessageBox* box = ErrorBox(form);
        QVERIFY(box);
        QVERIFY2(box->text().contains("Not a JPEG file"), qPrintable(box->text()));
        QVERIFY2(box->text().contains(dir.filePath("Torn.frm")), qPrintable(box->text()));
        const QList<TBitmapLayer*> layers = PageLayers(form);
        // Only the photo remains. The stamps are absent as well, although the EXIF data and
        // CheckBox8 ask for them, so a frame that fails to load ends the build after the photo.
        QCOMPARE(layers.size(), 1);
        QCOMPARE(layers[0]->Bitmap().size(), QSize(300, 200));
        QCOMPARE(int(form.CurrentPage().rows.size()), 1);
        box->close();
    }

    // A photo that ends early gives its page and a note naming the file,
    // without a box to close; the next whole photo takes the note away.
    void truncatedPhotoIsNoted()
    {
        QTemporaryDir dir;
        const QByteArray whole = PhotoJpeg(300, 200);
        // Half of the bytes still hold the header, so the picture's size is known and the page
        // gets its full 320 x 220 canvas.
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), whole.left(whole.size() / 2)));
        QVERIFY(WriteTestFile(dir.filePath("b.jpg"), whole));
        FormFixture f(dir.path(), true);
        TForm1& form = *f.form;
        const auto* note = form.findChild<QLabel*>(QStringLiteral("pageNote"));
        QVERIFY(note);
        ClickFile(form, 0);
        QVERIFY(!ErrorBox(form));
        QCOMPARE(form.ImgView->Canvas().size(), QSize(320, 220));
        QVERIFY(note->isVisible());
        // The view narrows (scroll bars coming, a smaller window): the note
        // stays in its corner, whole.
        const QWidget* view = note->parentWidget();
        // The height is taken before the resize so that the wait below can tell when the new
        // layout has reached the view.
        const int heightBefore = view->height();
        form.ImgView->resize(form.ImgView->width(), form.ImgView->height() - 60);
        QTRY_VERIFY(view->height() < heightBefore);
        QVERIFY2(view->rect().contains(note->geometry()), "the note is cut off");
        // QRect::bottom is the last row inside the rectangle, so this leaves 8 free rows: in a
        // view 400 high the note ends at row 391 and rows 392 to 399 stay clear.
        QCOMPARE(note->geometry().bottom(), view->height() - 9);
        QCOMPARE(note->text(), dir.filePath("a.jpg") + QStringLiteral(": the JPEG data ends early"));
        ClickFile(form, 1);
        QVERIFY(!note->isVisible());
    }

    // With CheckBox4 off, the border is the value in ud1 and is no longer worked out from the
    // photo.
    void autoOffUsesTheSpin()
    {
        QTemporaryDir dir;
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), PhotoJpeg(640, 480, kFullExif)));
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        QVERIFY(!form.xw->isEnabled());
        form.CheckBox4->setChecked(false);
        QVERIFY(form.xw->isEnabled());
        QVERIFY(form.ud1->isEnabled());
        form.ud1->setValue(0);
        ClickFile(form, 0);
        // A border of 0 makes the canvas exactly the photo's size, so the stamp has no strip of
        // its own and must lie over the picture.
        QCOMPARE(form.ImgView->Canvas().size(), QSize(640, 480));
        // The date stamp overlaps the photo, its right edge on the canvas's.
        const QList<TBitmapLayer*> layers = PageLayers(form);
        QCOMPARE(layers.size(), 2);
        QCOMPARE(layers[1]->Location().right, 640.0f);
        QCOMPARE(layers[1]->Location().bottom, 480.0f);
        form.CheckBox4->setChecked(true);
        QVERIFY(!form.xw->isEnabled());
    }

    // A colour or pattern change repaints the canvas under the same layers.
    void fillChangesRepaintOnlyTheCanvas()
    {
        QTemporaryDir dir;
        QVERIFY(WriteTestFile(dir.filePath("a.jpg"), PhotoJpeg(300, 200, kFullExif)));
        QImage pattern(5, 5, QImage::Format_ARGB32);
        pattern.fill(qRgb(1, 2, 3));
        QVERIFY(pattern.save(dir.filePath("pattern.png")));
        QVERIFY(WriteTestFile(dir.filePath("broken.png"), "not a png"));
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        ClickFile(form, 0);
        // The pointers are kept and compared later: equal lists mean that the very same layer
        // objects are still there, not rebuilt ones that look alike.
        const QList<TBitmapLayer*> before = PageLayers(form);
        QCOMPARE(before.size(), 2);

        WhenDialogOpens<QColorDialog>([](QColorDialog* d) {
            d->setCurrentColor(QColor(10, 200, 30));
            d->accept();
        });
        form.Panel9Click();
        QVERIFY(form.RadioButton1->isChecked());
        QCOMPARE(form.Panel10->Color(), QColor(10, 200, 30));
        QImage green(320, 220, QImage::Format_ARGB32);
        green.fill(qRgb(10, 200, 30));
        // The whole canvas is one colour, even under the photo, because the photo and the stamp
        // are separate layers and are not drawn into it.
        QCOMPARE(form.ImgView->Canvas(), green);
        QCOMPARE(PageLayers(form), before);

        // A cancelled dialog must leave the swatch as it was.
        WhenDialogOpens<QColorDialog>([](QColorDialog* d) { d->reject(); });
        form.Panel9Click();
        QCOMPARE(form.Panel10->Color(), QColor(10, 200, 30));

        const QString patternPath = dir.filePath("pattern.png");
        WhenDialogOpens<QFileDialog>([patternPath](QFileDialog* d) { ChooseFile(d, patternPath); });
        form.Image327Click();
        QVERIFY(form.RadioButton2->isChecked());
        QCOMPARE(form.Image327->Bitmap().size(), QSize(5, 5));
        // Row 219 is the last of the 220, far beyond the 5 x 5 pattern, so its colour there shows
        // that the pattern is repeated across the canvas.
        QCOMPARE(form.ImgView->Canvas().pixel(317, 219), qRgb(1, 2, 3));
        QCOMPARE(PageLayers(form), before);

        // Back to colour: the canvas shows the swatch again.
        form.RadioButton1->setChecked(true);
        QCOMPARE(form.ImgView->Canvas(), green);

        // A pattern that does not load: the error, the old pattern, pattern mode.
        const QString brokenPath = dir.filePath("broken.png");
        WhenDialogOpens<QFileDialog>([brokenPath](QFileDialog* d) { ChooseFile(d, brokenPath); });
        form.Image327Click();
        // Colour mode was on just before, so this shows that picking a file switches to pattern
        // mode even when the file fails to load; the 5 x 5 size below shows that the earlier
        // pattern is kept.
        QVERIFY(form.RadioButton2->isChecked());
        QCOMPARE(form.Image327->Bitmap().size(), QSize(5, 5));
        QMessageBox* box = ErrorBox(form);
        QVERIFY(box);
        QVERIFY2(box->text().contains("broken.png"), qPrintable(box->text()));
        box->close();
    }

    // The swatch may change without a page, but the canvas must stay empty: there is nothing to
    // repaint yet.
    void colourWithoutPageChangesNoPixels()
    {
        QTemporaryDir dir;
        FormFixture f(dir.path());
        TForm1& form = *f.form;
        WhenDialogOpens<QColorDialog>([](QColorDialog* d) {
            d->setCurrentColor(Qt::blue);
            d->accept();
        });
        form.Panel9Click();
        QVERIFY(form.ImgView->CanvasEmpty());
        QCOMPARE(form.Panel10->Color(), QColor(Qt::blue));
        // An empty list: a click does nothing.
        form.FileListBox1Click();
        QVERIFY(form.ImgView->CanvasEmpty());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestPagesForm)
#include "tst_pages_form.moc"
