// Runs the built fotavel-cli on small generated fixtures.

#include "exif/exif_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace fixtures;
using namespace std::literals;

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliRun RunCli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(FOTAVEL_CLI_PATH), args);
    CliRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void exifPrintsOneLinePerFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Maker with a tab, a backslash, DEL, a newline and UTF-8 "é";
        // model with a zero byte inside.
        const Tiff camera = Tiff(Order::Big)
                                .Directory(8, {Ascii(kMake, 10, 100), Ascii(kModel, 5, 120), Ascii(kDateTime, 20, 140)})
                                .Text(100, "A\tB\\C\x7F\n\xC3\xA9\0"sv)
                                .Text(120, "X\0YZ\0"sv)
                                .Text(140, "2005:01:02 03:04:05\0"sv);
        const QString photo = dir.filePath("photo one.jpg");
        const QString plain = dir.filePath("plain.JPG");
        const QString scan = dir.filePath("scan.tif");
        const QString notes = dir.filePath("notes.txt");
        QVERIFY(WriteFile(photo, Jpeg().Exif(camera).Scan().bytes));
        QVERIFY(WriteFile(plain, Jpeg().Segment(kApp0, "JFIF").Scan().bytes));
        QVERIFY(WriteFile(scan, camera.bytes));
        QVERIFY(WriteFile(notes, "hello"));
        const QString missing = dir.filePath("missing.jpg");

        const CliRun run = RunCli({"exif", photo, missing, plain, scan, notes});
        QCOMPARE(run.exitCode, 1);
        const QByteArray texts = "2005:01:02 03:04:05\tA\\x09B\\x5CC\\x7F\\x0A\\xC3\\xA9\tX\\x00YZ";
        const QByteArray expected = photo.toUtf8() + "\ttrue\t<none>\t" + texts + "\n" //
            + missing.toUtf8() + "\tfalse\t<none>\t\t\t\n" //
            + plain.toUtf8() + "\tfalse\tNot an EXIF file\t\t\t\n" //
            + scan.toUtf8() + "\ttrue\t<none>\t" + texts + "\n" //
            + notes.toUtf8() + "\tfalse\tNot an EXIF file\t\t\t\n";
        QCOMPARE(run.out, expected);
        QVERIFY(run.err.contains(missing.toUtf8() + ": no such file"));
        QCOMPARE(run.err.count('\n'), 1);
    }

    void exifPathsAreEscaped()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString odd = dir.filePath("tab\there\\\xC3\xA9.jpg");
        QVERIFY(WriteFile(odd, Jpeg().Segment(kCom, "hi").Scan().bytes));
        const CliRun run = RunCli({"exif", odd});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, dir.path().toUtf8() + "/tab\\x09here\\x5C\xC3\xA9.jpg\ttrue\t<none>\t\t\t\n");
    }

    void exifDirectoryFails()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const CliRun run = RunCli({"exif", dir.path()});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, dir.path().toUtf8() + "\tfalse\tNot an EXIF file\t\t\t\n");
        QVERIFY(run.err.contains("is a directory"));
    }

    void lunar_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("out");
        // Korean lunar new year 1997 fell on 8 February; the second month of
        // 2023 had a leap month, whose 15th day was 5 April; Chuseok 2025 fell
        // on 6 October; the tables start on solar 1881-01-30.
        QTest::newRow("lunar new year 1997") << QStringList {"to-lunar", "1997-02-08"} << "1997-01-01\n"_qba;
        QTest::newRow("in a leap month") << QStringList {"to-lunar", "2023-04-05"} << "2023-02-15 leap\n"_qba;
        QTest::newRow("Chuseok 2025") << QStringList {"to-lunar", "2025-10-06"} << "2025-08-15\n"_qba;
        QTest::newRow("first day of the tables") << QStringList {"to-lunar", "1881-01-30"} << "1881-01-01\n"_qba;
        QTest::newRow("to solar") << QStringList {"to-solar", "1997-01-01"} << "1997-02-08\n"_qba;
        QTest::newRow("to solar, leap month") << QStringList {"to-solar", "2023-02-15", "--leap"} << "2023-04-05\n"_qba;
        QTest::newRow("to solar, regular month") << QStringList {"to-solar", "2023-02-15"} << "2023-03-06\n"_qba;
        QTest::newRow("--leap before the date")
            << QStringList {"to-solar", "--leap", "2023-02-15"} << "2023-04-05\n"_qba;
    }
    void lunar()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, out);
        const CliRun run = RunCli(QStringList {"lunar"} + args);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
    }

    void holidays()
    {
        // Korea's public holidays of 2025: Seollal 28 to 30 January, Chuseok
        // 5 to 7 October, Buddha's birthday 5 May.
        const CliRun run = RunCli({"holidays", "2025"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
            "0101\n0301\n0405\n0505\n0606\n0717\n0815\n1003\n1225\n"
            "0129\n0128\n0130\n1006\n1005\n1007\n0505\n"_qba);
        QCOMPARE(run.err, QByteArray());

        const CliRun outside = RunCli({"holidays", "2050"});
        QCOMPARE(outside.exitCode, 0);
        QCOMPARE(outside.out, "0101\n0301\n0405\n0505\n0606\n0717\n0815\n1003\n1225\n"_qba);
        QVERIFY(outside.err.contains("2050"));
    }

    // Well-formed requests the tables or the calendar cannot answer.
    void failedDates_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("before the tables") << QStringList {"lunar", "to-lunar", "1881-01-29"};
        QTest::newRow("after the tables") << QStringList {"lunar", "to-lunar", "2044-01-30"};
        QTest::newRow("lunar year after the tables") << QStringList {"lunar", "to-solar", "2044-01-01"};
        QTest::newRow("no such solar day") << QStringList {"lunar", "to-lunar", "2023-02-29"};
        QTest::newRow("no such lunar month") << QStringList {"lunar", "to-solar", "2023-13-01"};
    }
    void failedDates()
    {
        QFETCH(QStringList, args);
        const CliRun run = RunCli(args);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!run.err.isEmpty());
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList {};
        QTest::newRow("unknown command") << QStringList {"frame"};
        QTest::newRow("exif without files") << QStringList {"exif"};
        QTest::newRow("exif with an unknown option") << QStringList {"exif", "--all", "a.jpg"};
        QTest::newRow("lunar without a date") << QStringList {"lunar", "to-lunar"};
        QTest::newRow("lunar with a wrong direction") << QStringList {"lunar", "sideways", "2020-01-01"};
        QTest::newRow("lunar with a malformed date") << QStringList {"lunar", "to-lunar", "2020-1-01"};
        QTest::newRow("lunar to-lunar with --leap") << QStringList {"lunar", "to-lunar", "2020-01-01", "--leap"};
        QTest::newRow("--leap with a value") << QStringList {"lunar", "to-solar", "2020-01-01", "--leap=yes"};
        QTest::newRow("holidays without a year") << QStringList {"holidays"};
        QTest::newRow("holidays with a word") << QStringList {"holidays", "next"};
        QTest::newRow("holidays with two years") << QStringList {"holidays", "2024", "2025"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const CliRun run = RunCli(args);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(run.err.startsWith("fotavel-cli") || run.err.startsWith("Usage"));
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("usage");
        QTest::newRow("overall") << QStringList {"--help"} << "Usage: fotavel-cli COMMAND"_qba;
        QTest::newRow("exif") << QStringList {"exif", "--help"} << "Usage: fotavel-cli exif FILE..."_qba;
        QTest::newRow("lunar") << QStringList {"lunar", "-h"} << "Usage: fotavel-cli lunar to-lunar"_qba;
        QTest::newRow("holidays") << QStringList {"holidays", "--help"} << "Usage: fotavel-cli holidays YEAR"_qba;
    }
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, usage);
        const CliRun run = RunCli(args);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(usage), run.out.constData());
        QCOMPARE(run.err, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
