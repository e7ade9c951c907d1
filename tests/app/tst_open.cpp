// Opening a photo or a folder from outside the window: OpenPath (the
// command line's argument) and files dropped on the window from a file
// manager, delivered through the window as the platform delivers them.

#include "form_fixture.h"

#include "widgets/ImgView.h"
#include "widgets/file_lists.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

namespace {

// The window's state that opening changes.
struct Opened {
    QString directory; // of the file list
    QString selected; // the file list's selected entry, empty for none
    QSize canvas; // the page's, empty for none

    bool operator==(const Opened&) const = default;
};

Opened StateOf(const TForm1& form)
{
    const QListWidgetItem* item = form.FileListBox1->currentItem();
    return {form.FileListBox1->Directory(), item != nullptr ? item->text() : QString(),
        form.ImgView->CanvasEmpty() ? QSize() : form.ImgView->Layers().Canvas().size()};
}

char* toString(const Opened& o)
{
    return qstrdup(qPrintable(QStringLiteral("{%1, \"%2\", %3x%4}")
                                  .arg(o.directory, o.selected)
                                  .arg(o.canvas.width())
                                  .arg(o.canvas.height())));
}

// Drags `urls` over the middle of the window and drops them there, through
// the window as a file manager's drag arrives. Returns whether the window
// took the drag when it entered.
bool DropOn(TForm1& form, const QList<QUrl>& urls, const QString& text = {})
{
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    QWindow* window = form.windowHandle();
    const QPointF at(form.width() / 2.0, form.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    const bool entered = enter.isAccepted();
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return entered;
}

} // namespace

class TestOpen : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    QString m_start; // the start-up directory, with a photo of its own
    QString m_other; // another folder of photos, with a sub-folder

private slots:
    void initTestCase()
    {
        const QString root = QDir::cleanPath(m_root.path());
        m_start = root + "/start";
        m_other = root + "/other";
        QVERIFY(QDir().mkpath(m_start) && QDir().mkpath(m_other + "/sub"));
        QVERIFY(WriteTestJpeg(m_start + "/here.jpg", {60, 40}, Qt::red));
        QVERIFY(WriteTestJpeg(m_other + "/a.jpg", {30, 20}, Qt::green));
        QVERIFY(WriteTestJpeg(m_other + "/b.JPG", {90, 60}, Qt::blue));
        QVERIFY(WriteTestJpeg(m_other + "/c.Jpeg", {30, 20}, Qt::blue));
        QVERIFY(WriteTestJpeg(m_other + "/d.png", {30, 20}, Qt::blue));
        QVERIFY(WriteTestFile(m_other + "/notes.txt", "text"));
    }

    // What each path opens, or that it leaves the window as it started.
    void open_data()
    {
        QTest::addColumn<QString>("path"); // relative to the root
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("directory"); // of the file list afterwards
        QTest::addColumn<QString>("selected");
        QTest::newRow("photo") << "other/b.JPG" << true << "other"
                               << "b.JPG";
        QTest::newRow("photo of the start-up directory") << "start/here.jpg" << true << "start"
                                                         << "here.jpg";
        QTest::newRow("folder") << "other/sub" << true << "other/sub"
                                << "";
        QTest::newRow("folder with a slash") << "other/" << true << "other"
                                             << "";
        QTest::newRow("relative to the start-up directory") << "start/../other/a.jpg" << true << "other"
                                                            << "a.jpg";
        QTest::newRow(".Jpeg photo") << "other/c.Jpeg" << true << "other"
                                     << "c.Jpeg";
        QTest::newRow("PNG picture") << "other/d.png" << false << "start"
                                     << "";
        QTest::newRow("text file") << "other/notes.txt" << false << "start"
                                   << "";
        QTest::newRow("missing") << "other/missing.jpg" << false << "start"
                                 << "";
    }

    void open()
    {
        QFETCH(QString, path);
        QFETCH(bool, opens);
        QFETCH(QString, directory);
        QFETCH(QString, selected);
        FormFixture f(m_start);
        const Opened before = StateOf(*f.form);
        QCOMPARE(before, (Opened {m_start, QString(), QSize()}));
        QCOMPARE(f.form->OpenPath(QDir(m_root.path()).filePath(path)), opens);
        const Opened after = StateOf(*f.form);
        if (!opens) {
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(after.directory, QDir::cleanPath(m_root.path() + "/" + directory));
        QCOMPARE(f.form->DirectoryListBox2->Directory(), after.directory);
        QCOMPARE(after.selected, selected);
        // A photo's page is built: the photo in a border, so larger than it.
        const QImage photo(QDir(after.directory).filePath(selected));
        QCOMPARE(after.canvas.isEmpty(), selected.isEmpty());
        if (!selected.isEmpty())
            QVERIFY(after.canvas.width() > photo.width() && after.canvas.height() > photo.height());
    }

    void drop_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("selected");
        auto file = [this](const QString& name) { return QUrl::fromLocalFile(m_other + "/" + name); };
        QTest::newRow("JPEG photo") << QList<QUrl> {file("a.jpg")} << QString() << true << m_other << "a.jpg";
        QTest::newRow("folder") << QList<QUrl> {file("sub")} << QString() << true << m_other + "/sub"
                                << "";
        QTest::newRow("PNG picture") << QList<QUrl> {file("d.png")} << QString() << false << m_start << "";
        QTest::newRow("text file") << QList<QUrl> {file("notes.txt")} << QString() << false << m_start << "";
        QTest::newRow("two photos") << QList<QUrl> {file("a.jpg"), file("b.JPG")} << QString() << false << m_start
                                    << "";
        QTest::newRow("remote photo") << QList<QUrl> {QUrl("https://example.org/a.jpg")} << QString() << false
                                      << m_start << "";
        QTest::newRow("text naming a photo") << QList<QUrl>() << m_other + "/a.jpg" << false << m_start << "";
    }

    void drop()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, directory);
        QFETCH(QString, selected);
        FormFixture f(m_start, true);
        const Opened before = StateOf(*f.form);
        QCOMPARE(DropOn(*f.form, urls, text), taken);
        const Opened after = StateOf(*f.form);
        if (!taken) {
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(after.directory, directory);
        QCOMPARE(after.selected, selected);
        QCOMPARE(after.canvas.isEmpty(), selected.isEmpty());
    }
};

QTEST_MAIN(TestOpen)
#include "tst_open.moc"
