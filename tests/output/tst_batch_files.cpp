// Files of a batch: written aside, put in place group by group.

#include "jpeg/jpeg_error.h"
#include "output/batch_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, the same as a file of no bytes.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Names beginning with a dot, which is how a batch's temporary files are told from the finished
// ones.
QStringList Hidden(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// The array is captured by value, so the returned writer does not depend on the argument's
// lifetime.
auto Bytes(const QByteArray& bytes)
{
    return [bytes](QIODevice& out) { out.write(bytes); };
}

// A process id that no process has: that of a child that has ended.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Reaping the child frees its process id; until then it would stay a zombie and its id would
    // still count as taken.
    waitpid(child, &status, 0);
    return child;
}

} // namespace

class TestBatchFiles : public QObject {
    Q_OBJECT
private slots:
    // Groups of two: a file stays aside, its target as it was, until its
    // group is complete or the batch finishes.
    void filesGoInPlaceByGroups()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString a = dir.filePath("a.jpg");
        const QString b = dir.filePath("b.jpg");
        const QString c = dir.filePath("c.jpg");
        QVERIFY(WriteFile(c, "old c"));
        int done = 0;
        // A failed check here leaves the lambda before the increment, so the later comparisons of
        // done fail as well.
        const auto count = [&done](const SaveResult& result) {
            QVERIFY2(result.ok(), qPrintable(result.error));
            ++done;
        };
        // With an hour as the other limit, only the count of two or Finish ends a group in this
        // test.
        BatchFiles files(BatchFiles::Limits {2, std::chrono::hours(1)});
        QVERIFY(files.Write(a, Bytes("A"), count).ok());
        QVERIFY(!QFile::exists(a));
        QCOMPARE(Hidden(dir.path()).size(), 1);
        QVERIFY(files.Write(b, Bytes("B"), count).ok());
        files.WaitForGroups();
        QCOMPARE(done, 2);
        QCOMPARE(ReadAll(a), "A");
        QCOMPARE(ReadAll(b), "B");
        QVERIFY(Hidden(dir.path()).isEmpty());

        // The third file starts a new group that holds one of two, so waiting for groups does not
        // touch c; Finish puts the incomplete group in place.
        QVERIFY(files.Write(c, Bytes("new c"), count).ok());
        files.WaitForGroups();
        QCOMPARE(ReadAll(c), "old c");
        files.Finish();
        QCOMPARE(done, 3);
        QCOMPARE(ReadAll(c), "new c");
        QVERIFY(Hidden(dir.path()).isEmpty());
    }

    // A write that fails leaves nothing behind and the target as it was.
    void failedWriteLeavesTheTarget()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath("p.jpg");
        QVERIFY(WriteFile(target, "old"));
        bool called = false;
        BatchFiles files;
        // The writer throws after some bytes are out, so output has already begun when the write
        // is given up. The exception comes back as a result naming the target, not as a throw.
        const SaveResult result = files.Write(
            target,
            [](QIODevice& out) {
                out.write("half a page");
                throw JpegError("the picture could not be produced");
            },
            [&called](const SaveResult&) { called = true; });
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(target), qPrintable(result.error));
        files.Finish();
        QVERIFY(!called);
        QCOMPARE(ReadAll(target), "old");
        QVERIFY(Hidden(dir.path()).isEmpty());

        const SaveResult missing
            = files.Write(dir.filePath("no such folder/p.jpg"), Bytes("x"), [](const SaveResult&) {});
        QVERIFY(!missing.ok());
    }

    // Only temporary files of batches that ended go; those of a running
    // batch and every other file stay.
    void staleTemporariesAreRemoved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ended = QStringLiteral(".p.jpg.fotavel-%1-0123abcd.part").arg(EndedProcess());
        // The parent process lives while the test runs, so its id stands for a batch still at
        // work.
        const QString running = QStringLiteral(".q.jpg.fotavel-%1-89abcdef.part").arg(getppid());
        // Each name misses the pattern in one way: no process part, no leading dot, a process id
        // that is not a number, or a plain picture name.
        const QStringList others {QStringLiteral(".notes.part"), QStringLiteral("p.jpg.fotavel-1-0123abcd.part"),
            QStringLiteral(".p.jpg.fotavel-x-0123abcd.part"), QStringLiteral("p.jpg")};
        for (const QString& name : QStringList {ended, running} + others)
            QVERIFY(WriteFile(dir.filePath(name), "x"));
        RemoveStaleBatchFiles(dir.path());
        QVERIFY(!QFile::exists(dir.filePath(ended)));
        QVERIFY(QFile::exists(dir.filePath(running)));
        for (const QString& name : others)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestBatchFiles)
#include "tst_batch_files.moc"
