#include "output/jpeg_save.h"

#include "raster/composition.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <sys/resource.h>

class TestJpegSave : public QObject {
    Q_OBJECT

private slots:
    void writesNewFile();
    void replacesExistingFile();
    void failedEncodeKeepsOldFile();
    void fullDiskKeepsOldFile();
    void unwritableTargetReportsReason_data();
    void unwritableTargetReportsReason();
    void pendingSaveTakesPlaceOnCommit();
    void failedCommitIsReported();
};

// A page written but not committed leaves the old file as it is; committed
// on another thread it replaces it; dropped, it leaves no trace.
void TestJpegSave::pendingSaveTakesPlaceOnCommit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.jpg");
    QVERIFY(SaveJpegFile(Filled(8, 8, qRgb(255, 0, 0)), 100, path).ok());
    const QByteArray old = ReadAll(path);

    Composition page;
    page.SetCanvas(Filled(40, 30, qRgb(0, 0, 255)));
    {
        PendingSave dropped = WritePageJpeg(page, 90, path);
    }
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"page.jpg"});

    PendingSave pending = WritePageJpeg(page, 90, path);
    QCOMPARE(ReadAll(path), old);
    SaveResult result {QStringLiteral("not run")};
    std::thread([&] { result = pending.Commit(); }).join();
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(40, 30));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"page.jpg"});

    Composition empty;
    PendingSave nothing = WritePageJpeg(empty, 90, path);
    QCOMPARE(nothing.Commit().error, QStringLiteral("There is no page to save"));
}

// The rename that puts a written file in place can fail after the whole
// write went well: here a folder with a file in it has taken the target's
// name meanwhile, which rename() refuses for every user, root included.
void TestJpegSave::failedCommitIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.jpg");
    Composition page;
    page.SetCanvas(Filled(40, 30, qRgb(0, 0, 255)));
    PendingSave pending = WritePageJpeg(page, 90, path);
    QVERIFY(QDir(dir.path()).mkdir("page.jpg"));
    QFile inside(dir.filePath("page.jpg/kept.txt"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("the user's");
    inside.close();

    const SaveResult result = pending.Commit();
    QVERIFY(!result.ok());
    QVERIFY2(result.error.startsWith(QStringLiteral("Cannot write %1: ").arg(path)), qPrintable(result.error));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(ReadAll(inside.fileName()), QByteArray("the user's"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestJpegSave::writesNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.jpg");
    const SaveResult result = SaveJpegFile(Filled(30, 20, qRgb(10, 200, 30)), 90, path);
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QImage back(path);
    QCOMPARE(back.size(), QSize(30, 20));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"page.jpg"});
}

void TestJpegSave::replacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.jpg");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older, unrelated file");
    old.close();

    QVERIFY(SaveJpegFile(Filled(8, 8, qRgb(0, 0, 255)), 100, path).ok());
    QCOMPARE(QImage(path).size(), QSize(8, 8));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"page.jpg"});
}

void TestJpegSave::failedEncodeKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.jpg");
    QVERIFY(SaveJpegFile(Filled(8, 8, qRgb(255, 0, 0)), 100, path).ok());
    const QByteArray before = ReadAll(path);

    // The file opens, then libjpeg refuses a width no JPEG header can hold.
    const SaveResult result = SaveJpegFile(QImage(70000, 1, QImage::Format_ARGB32), 100, path);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(path), qPrintable(result.error));
    QVERIFY2(result.error.contains("65500"), qPrintable(result.error)); // libjpeg's own reason
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"page.jpg"});
}

// A disk that fills up while the page is written, made with a file size
// limit (its signal ignored, so writes past it fail with EFBIG as on a full
// disk): the old file stays whole and the system's reason is given.
void TestJpegSave::fullDiskKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.jpg");
    QVERIFY(SaveJpegFile(Filled(8, 8, qRgb(255, 0, 0)), 100, path).ok());
    const QByteArray before = ReadAll(path);
    QImage noise(200, 200, QImage::Format_ARGB32);
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    }

    constexpr rlim_t kLimit = 4096; // far below the noise's JPEG at quality 100
    rlimit old {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = kLimit;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SaveResult result = SaveJpegFile(noise, 100, path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(path) && result.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
        qPrintable(result.error));
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"page.jpg"});
}

void TestJpegSave::unwritableTargetReportsReason_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << QString("no/such/folder/page.jpg");
    QTest::newRow("target is a folder") << QString("folder");
}

void TestJpegSave::unwritableTargetReportsReason()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString path = dir.filePath(relative);
    const SaveResult result = SaveJpegFile(Filled(8, 8, qRgb(1, 2, 3)), 80, path);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.startsWith(QStringLiteral("Cannot create %1: ").arg(path)), qPrintable(result.error));
    QVERIFY(result.error.size() > QStringLiteral("Cannot create %1: ").arg(path).size());
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
}

QTEST_GUILESS_MAIN(TestJpegSave)
#include "tst_jpeg_save.moc"
