// Reading files that are not what their names say, or that change while
// they are read.

#include "raster/input_file.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::filesystem::path PathOf(const QTemporaryDir& dir, const char* name)
{
    return std::filesystem::path(dir.path().toStdString()) / name;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

QByteArray Bytes(const FileBytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data.get()), static_cast<qsizetype>(bytes.size));
}

} // namespace

class TestInputFile : public QObject {
    Q_OBJECT

private slots:
    void regularFileReadWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto path = PathOf(dir, "photo.jpg");
        WriteBytes(path, "\xFF\xD8 some bytes \xFF\xD9");
        const FileBytes bytes = ReadFileBytes(path);
        QVERIFY2(bytes.Ok(), bytes.error.c_str());
        QCOMPARE(Bytes(bytes), QByteArray("\xFF\xD8 some bytes \xFF\xD9"));
    }

    // Each is refused at once with a message naming the file and saying what
    // it is; none blocks (a FIFO without a writer would block a plain open)
    // or is read (a link to /dev/zero would be read until memory runs out).
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo"
                              << "pipe (FIFO)";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "device";
        QTest::newRow("folder") << "folder"
                                << "folder";
        QTest::newRow("missing") << "missing"
                                 << "No such file";
    }

    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto path = PathOf(dir, "photo.jpg");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        else if (kind == "zero")
            std::filesystem::create_symlink("/dev/zero", path);
        else if (kind == "folder")
            std::filesystem::create_directory(path);
        const FileBytes bytes = ReadFileBytes(path);
        QVERIFY(!bytes.Ok());
        QVERIFY2(bytes.error.find(path.string()) != std::string::npos, bytes.error.c_str());
        QVERIFY2(QString::fromStdString(bytes.error).contains(reason), bytes.error.c_str());
        QCOMPARE(bytes.size, std::size_t(0));
    }

    // The limit holds before a byte is read: the sparse file takes no disk.
    void fileAboveTheLimitRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto path = PathOf(dir, "huge.jpg");
        WriteBytes(path, "");
        QCOMPARE(::truncate(path.c_str(), kMaxInputFileBytes + 1), 0);
        const FileBytes huge = ReadFileBytes(path);
        QVERIFY(!huge.Ok());
        QVERIFY2(huge.error.find("1 GiB") != std::string::npos, huge.error.c_str());

        QCOMPARE(::truncate(path.c_str(), 100), 0);
        QVERIFY(!ReadFileBytes(path, 99).Ok());
        QVERIFY(ReadFileBytes(path, 100).Ok());
    }

    // Another program truncates the file between its opening (which took its
    // size) and the read: the read ends with an error for that file. Read
    // through a mapping, the same sequence raises SIGBUS.
    void fileShrinkingWhileReadIsAnError()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto path = PathOf(dir, "photo.jpg");
        WriteBytes(path, std::string(100'000, 'x'));
        InputFile file(path);
        QVERIFY(file.Ok());
        QCOMPARE(file.Size(), 100'000);
        QCOMPARE(::truncate(path.c_str(), 4096), 0);
        const FileBytes bytes = ReadFileBytes(file);
        QVERIFY(!bytes.Ok());
        QCOMPARE(
            bytes.error, "Cannot read " + path.string() + ": it shrank from 100000 to 4096 bytes while it was read");
    }

    // A file that grows while it is read, or whose size the system does not
    // know: /proc files say 0 bytes and hold more. What is there is read.
    void fileLargerThanItsSizeReadToItsEnd()
    {
        const FileBytes status = ReadFileBytes("/proc/self/status");
        QVERIFY2(status.Ok(), status.error.c_str());
        QVERIFY(Bytes(status).startsWith("Name:"));
        QVERIFY(Bytes(status).contains("\nPid:"));
        QVERIFY(!ReadFileBytes("/proc/self/status", 16).Ok());
    }

    // /proc/self/mem opens as a regular file and fails at its first read
    // (nothing is mapped at address 0).
    void readFailureIsAnError()
    {
        const FileBytes bytes = ReadFileBytes("/proc/self/mem");
        QVERIFY(!bytes.Ok());
        QVERIFY2(bytes.error.starts_with("Cannot read /proc/self/mem: "), bytes.error.c_str());
    }
};

QTEST_GUILESS_MAIN(TestInputFile)
#include "tst_input_file.moc"
