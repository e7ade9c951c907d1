// The main window as it starts: its controls, the discovery of frame and
// title files, the clip picture and the splash.

#include "form_fixture.h"

#include "raster/builtin_pictures.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"
#include "widgets/image_control.h"
#include "widgets/panel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Discovered frames are appended after these four, so the first one sits at index 4 and the second
// at index 5. The tests below rely on those positions.
const QStringList kFrameItems {"Blank", "Hand crop.FRM", "Knife crop.FRM", "Soft crop.FRM"};
// Three fixed titles, so a discovered title starts at index 3.
const QStringList kTitleItems {"Impact.TTL", "Hand.TTL", "Under.TTL"};

// Returns the texts in list order, so comparing the result checks order and count as well as
// presence.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    return items;
}

QStringList Entries(const FileListBox* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        names << list->item(i)->text();
    }
    return names;
}

// Builds the text expected of a discovered entry: Item("/p", "a.frm") gives "a.frm", 49 blanks and
// "~/p/a.frm". The directory must not end in a slash, since one is added here, which is why
// callers pass cleaned paths.
QString Item(const QString& dir, const QString& name)
{
    return name + QString(49, ' ') + "~" + dir + "/" + name;
}

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnvironment {
public:
    // The old state is read in the initialiser list, before the body overwrites the variable. The
    // name is kept as a pointer, so it must outlive the object; the callers pass string literals.
    ScopedEnvironment(const char* name, const QString& value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // flag decides between putting the old value back and removing the variable.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a newer value, so copying is
    // ruled out.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace

// The tests that look at start-up each build their own FormFixture over a temporary directory
// filled beforehand, because the window reads its files while it is constructed. The directory is
// declared before the fixture and so outlives it. Only the control name test shares one window
// between its rows.
class TestForm : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_sharedDir;
    // Stays null until the first row of everyDesignerControlIsNamed needs it. It is declared after
    // its directory, so it would also be destroyed first without cleanupTestCase.
    std::unique_ptr<FormFixture> m_shared;

private slots:
    void cleanupTestCase()
    {
        // The window goes before the directory it was started in, the reverse of the order in
        // which they were made.
        m_shared.reset();
        m_sharedDir.reset();
    }

    // One row per name, so a missing control is reported by its name and the remaining names are
    // still checked.
    void everyDesignerControlIsNamed_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Panel1", "PageControl1", "TabSheet1", "TabSheet2", "TabSheet3", "Image1", "CheckBox1",
                 "Image2", "CheckBox2", "Image3", "CheckBox3", "Image8", "CheckBox6", "Label2", "PSEdit1",
                 "SpeedButton7", "SpeedButton18", "SpeedButton5", "Label7", "PSEdit2", "Image7", "CheckBox5",
                 "ScrollBox1", "layerspanel", "Panel13", "SpeedButton8", "SpeedButton1", "SpeedButton2", "SpeedButton4",
                 "DriveComboBox1", "DirectoryListBox2", "FileListBox1", "ComboBox3", "CheckBox7", "Panel5", "CheckBox8",
                 "Panel50", "Panel19", "Calendar1", "SpeedButton12", "Label3", "SpeedButton13", "Panel22", "Panel24",
                 "Panel25", "Panel27", "Panel28", "Panel29", "Panel34", "ComboBox1", "ComboBox2", "SpeedButton9",
                 "holi", "Image325", "Image326", "Image321", "Image4", "Image5", "Image6", "Panel39", "Panel40",
                 "Panel41", "CheckBox4", "xw", "ud1", "Label6", "RadioButton1", "Panel10", "RadioButton2", "Panel14",
                 "Image327", "Panel17", "GaugeBar1", "Label5", "SpeedButton3", "SpeedButton6", "ImgView", "Label1",
                 "Image322", "Image323", "Image324", "sa", "op", "cd", "PopupMenu1", "oclipboard1", "Right1", "Auto1",
                 "iled1", "Strectched1", "ile1", "Setwallpaper1"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void everyDesignerControlIsNamed()
    {
        QFETCH(QString, name);
        // The first row to run builds the window and later rows reuse it. That is enough here
        // because the test only looks controls up and changes nothing.
        if (!m_shared) {
            m_sharedDir = std::make_unique<QTemporaryDir>();
            m_shared = std::make_unique<FormFixture>(m_sharedDir->path());
        }
        // The search is recursive and asks for QObject, so actions, menus and dialogs are found as
        // well as widgets. The name compared is the objectName, not the C++ member.
        QVERIFY(m_shared->form->findChild<QObject*>(name) != nullptr);
    }

    void windowStartsAsDesigned()
    {
        QTemporaryDir dir;
        FormFixture f(dir.path());
        TForm1& w = *f.form;
        QCOMPARE(w.objectName(), QString("Form1"));
        QCOMPARE(w.windowTitle(), QString("Fotavel"));
        QCOMPARE(w.minimumSize(), QSize(800, 600));
        QCOMPARE(w.size(), QSize(800, 600));
        QCOMPARE(w.pos(), QPoint(286, 193));

        QCOMPARE(w.PageControl1->count(), 3);
        QCOMPARE(w.PageControl1->tabText(0), QString("Layers"));
        QCOMPARE(w.PageControl1->tabText(1), QString("Run"));
        QCOMPARE(w.PageControl1->tabText(2), QString("Calendar"));
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet2);
        QCOMPARE(w.Panel1->width(), 185);
        QCOMPARE(w.Panel40->height(), 26);

        // Nothing selected: the per-layer boxes are disabled.
        for (QCheckBox* box : {w.CheckBox1, w.CheckBox2, w.CheckBox3, w.CheckBox5, w.CheckBox6}) {
            // The message carries the box's name, since a bare failure inside the loop would not
            // tell which one was enabled.
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
        }
        QCOMPARE(w.PSEdit1->text(), QString("30"));
        // The slider edit grows to its minimum height for the font.
        QCOMPARE(w.PSEdit1->pos(), QPoint(40, 4));
        QCOMPARE(w.PSEdit1->width(), 44);
        // The height depends on the font of the machine, so only a lower bound is checked: 21, or
        // the edit's own minimum if that is larger.
        QVERIFY(w.PSEdit1->height() >= std::max(21, w.PSEdit1->MinimumHeight()));
        QCOMPARE(w.PSEdit2->text(), QString("255"));
        QCOMPARE(ControlTag(w.SpeedButton7), 3);
        QCOMPARE(ControlTag(w.SpeedButton18), 2);
        QCOMPARE(ControlTag(w.SpeedButton5), 1);
        QCOMPARE(ControlTag(w.SpeedButton8), 2);
        QCOMPARE(ControlTag(w.SpeedButton1), 2);
        QCOMPARE(ControlTag(w.SpeedButton2), 4);
        QCOMPARE(ControlTag(w.SpeedButton4), 8);
        QCOMPARE(ControlTag(w.Panel5), 1);
        QCOMPARE(ControlTag(w.Panel50), 2);
        QCOMPARE(ControlTag(w.iled1), 1);
        QCOMPARE(ControlTag(w.Strectched1), 2);

        QVERIFY(w.CheckBox7->isChecked());
        // In a Qt button text "&&" stands for one visible ampersand; a single one would mark a
        // shortcut key instead.
        QCOMPARE(w.CheckBox7->text(), QString("Photo Date && Time"));
        QVERIFY(!w.CheckBox8->isChecked());
        QCOMPARE(w.Panel5->Color(), QColor(176, 0, 13));
        QCOMPARE(w.Panel50->Color(), QColor(0, 64, 64));
        QCOMPARE(w.Panel10->Color(), QColor(Qt::white));
        QCOMPARE(w.Panel22->Color(), QColor(176, 0, 13));
        QCOMPARE(w.Panel34->Color(), QColor(192, 192, 192));

        QVERIFY(w.CheckBox4->isChecked());
        QVERIFY(!w.xw->isEnabled());
        QVERIFY(!w.ud1->isEnabled());
        QCOMPARE(w.xw->text(), QString("0"));
        QCOMPARE(w.ud1->value(), 0);
        QCOMPARE(w.ud1->maximum(), 100);
        QVERIFY(w.RadioButton2->isChecked());
        QVERIFY(!w.RadioButton1->isChecked());
        QCOMPARE(w.GaugeBar1->minimum(), 50);
        QCOMPARE(w.GaugeBar1->maximum(), 100);
        QCOMPARE(w.GaugeBar1->value(), 100);
        QCOMPARE(w.Label5->text(), QString("100%"));
        // isHidden is true for a child only when it was hidden itself. !isVisible would also hold
        // for a control that merely sits on a tab or window not being shown, and so would prove
        // nothing.
        QVERIFY(w.SpeedButton6->isHidden());
        QVERIFY(w.Label1->isHidden());
        QVERIFY(w.holi->isHidden());

        // The casts give the braced list one element type, without which the loop would not
        // compile. pixelSize returns -1 for a font sized in points, so the check also proves that
        // the size was set in pixels.
        for (QWidget* list : {static_cast<QWidget*>(w.DriveComboBox1), static_cast<QWidget*>(w.DirectoryListBox2),
                 static_cast<QWidget*>(w.FileListBox1)}) {
            QCOMPARE(list->font().pixelSize(), 12);
        }
        QCOMPARE(w.Calendar1->firstDayOfWeek(), Qt::Sunday);
        // Compared with the fixture's fixed date rather than the clock, so the result does not
        // depend on the day the test runs.
        QCOMPARE(w.Calendar1->selectedDate(), kFixtureToday);
        QCOMPARE(w.ImgView->Scale(), 0.3f);
        QVERIFY(w.ImgView->CanvasEmpty());
        QCOMPARE(w.ImgView->PopupMenu(), w.PopupMenu1);
        QCOMPARE(w.ImgView->Stage(0), ImgView::StageKind::Custom);
    }

    void noResourceFilesLeavesDesignerItems()
    {
        QTemporaryDir dir;
        // The photo shows that an ordinary picture reaches the file list but adds nothing to the
        // frame and title boxes.
        QVERIFY(WriteTestJpeg(dir.filePath("photo.jpg"), {8, 8}, Qt::red));
        FormFixture f(dir.path());
        QCOMPARE(Items(f.form->ComboBox3), kFrameItems);
        QCOMPARE(Items(f.form->ComboBox1), kFrameItems);
        QCOMPARE(Items(f.form->ComboBox2), kTitleItems);
        for (QComboBox* box : {f.form->ComboBox1, f.form->ComboBox2, f.form->ComboBox3}) {
            QCOMPARE(box->currentIndex(), 0);
            QVERIFY(!box->isEditable());
        }
        QCOMPARE(Entries(f.form->FileListBox1), QStringList {"photo.jpg"});
        QCOMPARE(f.form->FileListBox1->currentRow(), -1);
    }

    void framesAndTitlesAreDiscovered()
    {
        QTemporaryDir dir;
        // Item paths are compared as text, so the expected directory has to be in the same cleaned
        // form as the one the window writes into its items.
        const QString d = QDir::cleanPath(dir.path());
        // Every file gets valid JPEG content, so only the extension decides where it is listed.
        // The mixed case covers matching without regard to case, and p4.jpe must appear nowhere.
        for (const char* name : {"b-upper.FRM", "a-lower.frm", "Zed.ttl", "alpha title.TTL", "p1.JPG", "p2.jpg",
                 "P3.JPEG", "p0.jpeg", "p4.jpe"}) {
            QVERIFY(WriteTestJpeg(dir.filePath(name), {8, 8}, Qt::blue));
        }
        FormFixture f(dir.path());
        // Names are sorted without regard to case. The title pair below shows it: "alpha
        // title.TTL" comes before "Zed.ttl", while plain character order would put the capital Z
        // first.
        const QStringList frames = kFrameItems + QStringList {Item(d, "a-lower.frm"), Item(d, "b-upper.FRM")};
        QCOMPARE(Items(f.form->ComboBox3), frames);
        QCOMPARE(Items(f.form->ComboBox1), frames);
        // The extra parentheses are needed because QCOMPARE is a macro: the preprocessor would
        // take the comma inside the braces as a separator between arguments.
        QCOMPARE(
            Items(f.form->ComboBox2), kTitleItems + (QStringList {Item(d, "alpha title.TTL"), Item(d, "Zed.ttl")}));
        // Index 5 is the second discovered frame, after the four fixed entries and a-lower.frm.
        QCOMPARE(TForm1::ResourceItemPath(f.form->ComboBox3->itemText(5)), d + "/b-upper.FRM");
        // Discovery ends on the photos, by either extension, none of them selected.
        QCOMPARE(Entries(f.form->FileListBox1), (QStringList {"p0.jpeg", "p1.JPG", "p2.jpg", "P3.JPEG"}));
        QCOMPARE(f.form->FileListBox1->currentRow(), -1);

        // Selecting entries during discovery is not a click of the user.
        QSignalSpy clicks(f.form->FileListBox1, &FileListBox::Click);
        f.form->DiscoverResources();
        QCOMPARE(clicks.count(), 0);
        // Discovery appends without clearing the box: the 6 entries, 4 fixed and 2 found, become 8
        // after the second run.
        QCOMPARE(f.form->ComboBox3->count(), frames.size() + 2);
    }

    // Each item's path lies beyond the blanks after its name; the open
    // lists keep the box's width, so the path stays out of sight there too.
    void openResourceListsKeepTheBoxWidth()
    {
        QTemporaryDir dir;
        QVERIFY(WriteTestJpeg(dir.filePath("frame.frm"), {8, 8}, Qt::blue));
        QVERIFY(WriteTestJpeg(dir.filePath("title.ttl"), {8, 8}, Qt::blue));
        FormFixture f(dir.path(), true);
        for (QComboBox* list : {f.form->ComboBox3, f.form->ComboBox1, f.form->ComboBox2}) {
            list->window()->activateWindow();
            list->showPopup();
            // The view is only a child of the popup; its window is the container whose width and
            // position the user sees.
            QWidget* popup = list->view()->window();
            QTRY_VERIFY(popup->isVisible());
            QCOMPARE(popup->width(), list->width());
            // The left edges must match too, since a popup of the right width could still be
            // shifted sideways.
            QCOMPARE(popup->x(), list->mapToGlobal(QPoint(0, 0)).x());
            list->hidePopup();
        }
    }

    void viewHasTheFocusAtStart()
    {
        QTemporaryDir dir;
        FormFixture f(dir.path(), true);
        QApplication::setActiveWindow(f.form.get());
        // No widget has the application's focus while the window is inactive, so activation is
        // awaited first. The focus itself may arrive with a later event, hence the retrying
        // comparison.
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QTRY_COMPARE(QApplication::focusWidget(), f.form->ImgView);
    }

    void awkwardNamesAreListedAndResolved()
    {
        QTemporaryDir dir;
        const QString d = QDir::cleanPath(dir.path());
        // The names hold a tilde, blanks and Hangul, in the order the list must give them. The
        // tilde matters most, as it is also part of the separator in the resource items.
        const QStringList photos {"a~b.jpg", "B with blanks.JPG", "사진 2.jpg"};
        for (const QString& name : photos + QStringList {"틀~ 1.Frm", "not a photo.png"}) {
            QVERIFY(WriteTestJpeg(dir.filePath(name), {8, 8}, Qt::green));
        }
        FormFixture f(dir.path());
        QCOMPARE(Entries(f.form->FileListBox1), photos);
        for (int i = 0; i < photos.size(); ++i) {
            QCOMPARE(f.form->FileListBox1->ItemPath(i), d + "/" + photos[i]);
        }
        // The first discovered frame. Its name contains a tilde of its own, so cutting the item at
        // the first tilde would give a wrong path; the run of 49 blanks has to be part of the
        // match.
        const QString item = f.form->ComboBox3->itemText(4);
        QCOMPARE(item, Item(d, "틀~ 1.Frm"));
        QCOMPARE(TForm1::ResourceItemPath(item), d + "/틀~ 1.Frm");
        // Opening the way back to the disk shows that the Hangul name survived the trip through
        // the item text.
        QVERIFY(QFileInfo::exists(TForm1::ResourceItemPath(item)));
    }

    void resourceItemPath_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("path");
        const QString sep = QString(49, ' ') + "~";
        QTest::newRow("plain") << "a.frm" + sep + "/home/u/a.frm"
                               << "/home/u/a.frm";
        QTest::newRow("tilde in name") << "x~y.frm" + sep + "/p/x~y.frm"
                                       << "/p/x~y.frm";
        // The first separator counts. Cutting at the last one would leave only ".ttl" instead of
        // the whole path.
        QTest::newRow("separator-like text in path") << "n.ttl" + sep + "/d/" + QString(49, ' ') + "~.ttl"
                                                     << "/d/" + QString(49, ' ') + "~.ttl";
        // Joining the root with a plain "/" would give "//r.frm"; the path must come out as
        // "/r.frm".
        QTest::newRow("root directory") << "r.frm" + sep + JoinPath("/", "r.frm") << "/r.frm";
        // An item without the separator has no file behind it and gives an empty path.
        QTest::newRow("designer item") << "Blank"
                                       << "";
    }
    void resourceItemPath()
    {
        QFETCH(QString, item);
        QFETCH(QString, path);
        QCOMPARE(TForm1::ResourceItemPath(item), path);
    }

    // Colour and mask are taken only as a pair: with either file missing, both pictures stay built
    // in.
    void clipPicture_data()
    {
        QTest::addColumn<bool>("withRgb");
        QTest::addColumn<bool>("withAlpha");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("both") << true << true << true;
        QTest::newRow("only rgb.jpg") << true << false << false;
        QTest::newRow("only alpha.jpg") << false << true << false;
    }
    void clipPicture()
    {
        QFETCH(bool, withRgb);
        QFETCH(bool, withAlpha);
        QFETCH(bool, loaded);
        const QImage builtInColor = builtin::LoadBuiltinPicture(builtin::kClipColor);
        const QImage builtInMask = builtin::LoadBuiltinPicture(builtin::kClipMask);
        // Without this guard two null images would compare equal below and the fallback rows would
        // pass with no picture at all.
        QVERIFY(!builtInColor.isNull() && !builtInMask.isNull());
        QTemporaryDir dir;
        if (withRgb) {
            QVERIFY(WriteTestJpeg(dir.filePath("rgb.jpg"), {30, 20}, Qt::red));
        }
        if (withAlpha) {
            QVERIFY(WriteTestJpeg(dir.filePath("alpha.jpg"), {30, 20}, Qt::white));
        }
        FormFixture f(dir.path());
        if (loaded) {
            QCOMPARE(f.form->Image323->Bitmap().size(), QSize(30, 20));
            QCOMPARE(f.form->Image324->Bitmap().size(), QSize(30, 20));
            // JPEG is lossy, so the middle pixel is only required to be nearly full red.
            QVERIFY(qRed(f.form->Image323->Bitmap().pixel(15, 10)) > 240);
        } else {
            QCOMPARE(f.form->Image323->Bitmap(), builtInColor);
            QCOMPARE(f.form->Image324->Bitmap(), builtInMask);
        }
    }

    void unreadableClipIsReportedOnce_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::newRow("rgb.jpg") << "rgb.jpg";
        QTest::newRow("alpha.jpg") << "alpha.jpg";
    }
    // The error shows once; the built-in clip stays whole (colour and mask
    // together) and the frame and title lists are filled as without it.
    void unreadableClipIsReportedOnce()
    {
        QFETCH(QString, broken);
        QTemporaryDir dir;
        QVERIFY(WriteTestJpeg(dir.filePath("rgb.jpg"), {30, 20}, Qt::red));
        QVERIFY(WriteTestJpeg(dir.filePath("alpha.jpg"), {30, 20}, Qt::white));
        // Overwrites one of the two valid files, so each row has exactly one broken half.
        QVERIFY(WriteTestFile(dir.filePath(broken), "this is not a picture"));
        QVERIFY(WriteTestJpeg(dir.filePath("frame.frm"), {8, 8}, Qt::white));
        FormFixture f(dir.path());

        // Collects all the boxes rather than the first, so that a second report of the same
        // failure would be noticed.
        const QList<QMessageBox*> boxes = f.form->findChildren<QMessageBox*>("errorBox");
        QCOMPARE(boxes.size(), 1);
        QMessageBox* box = boxes.front();
        QTRY_VERIFY(box->isVisible());
        QVERIFY2(box->text().contains(QDir(dir.path()).filePath(broken)), qPrintable(box->text()));
        QCOMPARE(f.form->Image323->Bitmap(), builtin::LoadBuiltinPicture(builtin::kClipColor));
        QCOMPARE(f.form->Image324->Bitmap(), builtin::LoadBuiltinPicture(builtin::kClipMask));
        QCOMPARE(Items(f.form->ComboBox3), kFrameItems + QStringList {Item(QDir::cleanPath(dir.path()), "frame.frm")});
        for (QComboBox* combo : {f.form->ComboBox1, f.form->ComboBox2, f.form->ComboBox3}) {
            QCOMPARE(combo->currentIndex(), 0);
        }
        QCOMPARE(f.form->PageControl1->currentWidget(), f.form->TabSheet2);
        box->accept();
        // findChild also finds hidden boxes, so this waits until the box is really deleted, not
        // just closed.
        QTRY_VERIFY(f.form->findChild<QMessageBox*>("errorBox") == nullptr);
    }

    // Frames and titles of the user's data folder and of the system's data
    // folders follow the start-up directory's, in the XDG order.
    void userFramesAndTitlesFollowTheStartupDirectory()
    {
        QTemporaryDir root;
        const QString r = QDir::cleanPath(root.path());
        const QString start = r + "/start";
        const QString home = r + "/data-home/fotavel";
        const QString dirs[] = {r + "/data-dir1/fotavel", r + "/data-dir2/fotavel"};
        // The first system folder deliberately gets no titles directory: its absence must not stop
        // the search from reaching the titles of the second.
        for (const QString& folder :
            {start, home + "/frames", home + "/titles", dirs[0] + "/frames", dirs[1] + "/frames", dirs[1] + "/titles"})
            QVERIFY(QDir().mkpath(folder));
        // "not a frame.jpg" lies in a frames folder but has the wrong extension, so it must show
        // up neither among the frames nor in the photo list.
        for (const QString& path : {start + "/s.frm", start + "/s.ttl", start + "/photo.jpg", home + "/frames/h.FRM",
                 home + "/frames/not a frame.jpg", home + "/titles/h.ttl", dirs[0] + "/frames/d1.frm",
                 dirs[1] + "/frames/d2.frm", dirs[1] + "/titles/d2.ttl"})
            QVERIFY(WriteTestJpeg(path, {8, 8}, Qt::white));
        // Both variables must be set before the window is constructed, because discovery runs
        // then. They are restored when the test ends, even if a check fails and returns early.
        const ScopedEnvironment dataHome("XDG_DATA_HOME", r + "/data-home");
        const ScopedEnvironment dataDirs("XDG_DATA_DIRS", r + "/data-dir1:" + r + "/data-dir2");

        FormFixture f(start);
        const QStringList frames = kFrameItems
            + QStringList {Item(start, "s.frm"), Item(home + "/frames", "h.FRM"), Item(dirs[0] + "/frames", "d1.frm"),
                Item(dirs[1] + "/frames", "d2.frm")};
        QCOMPARE(Items(f.form->ComboBox1), frames);
        QCOMPARE(Items(f.form->ComboBox3), frames);
        const QStringList titles = kTitleItems
            + QStringList {Item(start, "s.ttl"), Item(home + "/titles", "h.ttl"), Item(dirs[1] + "/titles", "d2.ttl")};
        QCOMPARE(Items(f.form->ComboBox2), titles);
        // Discovery visits several other folders, yet the file list has to end up back on the
        // start-up directory with its photos.
        QCOMPARE(f.form->FileListBox1->Directory(), start);
        QCOMPARE(Entries(f.form->FileListBox1), QStringList {"photo.jpg"});
    }

    // rgb.jpg and alpha.jpg come from the start-up directory unless it is
    // the home folder; then from the user's data folder.
    void clipPictureFolder_data()
    {
        QTest::addColumn<bool>("startInHome");
        QTest::addColumn<bool>("inStartup");
        QTest::addColumn<bool>("inDataHome");
        QTest::addColumn<QColor>("expected"); // invalid: the built-in clip
        QTest::newRow("start-up directory") << false << true << true << QColor(Qt::red);
        QTest::newRow("home: data folder") << true << true << true << QColor(Qt::blue);
        // The start-up folder does hold a red pair here, but as the home folder it is passed over,
        // and the built-in clip remains.
        QTest::newRow("home: none in data folder") << true << true << false << QColor();
        QTest::newRow("elsewhere: data folder unused") << false << false << true << QColor();
    }
    void clipPictureFolder()
    {
        QFETCH(bool, startInHome);
        QFETCH(bool, inStartup);
        QFETCH(bool, inDataHome);
        QFETCH(QColor, expected);
        QTemporaryDir root;
        const QString home = root.filePath("home");
        const QString other = root.filePath("photos");
        const QString data = root.filePath("data");
        const QString start = startInHome ? home : other;
        for (const QString& folder : {home, other, data + "/fotavel"})
            QVERIFY(QDir().mkpath(folder));
        // The start-up pair is red and the data folder's is blue, so the colour of the loaded clip
        // tells which folder it came from.
        if (inStartup) {
            QVERIFY(WriteTestJpeg(start + "/rgb.jpg", {30, 20}, Qt::red));
            QVERIFY(WriteTestJpeg(start + "/alpha.jpg", {30, 20}, Qt::white));
        }
        if (inDataHome) {
            QVERIFY(WriteTestJpeg(data + "/fotavel/rgb.jpg", {24, 16}, Qt::blue));
            QVERIFY(WriteTestJpeg(data + "/fotavel/alpha.jpg", {24, 16}, Qt::white));
        }
        // Qt takes the home folder from HOME on Unix, so this makes the temporary folder count as
        // home for the window built below.
        const ScopedEnvironment homeVariable("HOME", home);
        const ScopedEnvironment dataHome("XDG_DATA_HOME", data);
        FormFixture f(start);
        const QImage& color = f.form->Image323->Bitmap();
        if (!expected.isValid()) {
            QCOMPARE(color, builtin::LoadBuiltinPicture(builtin::kClipColor));
            return;
        }
        const QRgb middle = color.pixel(color.width() / 2, color.height() / 2);
        // The tolerance of 16 allows for JPEG loss, while red and blue remain far apart.
        QVERIFY2(qAbs(qRed(middle) - expected.red()) < 16 && qAbs(qBlue(middle) - expected.blue()) < 16,
            qPrintable(QColor(middle).name()));
    }

    void splashIsDrawnInViewPixels()
    {
        QTemporaryDir dir;
        FormFixture f(dir.path(), true);
        ImgView* view = f.form->ImgView;
        view->RenderBuffer();
        // A separate copy, so that the later calls of RenderBuffer cannot alter the picture used
        // for comparison.
        const QImage atStart = view->Buffer().copy();
        // The loops below read pixels up to x = 239 and y = 59, so the view has to be larger than
        // that.
        QVERIFY(atStart.width() > 300 && atStart.height() > 100);

        // Black everywhere but the text and the icon.
        QCOMPARE(atStart.pixel(2, 2), 0xFF000000u);
        QCOMPARE(atStart.pixel(atStart.width() - 1, atStart.height() - 1), 0xFF000000u);
        // The text is the colour $33FFFF at opacity $66 over black: green and
        // blue at most $66, red at most $33 * $66 / $FF = 20.
        int textPixels = 0;
        for (int y = 19; y < 60; ++y) {
            for (int x = 80; x < 240; ++x) {
                const QRgb p = atStart.pixel(x, y);
                if (p != 0xFF000000u) {
                    ++textPixels;
                    // The limits are one above the computed 20 and $66 = 102, to allow for
                    // rounding. Smoothed glyph edges are darker and stay below them.
                    QVERIFY(qRed(p) <= 21 && qGreen(p) <= 103 && qBlue(p) <= 103);
                    // The text colour has equal green and blue, and blending over black scales
                    // both alike.
                    QCOMPARE(qGreen(p), qBlue(p));
                }
            }
        }
        // An area left entirely black would pass every check in the loop, so a minimum of text
        // pixels has to be found.
        QVERIFY2(textPixels > 100, qPrintable(QString::number(textPixels)));
        // Nothing of the text lies left of 80 or above 19.
        for (int y = 0; y < atStart.height(); ++y) {
            for (int x = 0; x < 80; ++x) {
                // Leaves out the icon's square, 32 by 32 pixels from (40, 22), which is compared
                // on its own below.
                if (x < 40 || x >= 72 || y < 22 || y >= 54) {
                    QCOMPARE(atStart.pixel(x, y), 0xFF000000u);
                }
            }
        }
        const QImage icon = f.form->Image322->Bitmap();
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                // Only the colour bits are compared, as the alpha of the icon and of the buffer
                // may differ.
                QCOMPARE(atStart.pixel(40 + x, 22 + y) & 0xFFFFFFu, icon.pixel(x, y) & 0xFFFFFFu);
            }
        }

        // Zooming changes nothing of the splash.
        view->SetScale(2.5f);
        view->RenderBuffer();
        QCOMPARE(view->Buffer(), atStart);
        // Nor does a small page in the middle of the view, away from it.
        view->SetCanvas(QImage(10, 10, QImage::Format_ARGB32));
        // A new QImage has undefined pixels, so the page is filled before it is drawn. Changed
        // comes after the direct edit and before the next rendering.
        view->MutableCanvas().fill(Qt::white);
        view->Changed();
        view->RenderBuffer();
        // Only the corner with the icon and the text is compared, because the page now covers part
        // of the middle.
        QCOMPARE(view->Buffer().copy(0, 0, 240, 60), atStart.copy(0, 0, 240, 60));
        const QPoint centre = view->CanvasRectInView().center().toPoint();
        // Shows that the page was really drawn, so the unchanged corner above means something. At
        // scale 2.5 the 10 pixel page is 25 view pixels wide, and its centre is well inside.
        QCOMPARE(view->Buffer().pixel(centre), 0xFFFFFFFFu);
    }
};

// Creates the QApplication the widgets need and runs the test slots. The include after it must
// stay, because a Q_OBJECT class defined in a .cpp file needs its generated code compiled in here.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
