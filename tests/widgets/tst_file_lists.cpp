// The drive, directory and file lists: masks, order, paths and which
// selections count as the user's clicks.

#include "widgets/file_lists.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Leaves an empty file at `path`; the QFile closes it when it goes out of scope. QVERIFY returns
// from the function it stands in, so a failed open marks the test as failed but the caller still
// runs on.
void Touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Texts come in row order, so one comparison checks both which entries are listed and how they are
// sorted.
QStringList Entries(const QListWidget& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i) {
        names << list.item(i)->text();
    }
    return names;
}

} // namespace

// Each test makes the widgets and folders it needs, so none depends on another having run first.
class TestFileLists : public QObject {
    Q_OBJECT
private slots:
    // A separator goes in only where `dir` does not already end in one: "/" and "a.jpg" give
    // "/a.jpg", not "//a.jpg".
    void joinPath_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("folder") << "/home/u"
                                << "a.jpg"
                                << "/home/u/a.jpg";
        QTest::newRow("root") << "/"
                              << "a.jpg"
                              << "/a.jpg";
        QTest::newRow("trailing slash") << "/mnt/card/"
                                        << "b.JPG"
                                        << "/mnt/card/b.JPG";
    }
    void joinPath()
    {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(JoinPath(dir, name), path);
    }

    void maskAndOrderIgnoreCase()
    {
        QTemporaryDir dir;
        for (const char* name : {"b.jpg", "A.JPG", "c.Jpg", "a2.jpeg", "d.png", "photo.jpg.txt"}) {
            Touch(dir.filePath(name));
        }
        // A folder whose name fits the mask must still stay out of a list of files.
        QVERIFY(QDir(dir.path()).mkdir("sub.jpg"));
        FileListBox list;
        list.SetMask("*.jpg");
        list.SetDirectory(dir.path());
        QCOMPARE(Entries(list), (QStringList {"A.JPG", "b.jpg", "c.Jpg"}));
        // Filling the list selects nothing, and without a current row there is no file name.
        QCOMPARE(list.currentRow(), -1);
        QCOMPARE(list.FileName(), QString());
        list.setCurrentRow(1);
        QCOMPARE(list.FileName(), QDir::cleanPath(dir.path()) + "/b.jpg");
        // Three files match, so the valid rows are 0 to 2 and row 5 yields an empty path.
        QCOMPARE(list.ItemPath(5), QString());

        // A new mask refills the list at once, with no second SetDirectory, and drops the
        // selection of row 1.
        list.SetMask("*.PNG");
        QCOMPARE(Entries(list), QStringList {"d.png"});
        QCOMPARE(list.currentRow(), -1);

        // Semicolons separate the masks. The last one leaves an empty part behind it, which must
        // match nothing: d.png stays out.
        list.SetMask("*.jpg;*.JPEG;");
        QCOMPARE(Entries(list), (QStringList {"A.JPG", "a2.jpeg", "b.jpg", "c.Jpg"}));
    }

    void onlyUserSelectionsClick()
    {
        QTemporaryDir dir;
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
            Touch(dir.filePath(name));
        }
        FileListBox list;
        list.SetMask("*.jpg");
        list.SetDirectory(dir.path());
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy clicks(&list, &FileListBox::Click);

        // Selecting a row from code and rereading the folder are the program's doing, so neither
        // may emit Click.
        list.setCurrentRow(0);
        list.Reread();
        QCOMPARE(clicks.count(), 0);

        // Taken after Reread, so that the item is one of the current entries. The rectangle is in
        // viewport coordinates, which is why the mouse events go to the viewport.
        const QRect second = list.visualItemRect(list.item(1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(list.currentRow(), 1);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(list.currentRow(), 2);
        // At the end of the list the key moves nothing.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(clicks.count(), 2);
        // A click below the last entry hits none.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 195));
        QCOMPARE(clicks.count(), 2);
    }

    void directoryListShowsAncestorsAndSubfolders()
    {
        QTemporaryDir dir;
        const QString d = QDir::cleanPath(dir.path());
        QDir(d).mkdir("Zeta");
        QDir(d).mkdir("alpha");
        QDir(d).mkdir("사진");
        Touch(dir.filePath("file.jpg"));
        DirectoryListBox list;
        QSignalSpy changed(&list, &DirectoryListBox::DirectoryChanged);
        list.SetDirectory(d);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toString(), d);

        // Row 0 is the root, then comes one row for each part of the path, then the subfolders.
        // For /tmp/x the depth is 2: x is the current row 2, its three subfolders are rows 3 to 5,
        // and the count is 6. file.jpg adds no row.
        const int depth = int(d.split('/', Qt::SkipEmptyParts).size());
        QCOMPARE(list.count(), 1 + depth + 3);
        QCOMPARE(list.item(0)->data(Qt::UserRole).toString(), QString("/"));
        QCOMPARE(list.currentRow(), depth);
        QCOMPARE(list.item(depth)->data(Qt::UserRole).toString(), d);
        QStringList subfolders;
        for (int i = depth + 1; i < list.count(); ++i) {
            subfolders << list.item(i)->text().trimmed();
        }
        // Case is ignored in the order; by character code "Zeta" would come before "alpha".
        QCOMPARE(subfolders, (QStringList {"alpha", "Zeta", "사진"}));
        // Every path has exactly one "/" before its last component.
        for (int i = 0; i < list.count(); ++i) {
            QVERIFY(!list.item(i)->data(Qt::UserRole).toString().contains("//"));
        }

        // Opening an entry opens its folder; the same folder again is no change.
        emit list.itemActivated(list.item(depth + 1));
        // Row depth + 1 is the first subfolder, alpha.
        QCOMPARE(list.Directory(), d + "/alpha");
        QCOMPARE(changed.count(), 2);
        list.SetDirectory(d + "/alpha/");
        QCOMPARE(changed.count(), 2);
        // A folder that does not exist leaves the list where it was.
        list.SetDirectory(d + "/missing");
        QCOMPARE(list.Directory(), d + "/alpha");

        list.SetDirectory("/");
        QCOMPARE(list.item(0)->data(Qt::UserRole).toString(), QString("/"));
        QCOMPARE(list.currentRow(), 0);
        for (int i = 1; i < list.count(); ++i) {
            const QString path = list.item(i)->data(Qt::UserRole).toString();
            // The only slash may be the leading one: "/usr" passes, "/usr/bin" does not.
            QVERIFY2(path.startsWith('/') && path.lastIndexOf('/') == 0, qPrintable(path));
        }
    }

    void driveListFindsTheVolumeOfAFolder()
    {
        DriveComboBox drives;
        QVERIFY(drives.count() > 0);
        QSignalSpy changed(&drives, &DriveComboBox::DriveChanged);
        drives.ShowDriveOf(QDir::homePath());
        // Showing a folder's drive from code is no choice by the user, so no signal comes.
        QCOMPARE(changed.count(), 0);
        QVERIFY(drives.currentIndex() >= 0);
        QVERIFY(QDir::homePath().startsWith(drives.Drive()));
        drives.ShowDriveOf("/");
        QCOMPARE(drives.Drive(), QString("/"));
    }
};

// Widgets need the QApplication made here; the guiless variant creates only a QCoreApplication.
QTEST_MAIN(TestFileLists)
#include "tst_file_lists.moc"
