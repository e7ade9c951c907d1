// Runs the built fotavel-cli on small generated fixtures.

#include "exif/exif_fixtures.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_encoder.h"
#include "output/pdf_probe.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <functional>

#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixtures;
using namespace std::literals;

namespace {

// What one run left behind. The exit code stays -1 and both texts stay empty when the process does
// not start, outlasts the time limit or ends by a signal, so a test that expects 0, 1 or 2 fails
// in those cases too.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `inChild` runs in the child before fotavel-cli starts (limits, signals).
CliRun RunCli(const QStringList& args, std::function<void()> inChild = {})
{
    QProcess process;
    // The modifier runs between fork and exec. Resource limits and ignored signals set there carry
    // over into the program, while the test's own process keeps its settings.
    if (inChild)
        process.setChildProcessModifier(inChild);
    // The arguments go over as a list with no shell in between, so spaces, tabs and newlines in
    // file names arrive unchanged. The macro has to expand to a string literal for QStringLiteral
    // to take it.
    process.start(QStringLiteral(FOTAVEL_CLI_PATH), args);
    CliRun run;
    // waitForFinished gives false both for a program that did not start and for one still running
    // after 60000 ms; the destructor of QProcess then kills the latter. The exit status means
    // something only once the process has finished, so it is asked second.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Runs fotavel-cli with a terminal as its standard error (and output) and
// gives what the terminal showed: the lines as a screen would hold them
// once carriage returns, line feeds and "erase to the end of the line"
// have been applied.
QStringList RunCliOnTerminal(const QStringList& args)
{
    // execv wants an array of pointers to writable characters, ended by a null pointer, with the
    // program's path as its first entry. argStrings owns the bytes and must be complete before
    // argv takes pointers into it, because a later push_back could move the strings.
    std::vector<std::string> argStrings {FOTAVEL_CLI_PATH};
    for (const QString& arg : args)
        argStrings.push_back(arg.toStdString());
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // forkpty opens a pseudo-terminal and forks. The child gets one end as its standard input,
    // output and error, so the program sees a terminal there; the parent reads the other end
    // through `terminal`. The null arguments leave out the device's name and keep the default
    // terminal and window settings.
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return {};
    if (child == 0) {
        // execv returns only when it fails. _exit then ends the child without running exit
        // handlers or flushing the stdio buffers it copied from the test process, which would
        // otherwise print their content twice.
        execv(argv[0], argv.data());
        _exit(127);
    }
    QByteArray shown;
    char buffer[4096];
    // Reads until the child has closed its end. On Linux read then fails with EIO instead of
    // giving 0, and both end the loop. This has to come before waitpid: a child that fills the
    // terminal's buffer blocks until somebody reads.
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    close(terminal);
    // Reaps the child so that no zombie stays. The status is dropped, as the caller gets the
    // screen and no exit code.
    int status = 0;
    waitpid(child, &status, 0);

    // Replays the bytes on a small model of a screen: `column` is where the next character goes in
    // the last entry of `lines`. The bytes "abc", a carriage return and "x" give "xbc", for x
    // overwrites column 0; an erase sequence after that cuts the line at column 1 and leaves "x".
    QStringList lines {QString()};
    qsizetype column = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            // With its default settings the terminal turns the program's line feed into carriage
            // return and line feed, so starting the new line at column 0 fits what arrives.
            lines.append(QString());
            column = 0;
        } else if (shown.mid(i, 3) == "\x1b[K") {
            // The sequence has three bytes: two are skipped here and one by the loop's own step.
            // Other escape sequences are not interpreted and end up in the line as plain
            // characters, where a comparison will show them.
            lines.back().truncate(column);
            i += 2;
        } else {
            // `column` does not pass the size of the line: a carriage return or line feed sets it
            // to 0, an erase cuts the line exactly there, and a character moves it by one. So a
            // character either replaces one or extends the line by one. Bytes are taken as
            // Latin-1, so a UTF-8 letter of two bytes fills two columns.
            QString& line = lines.back();
            if (column < line.size())
                line[column] = QLatin1Char(c);
            else
                line.append(QLatin1Char(c));
            ++column;
        }
    }
    // Output that ends in a line feed leaves an empty entry behind it. Dropping that one lets a
    // test count the lines that show text; blank lines further up stay.
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// A short write counts as a failure. Opening with WriteOnly empties a file that exists already,
// and the QFile closes on return, so the content is in place before fotavel-cli is started.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A photo of `size` with a smooth picture in it and, unless `dateTime` is
// empty, an Exif segment holding it as DateTimeOriginal and "Maker" "Model".
QByteArray MakePhoto(QSize size, std::string_view dateTime)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // The integer division spreads red over the width and green over the height without
        // reaching 256: in a width of 300 the last column gives 299 * 255 / 300 = 254.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    }
    QByteArray jpeg = EncodeJpeg(image, 90);
    // The text has to bring its own terminating zero, since its size becomes the count in the Exif
    // entry: "2005:01:01 10:00:00\0"sv has 20 characters, the length Exif gives a date. An empty
    // view leaves the JPEG without an Exif segment.
    if (!dateTime.empty()) {
        // The offsets are fixed by hand. A TIFF directory takes 2 bytes for the count, 12 per
        // entry and 4 for the link to the next one, so the first, with three entries at 8, ends at
        // 8 + 42 = 50, just where the second starts. That one ends at 68, well before the texts
        // from 100 on. One more entry in the first directory would run into the second.
        const Tiff exif
            = Tiff(Order::Little)
                  .Directory(8, {Ascii(kMake, 6, 100), Ascii(kModel, 6, 110), Pointer(kExifOffset, 50)})
                  .Directory(50, {Ascii(kDateTimeOriginal, static_cast<std::uint32_t>(dateTime.size()), 120)})
                  .Text(100, "Maker\0"sv)
                  .Text(110, "Model\0"sv)
                  .Text(120, dateTime);
        // A JPEG file opens with the two-byte start marker and the Exif segment goes right behind
        // it. The fixture's bytes open with such a marker of their own, which mid(2) drops so that
        // the file holds just one at its head.
        jpeg.insert(2, Jpeg().Exif(exif).bytes.mid(2));
    }
    return jpeg;
}

// Reads a page back through the project's own decoder, so that comparing its size also shows that
// the page is a JPEG this decoder takes.
QImage Decode(const QString& path)
{
    JpegDecoder decoder;
    return decoder.DecodeFile(path);
}

// A file that cannot be opened, malformed JSON and a top level that is no array all give an empty
// array, so a check of the size catches the three alike.
QJsonArray ReadJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Folders and hidden files are left out, and a folder that does not exist gives an empty list. The
// order goes by character code, capitals before small letters and '-' before '.', so p-2.jpg comes
// before p.jpg in the expected lists.
QStringList Names(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Runs the program as a separate process and judges it from outside: exit code, both output
// streams and the files it leaves. The codes keep one meaning throughout: 0 for success, with
// notes and warnings allowed, 1 for a well-formed request that failed in whole or in part, 2 for
// wrong usage. Slots that need files make a QTemporaryDir of their own, which goes away with the
// slot, so the tests share no state and may run in any order.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    // Five files go into one call with a missing one in second place. The lines must follow the
    // order of the arguments and go on past the failure, which shows in the exit code at the end.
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
        // The photo and the scan carry the same TIFF data, once inside a JPEG's Exif segment and
        // once as a bare file, so the last three fields of their lines must be equal.
        QVERIFY(WriteFile(photo, Jpeg().Exif(camera).Scan().bytes));
        QVERIFY(WriteFile(plain, Jpeg().Segment(kApp0, "JFIF").Scan().bytes));
        QVERIFY(WriteFile(scan, camera.bytes));
        QVERIFY(WriteFile(notes, "hello"));
        const QString missing = dir.filePath("missing.jpg");

        const CliRun run = RunCli({"exif", photo, missing, plain, scan, notes});
        QCOMPARE(run.exitCode, 1);
        // In the EXIF texts a byte outside printable ASCII becomes \x and two hex digits, and the
        // backslash itself becomes \x5C. A raw tab thus separates fields and a raw newline ends a
        // line, with no doubt about either. The zero inside the model shows as \x00, while the
        // terminating zero is left out.
        const QByteArray texts = "2005:01:02 03:04:05\tA\\x09B\\x5CC\\x7F\\x0A\\xC3\\xA9\tX\\x00YZ";
        const QByteArray expected = photo.toUtf8() + "\ttrue\t<none>\t" + texts + "\n" //
            + missing.toUtf8() + "\tfalse\t<none>\t\t\t\n" //
            + plain.toUtf8() + "\tfalse\tNot an EXIF file\t\t\t\n" //
            + scan.toUtf8() + "\ttrue\t<none>\t" + texts + "\n" //
            + notes.toUtf8() + "\tfalse\tNot an EXIF file\t\t\t\n";
        QCOMPARE(run.out, expected);
        QVERIFY(run.err.contains(missing.toUtf8() + ": no such file"));
        // One message in all: the files that are not EXIF are told in the table alone.
        QCOMPARE(run.err.count('\n'), 1);
    }

    void exifPathsAreEscaped()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Paths are treated differently from the EXIF texts: the tab becomes \x09 and the
        // backslash \x5C, but the two UTF-8 bytes of "é" stay as they are.
        const QString odd = dir.filePath("tab\there\\\xC3\xA9.jpg");
        QVERIFY(WriteFile(odd, Jpeg().Segment(kCom, "hi").Scan().bytes));
        const CliRun run = RunCli({"exif", odd});
        // A JPEG with a comment segment and no Exif data is a success with empty fields, so the
        // code is 0.
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, dir.path().toUtf8() + "/tab\\x09here\\x5C\xC3\xA9.jpg\ttrue\t<none>\t\t\t\n");
    }

    void exifDirectoryFails()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const CliRun run = RunCli({"exif", dir.path()});
        // The folder gets its line in the table, with the same reason as a file of the wrong kind;
        // it is the message on standard error that says what it really is.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, dir.path().toUtf8() + "\tfalse\tNot an EXIF file\t\t\t\n");
        QVERIFY(run.err.contains("it is a folder"));
    }

    // Files under a photo's name that are not photos: each command reports
    // the file and fails at once, without waiting on a FIFO, reading a device
    // or reporting success for a file that cannot be read.
    void commandsRefuseWhatIsNotAFile_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("reason");
        // These are the beginnings of the command lines. The test appends the output folder to one
        // that ends in --out, and the photo's path to all of them.
        const QStringList exif {"exif"};
        const QStringList page {"page", "--out"};
        const QStringList sheet {"sheet", "2x2", "--out"};
        const QStringList calendar {"calendar", "--month", "2024-05", "--out"};
        // `kind` chooses what stands under the photo's name. Opening a FIFO for reading blocks
        // until a writer comes, /dev/zero has no end, and /proc/self/mem opens but fails at its
        // first read with "Input/output error", because nothing is mapped at address 0.
        QTest::newRow("exif, FIFO") << exif << "fifo"
                                    << "pipe (FIFO)"_qba;
        QTest::newRow("exif, link to /dev/zero") << exif << "zero"
                                                 << "device"_qba;
        QTest::newRow("exif, unreadable") << exif << "mem"
                                          << "Input/output error"_qba;
        QTest::newRow("page, FIFO") << page << "fifo"
                                    << "pipe (FIFO)"_qba;
        QTest::newRow("page, link to /dev/zero") << page << "zero"
                                                 << "device"_qba;
        QTest::newRow("sheet, FIFO") << sheet << "fifo"
                                     << "pipe (FIFO)"_qba;
        QTest::newRow("calendar, FIFO") << calendar << "fifo"
                                        << "pipe (FIFO)"_qba;
    }

    void commandsRefuseWhatIsNotAFile()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, kind);
        QFETCH(QByteArray, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath("photo.jpg");
        // The two other kinds are symbolic links, so the program has to judge the target and not
        // the link. /proc/self is resolved by the process that follows it, which makes the file
        // fotavel-cli's own memory and not the test's.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(photo).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(kind == "zero" ? "/dev/zero" : "/proc/self/mem", photo));
        QStringList args = command;
        if (command.last() == "--out")
            args << dir.filePath("out");
        const CliRun run = RunCli(args << photo);
        // A command stuck on the FIFO would run into RunCli's time limit and give -1 here instead
        // of 1.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(photo.toUtf8()) && run.err.contains(reason), run.err.constData());
        // Named once: the reader's reason names the file already.
        QVERIFY2(run.err.count(photo.toUtf8()) == 1, run.err.constData());
        QVERIFY(!QFileInfo::exists(dir.filePath("out/photo.jpg")));
    }

    // Control and escape sequences in a name never reach the terminal raw.
    void fileNamesOnStandardErrorAreEscaped()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // ESC followed by [31m switches a terminal to red, and a newline in a name could pass for
        // the start of another message. The file is not created, so both commands have to name it
        // in an error.
        const QString odd = dir.filePath("red\x1b[31m\nline.jpg");
        const CliRun exif = RunCli({"exif", odd});
        QCOMPARE(exif.exitCode, 1);
        QVERIFY2(exif.err.contains("red\\x1B[31m\\x0Aline.jpg: no such file\n"), exif.err.constData());
        const CliRun page = RunCli({"page", "--out", dir.filePath("out"), odd});
        QCOMPARE(page.exitCode, 1);
        QVERIFY2(page.err.contains("red\\x1B[31m\\x0Aline.jpg"), page.err.constData());
        // The one newline left is the end of the message itself; a second would be the one from
        // the name.
        for (const QByteArray& err : {exif.err, page.err}) {
            QVERIFY(!err.contains('\x1b'));
            QCOMPARE(err.count('\n'), 1);
        }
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
        // The first row backwards: lunar 1997-01-01 must lead to the solar day it was reached
        // from.
        QTest::newRow("to solar") << QStringList {"to-solar", "1997-01-01"} << "1997-02-08\n"_qba;
        // The same lunar date with and without --leap means two days: the 15th of the regular
        // second month is 6 March 2023 and the 15th of the leap month 5 April, 30 days later.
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
        // Standard error is compared first, so a run that fails shows its own message in the test
        // log and not just a wrong exit code.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
    }

    void holidays()
    {
        // Korea's public holidays of 2025 in date order: Seollal 28 to 30
        // January, 1 March on a Saturday and its substitute on Monday 3,
        // Children's Day and Buddha's birthday both on 5 May and their
        // substitute, Chuseok 5 to 7 October from a Sunday and its substitute.
        const CliRun run = RunCli({"holidays", "2025"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
            "0101\n0128\n0129\n0130\n0301\n0303\n0505\n0506\n0606\n0815\n"
            "1003\n1005\n1006\n1007\n1008\n1009\n1225\n"_qba);
        QCOMPARE(run.err, QByteArray());

        // A year the program has no holidays for is no failure: the list is empty, the code stays
        // 0, and the year is named on standard error.
        const CliRun outside = RunCli({"holidays", "2050"});
        QCOMPARE(outside.exitCode, 0);
        QCOMPARE(outside.out, QByteArray());
        QVERIFY(outside.err.contains("2050"));
    }

    // Well-formed requests the tables or the calendar cannot answer.
    void failedDates_data()
    {
        QTest::addColumn<QStringList>("args");
        // The limits from both sides: 29 January 1881 is the day before the first one that
        // lunar_data converts. Lunar new year 2044 falls on 30 January, so the next two rows ask
        // for the same day past the end, once as a solar and once as a lunar date.
        QTest::newRow("before the tables") << QStringList {"lunar", "to-lunar", "1881-01-29"};
        QTest::newRow("after the tables") << QStringList {"lunar", "to-lunar", "2044-01-30"};
        QTest::newRow("lunar year after the tables") << QStringList {"lunar", "to-solar", "2044-01-01"};
        // 2023 is no leap year. The date has the right form and names no day, hence code 1 here
        // and not the 2 of a malformed date.
        QTest::newRow("no such solar day") << QStringList {"lunar", "to-lunar", "2023-02-29"};
        QTest::newRow("no such lunar month") << QStringList {"lunar", "to-solar", "2023-13-01"};
        // 2023's leap month follows its second month; 2021 has none.
        QTest::newRow("leap month after another month") << QStringList {"lunar", "to-solar", "2023-03-01", "--leap"};
        QTest::newRow("leap month of a year without one") << QStringList {"lunar", "to-solar", "2021-05-01", "--leap"};
    }
    void failedDates()
    {
        QFETCH(QStringList, args);
        const CliRun run = RunCli(args);
        QCOMPARE(run.exitCode, 1);
        // A failed conversion leaves standard output empty, so whoever reads a date from it does
        // not get a wrong one.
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
        // The month lacks its leading zero, which makes this an error of form with code 2, unlike
        // 2023-02-29 in failedDates.
        QTest::newRow("lunar with a malformed date") << QStringList {"lunar", "to-lunar", "2020-1-01"};
        // --leap chooses between two lunar months of one number. A solar date has no such choice,
        // so the option is refused there instead of being ignored.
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
        // The message opens with the program's name or with the usage text; which of them is left
        // open.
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
        QTest::newRow("page") << QStringList {"page", "--help"} << "Usage: fotavel-cli page [OPTIONS] PHOTO..."_qba;
        QTest::newRow("sheet") << QStringList {"sheet", "--help"} << "Usage: fotavel-cli sheet two-up|2x2"_qba;
        QTest::newRow("calendar") << QStringList {"calendar", "--help"} << "Usage: fotavel-cli calendar --month"_qba;
    }
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, usage);
        const CliRun run = RunCli(args);
        // Help that was asked for is a success and goes to standard output. The usage errors above
        // send their text to standard error and leave standard output empty.
        QCOMPARE(run.exitCode, 0);
        // The rows hold just the beginning of each text, so what follows it can change without
        // breaking the test.
        QVERIFY2(run.out.startsWith(usage), run.out.constData());
        QCOMPARE(run.err, QByteArray());
    }

    // Two photos and a file that is no JPEG: the photos' pages are written,
    // the other is reported, and the layers are the window's.
    void pagePerPhoto()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString a = dir.filePath("a.jpg");
        const QString bad = dir.filePath("bad.jpg");
        const QString b = dir.filePath("b.photo.JPG");
        QVERIFY(WriteFile(a, MakePhoto({300, 200}, "2005:01:01 10:00:00\0"sv)));
        QVERIFY(WriteFile(bad, "not a JPEG file"));
        QVERIFY(WriteFile(b, MakePhoto({150, 240}, {})));
        const QString out = dir.filePath("out");
        const QString json = dir.filePath("layers.json");

        // The broken file stands between the good ones: the page of the last photo shows that the
        // run went on past the failure. The date stamp needs no option, while the maker stamp is
        // asked for with --maker.
        const CliRun run = RunCli({"page", "--out", out, "--maker", "--layers-json", json, a, bad, b});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(bad.toUtf8()), run.err.constData());
        // The last suffix alone is replaced, and by a lower-case one: b.photo.JPG gives
        // b.photo.jpg.
        QCOMPARE(Names(out), (QStringList {"a.jpg", "b.photo.jpg"}));
        // Auto border: trunc(300 / 30) = 10 and trunc(150 / 30) = 5.
        QCOMPARE(Decode(QDir(out).filePath("a.jpg")).size(), QSize(320, 220));
        // The border counts on both sides: 150 + 2 * 5 = 160 wide and 240 + 2 * 5 = 250 high.
        QCOMPARE(Decode(QDir(out).filePath("b.photo.jpg")).size(), QSize(160, 250));

        const QJsonArray pages = ReadJson(json);
        // The failed photo has no entry in the layers file, so the second entry belongs to the
        // third argument.
        QCOMPARE(pages.size(), 2);
        const QJsonObject first = pages[0].toObject();
        QCOMPARE(first["output"].toString(), "a.jpg");
        QCOMPARE(first["canvas"].toArray(), (QJsonArray {320, 220}));
        const QJsonArray layers = first["layers"].toArray();
        QCOMPARE(layers.size(), 3); // photo, date stamp, maker stamp
        const QJsonObject photo = layers[0].toObject();
        QCOMPARE(photo["index"].toInt(), 0);
        QCOMPARE(photo["caption"].toString(), "Layer 1");
        QCOMPARE(photo["tag"].toInt(), 1111);
        QCOMPARE(photo["linked"].toBool(), false);
        QCOMPARE(photo["visible"].toBool(), true);
        // Left, top, right, bottom in canvas pixels: the border of 10 moves the 300 x 200 photo to
        // 10..310 and 10..210.
        QCOMPARE(photo["location"].toArray(), (QJsonArray {10, 10, 310, 210}));
        QCOMPARE(photo["size"].toArray(), (QJsonArray {300, 200}));
        QCOMPARE(photo["drawMode"].toString(), "opaque");
        QCOMPARE(photo["masterAlpha"].toInt(), 255);
        QCOMPARE(photo["filter"].toString(), "linear");
        QCOMPARE(photo["cropped"].toBool(), false);
        // The stamps lie above the photo in the stack. The index counts from 0 and the caption
        // from 1, so index 1 is called "Layer 2".
        for (int i = 1; i < 3; ++i) {
            const QJsonObject stamp = layers[i].toObject();
            QCOMPARE(stamp["index"].toInt(), i);
            QCOMPARE(stamp["caption"].toString(), QStringLiteral("Layer %1").arg(i + 1));
            // Both stamps sit on the canvas's bottom edge.
            QCOMPARE(stamp["location"].toArray()[3].toDouble(), 220.0);
        }
        // The second photo has no EXIF: no stamps.
        QCOMPARE(pages[1].toObject()["layers"].toArray().size(), 1);
    }

    // A photo named again, as it is or spelled another way, is built once:
    // no copy of its page under a numbered name, a note for each repeat.
    void pagePhotoGivenAgain()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath("a")));
        const QString photo = dir.filePath("a/p.jpg");
        QVERIFY(WriteFile(photo, MakePhoto({60, 40}, {})));
        // This leads to the same file through another spelling, so comparing the arguments as text
        // would take it for a second photo.
        const QString again = dir.filePath("a/../a/p.jpg");
        const QString out = dir.filePath("out");
        const CliRun run = RunCli({"page", "--out", out, photo, again, photo});
        // A repeat earns a note but is no failure.
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Names(out), QStringList {"p.jpg"});
        const QList<QByteArray> notes = run.err.trimmed().split('\n');
        QCOMPARE(notes.size(), 2);
        // The notes follow the order of the arguments and give each path as it was typed, not in a
        // resolved form.
        QVERIFY2(notes[0].contains(again.toUtf8() + ": given again"), notes[0].constData());
        QVERIFY2(notes[1].contains(photo.toUtf8() + ": given again"), notes[1].constData());
    }

    // Photos of one name from different folders get numbered pages; a
    // numbered name another photo has as its own is left to that photo.
    void pageNameClash()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The names worked out: a/p.jpg gets p.jpg. For b/p.jpg the next would be p-2.jpg, but the
        // last photo has that name as its own, so it gets p-3.jpg and c/p.jpg gets p-4.jpg. Names
        // must therefore be settled over the whole list, not photo by photo.
        const QStringList photos {
            dir.filePath("a/p.jpg"), dir.filePath("b/p.jpg"), dir.filePath("c/p.jpg"), dir.filePath("d/p-2.jpg")};
        // Four different sizes, so that the size of a page tells which photo it was built from: 90
        // x 60 with a border of 3 gives 96 x 66 and no other photo does.
        const QList<QSize> sizes {{60, 40}, {90, 60}, {120, 90}, {30, 30}};
        for (qsizetype i = 0; i < photos.size(); ++i) {
            QVERIFY(QDir().mkpath(QFileInfo(photos[i]).path()));
            QVERIFY(WriteFile(photos[i], MakePhoto(sizes[i], {})));
        }
        const QString out = dir.filePath("out");
        const CliRun run = RunCli(QStringList {"page", "--out", out} + photos);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Names(out), (QStringList {"p-2.jpg", "p-3.jpg", "p-4.jpg", "p.jpg"}));
        // Auto borders trunc(w / 30): 2, 3, 4 and 1.
        QCOMPARE(Decode(QDir(out).filePath("p.jpg")).size(), QSize(64, 44));
        QCOMPARE(Decode(QDir(out).filePath("p-3.jpg")).size(), QSize(96, 66));
        QCOMPARE(Decode(QDir(out).filePath("p-4.jpg")).size(), QSize(128, 98));
        QCOMPARE(Decode(QDir(out).filePath("p-2.jpg")).size(), QSize(32, 32));
        const QList<QByteArray> notes = run.err.trimmed().split('\n');
        // Just the two renamed pages are worth a note; the first and the last photo have the names
        // one would expect.
        QCOMPARE(notes.size(), 2);
        QVERIFY2(notes[0].contains(photos[1].toUtf8()) && notes[0].contains("p-3.jpg"), notes[0].constData());
        QVERIFY2(notes[1].contains(photos[2].toUtf8()) && notes[1].contains("p-4.jpg"), notes[1].constData());
    }

    // On a FAT card IMG.jpg and img.jpg are one file: the second photo's page
    // takes a numbered name instead of replacing the first one's.
    void pageNamesDifferingInCaseOnly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folders keep the two inputs apart even where the file system ignores case. Where it
        // does not, both page names could exist side by side, so the program has to compare the
        // names itself and cannot leave the question to the disk.
        const QStringList photos {dir.filePath("a/IMG.JPG"), dir.filePath("b/img.jpg")};
        for (const QString& photo : photos) {
            QVERIFY(QDir().mkpath(QFileInfo(photo).path()));
            QVERIFY(WriteFile(photo, MakePhoto({60, 40}, {})));
        }
        const QString out = dir.filePath("out");
        const CliRun run = RunCli(QStringList {"page", "--out", out} + photos);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Names(out), (QStringList {"IMG.jpg", "img-2.jpg"}));
        QVERIFY2(run.err.contains("img-2.jpg"), run.err.constData());
    }

    // A JPEG file cut short is built from what it holds: the page is written
    // and a warning names the file.
    void truncatedPhoto_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("width");
        // The widths come from the whole photo: 300 + 2 * 10 = 320 for a page and for a calendar,
        // whose extra area adds to the height alone.
        QTest::newRow("page") << QStringList {"page"} << "cut.jpg" << 320;
        QTest::newRow("calendar") << QStringList {"calendar", "--month", "2025-12"} << "2025-12.jpg" << 320;
        // The photo at half size, 150 wide, in a border of 150 / 30.
        QTest::newRow("sheet") << QStringList {"sheet", "2x2"} << "sheet-001.jpg" << 2 * 150 + 3 * 5;
    }
    void truncatedPhoto()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, page);
        QFETCH(int, width);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath("cut.jpg");
        const QByteArray whole = MakePhoto({300, 200}, {});
        // Half the bytes keep the JPEG header, which holds the picture's size, and lose the end of
        // the picture data. That is why the page can still have its full width.
        QVERIFY(WriteFile(photo, whole.left(whole.size() / 2)));
        const QString out = dir.filePath("out");
        const CliRun run = RunCli(command + QStringList {"--out", out, photo});
        // Missing picture data is a warning and not a failure. The "broken" files of other tests,
        // which hold no JPEG at all, do fail.
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(photo.toUtf8() + ": the JPEG data ends early"), run.err.constData());
        QCOMPARE(Decode(QDir(out).filePath(page)).width(), width);
    }

    // On a terminal the progress line stands on its own and every message
    // starts a line of its own, during the run (sheets) and after it (pages).
    void messagesOnATerminal_data()
    {
        QTest::addColumn<QStringList>("command");
        // The row of the screen, 0 or 1, that holds the message. The progress line must fill the
        // other one, which the test finds as 1 - messageLine.
        QTest::addColumn<int>("messageLine");
        QTest::addColumn<QString>("progressLine"); // how the last progress line starts
        // Pages report at the end, below the finished progress line; a
        // sheet reports its failure as it happens, the progress line below.
        QTest::newRow("page") << QStringList {"page"} << 1 << "[3/3] p";
        // The broken second photo ends the first sheet, and the next one starts after it, so the
        // third photo lands on sheet-002.jpg.
        QTest::newRow("sheet") << QStringList {"sheet", "2x2"} << 0 << "[3/3] sheet-002.jpg";
    }
    void messagesOnATerminal()
    {
        QFETCH(QStringList, command);
        QFETCH(int, messageLine);
        QFETCH(QString, progressLine);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList photos {dir.filePath("p0.jpg"), dir.filePath("p1.jpg"), dir.filePath("p2.jpg")};
        QVERIFY(WriteFile(photos[0], MakePhoto({60, 40}, {})));
        QVERIFY(WriteFile(photos[1], "broken"));
        QVERIFY(WriteFile(photos[2], MakePhoto({60, 40}, {})));
        const QStringList screen = RunCliOnTerminal(command + QStringList {"--out", dir.filePath("out")} + photos);
        // Exactly two rows. A message written behind the progress line would leave one, and a
        // stray line feed would add one; the joined text in the failure output shows which it was.
        QVERIFY2(screen.size() == 2, qPrintable(screen.join('|')));
        QVERIFY2(screen[messageLine].startsWith(QStringLiteral("fotavel-cli: ") + photos[1] + QStringLiteral(": ")),
            qPrintable(screen.join('|')));
        QVERIFY2(screen[1 - messageLine].startsWith(progressLine), qPrintable(screen.join('|')));
    }

    // A run killed part-way leaves no partial page under a page's name: each
    // page there has every byte a finished run writes. The next run into the
    // folder removes what the killed one left aside.
    void killedRunLeavesWholePagesOnly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        constexpr int kPhotos = 320; // five groups of 64 pages: killed well before the end
        const QByteArray photo = MakePhoto({600, 400}, {});
        QStringList photos;
        // Numbers padded to three digits, p000 to p319, keep the names at one length and in the
        // order of the arguments when sorted.
        for (int i = 0; i < kPhotos; ++i) {
            photos << dir.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(WriteFile(photos.back(), photo));
        }
        // All photos have the same bytes, so a single page from a run that finished is the
        // yardstick for each page the killed run leaves.
        const QString reference = dir.filePath("reference");
        QCOMPARE(RunCli({"page", "--out", reference, photos[0]}).exitCode, 0);
        const QByteArray page = ReadAll(QDir(reference).filePath("p000.jpg"));
        QVERIFY(!page.isEmpty());

        const QString out = dir.filePath("out");
        QProcess run;
        // Started with QProcess directly because RunCli waits for the end, and this run has to be
        // reached in the middle. A single job draws the run out and leaves more time between the
        // first pages and the last.
        run.start(QStringLiteral(FOTAVEL_CLI_PATH), QStringList {"page", "--out", out, "--jobs", "1"} + photos);
        QVERIFY(run.waitForStarted());
        // Killed as soon as the first group is in place.
        QTRY_VERIFY_WITH_TIMEOUT(!Names(out).isEmpty() || run.state() == QProcess::NotRunning, 60000);
        ::kill(pid_t(run.processId()), SIGKILL);
        QVERIFY(run.waitForFinished());
        // QProcess reports a death by signal as CrashExit, so this fails if the program ended by
        // itself.
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        const QStringList pages = Names(out);
        // With all pages present the check below would prove nothing about an interrupted run, so
        // that case counts as a failure of the test.
        QVERIFY2(pages.size() < kPhotos, "the run ended before it was killed");
        for (const QString& name : pages)
            QVERIFY2(ReadAll(QDir(out).filePath(name)) == page, qPrintable(name));

        // This run has one photo to build, but must clear away what the killed run left for the
        // others as well.
        QCOMPARE(RunCli({"page", "--out", out, photos[0]}).exitCode, 0);
        // Hidden files are listed too, so a leftover .part file is found whether or not its name
        // begins with a dot.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());
    }

    void pageOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("layers");
        QTest::addColumn<QColor>("corner"); // the border's top-left pixel; invalid: not checked
        // The photo is one layer and the date stamp, which is on without any option, the second.
        // --no-date takes one away, --maker and --frame add one each; that is why "no date, maker"
        // is back at 2.
        QTest::newRow("defaults") << QStringList {} << QSize(320, 220) << 2 << QColor();
        // The canvas is the photo and the border twice: 300 + 2 * 4 = 308 and 200 + 2 * 4 = 208.
        // The default border of 10 gives 320 x 220.
        QTest::newRow("border 4") << QStringList {"--border", "4"} << QSize(308, 208) << 2 << QColor();
        QTest::newRow("border 0") << QStringList {"--border=0"} << QSize(300, 200) << 2 << QColor();
        QTest::newRow("colour fill") << QStringList {"--fill", "color:#00FF00"} << QSize(320, 220) << 2
                                     << QColor(0, 255, 0);
        QTest::newRow("no date, maker") << QStringList {"--no-date", "--maker"} << QSize(320, 220) << 2 << QColor();
        QTest::newRow("the last of --date and --no-date wins")
            << QStringList {"--no-date", "--date"} << QSize(320, 220) << 2 << QColor();
        QTest::newRow("no stamps") << QStringList {"--no-date"} << QSize(320, 220) << 1 << QColor();
        QTest::newRow("built-in frame") << QStringList {"--frame", "soft"} << QSize(320, 220) << 3 << QColor();
        // The rows are made before the temporary folder exists, so FRAME and PATTERN stand for
        // paths that the test fills in.
        QTest::newRow("frame file") << QStringList {"--frame", "FRAME"} << QSize(320, 220) << 3 << QColor();
        QTest::newRow("pattern file") << QStringList {"--fill", "pattern:PATTERN"} << QSize(320, 220) << 2
                                      << QColor(0, 0, 255);
        QTest::newRow("one job") << QStringList {"--jobs", "1"} << QSize(320, 220) << 2 << QColor();
    }
    void pageOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QSize, canvas);
        QFETCH(int, layers);
        QFETCH(QColor, corner);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath("p.jpg");
        QVERIFY(WriteFile(photo, MakePhoto({300, 200}, "2005:01:01 10:00:00\0"sv)));
        // A frame file: a JPEG picture, colours over mask; a pattern: any picture.
        QImage frame(40, 60, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QVERIFY(WriteFile(dir.filePath("frame.frm"), EncodeJpeg(frame, 90)));
        QImage pattern(8, 8, QImage::Format_RGB32);
        pattern.fill(Qt::blue);
        QVERIFY(pattern.save(dir.filePath("pattern.png")));
        // The replacement minds the case and works inside a string: the option --frame stays as it
        // is, and "pattern:PATTERN" keeps its prefix.
        options.replaceInStrings("FRAME", dir.filePath("frame.frm"));
        options.replaceInStrings("PATTERN", dir.filePath("pattern.png"));
        const QString out = dir.filePath("out");
        const QString json = dir.filePath("layers.json");
        const CliRun run
            = RunCli(QStringList {"page", "--out", out, "--layers-json", json} + options + QStringList {photo});
        QCOMPARE(run.exitCode, 0);
        // None of these options may cause a warning, so standard error has to be empty as well.
        QCOMPARE(run.err, QByteArray());
        const QImage page = Decode(QDir(out).filePath("p.jpg"));
        QCOMPARE(page.size(), canvas);
        if (corner.isValid()) {
            // Pixel (1, 1) lies well inside the 10 pixels of border. The 8 levels of play per
            // channel allow for what JPEG loses.
            const QColor got = page.pixelColor(1, 1);
            QVERIFY2(qAbs(got.red() - corner.red()) < 8 && qAbs(got.green() - corner.green()) < 8
                    && qAbs(got.blue() - corner.blue()) < 8,
                qPrintable(got.name()));
        }
        // The layers file holds one entry per page, so the single photo's stack is in the first.
        const QJsonArray stack = ReadJson(json)[0].toObject()["layers"].toArray();
        QCOMPARE(stack.size(), layers);
        // A frame lies above the photo and below the date stamp, hence index 1.
        if (layers == 3)
            QCOMPARE(stack[1].toObject()["drawMode"].toString(), "blend"); // the frame
    }

    void pageQuality()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath("p.jpg");
        QVERIFY(WriteFile(photo, MakePhoto({300, 200}, {})));
        QCOMPARE(RunCli({"page", "--out", dir.filePath("q50"), "--quality", "50", photo}).exitCode, 0);
        // This run leaves --quality out. Its page must come out larger than the one at 50, which
        // shows that the option has an effect and that the default lies above 50.
        QCOMPARE(RunCli({"page", "--out", dir.filePath("q100"), photo}).exitCode, 0);
        QVERIFY(QFileInfo(dir.filePath("q50/p.jpg")).size() < QFileInfo(dir.filePath("q100/p.jpg")).size());
    }

    // Sheets over five photos, the third of them broken.
    void sheets_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QList<int>>("photosPerSheet");
        // Five photos fill one sheet of four and leave one for the second; the last sheet is
        // written although it is not full.
        QTest::newRow("2x2") << "2x2" << false << QList<int> {4, 1};
        QTest::newRow("4x4") << "4x4" << false << QList<int> {5};
        // Pressing two-up again starts at the last sheet's second photo.
        QTest::newRow("two-up") << "two-up" << false << QList<int> {2, 2, 2, 2};
        // The broken photo ends its sheet; the next starts after it.
        QTest::newRow("2x2, third photo broken") << "2x2" << true << QList<int> {2, 2};
        // p0 and p1 make the first sheet. The second starts at p1 and stops at the broken p2 with
        // one photo; the third starts after it with p3 and p4.
        QTest::newRow("two-up, third photo broken") << "two-up" << true << QList<int> {2, 1, 2};
    }
    void sheets()
    {
        QFETCH(QString, shape);
        QFETCH(bool, broken);
        QFETCH(QList<int>, photosPerSheet);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList photos;
        for (int i = 0; i < 5; ++i) {
            photos << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(WriteFile(photos.back(), broken && i == 2 ? "broken"_qba : MakePhoto({160, 120}, {})));
        }
        const QString out = dir.filePath("out");
        const QString json = dir.filePath("layers.json");
        const CliRun run = RunCli(QStringList {"sheet", shape, "--out", out, "--layers-json", json} + photos);
        QCOMPARE(run.exitCode, broken ? 1 : 0);
        // Checked both ways: the third photo is named when it is broken and must not turn up in
        // the messages when it is whole.
        QCOMPARE(run.err.contains(photos[2].toUtf8()), broken);

        const QJsonArray sheets = ReadJson(json);
        QCOMPARE(sheets.size(), photosPerSheet.size());
        QStringList expectedNames;
        for (qsizetype s = 0; s < sheets.size(); ++s) {
            // The number counts the sheets written, from 1 and in three digits, so a broken photo
            // leaves no gap in the names.
            expectedNames << QStringLiteral("sheet-%1.jpg").arg(s + 1, 3, 10, QLatin1Char('0'));
            const QJsonObject sheet = sheets[s].toObject();
            QCOMPARE(sheet["output"].toString(), expectedNames.back());
            const QJsonArray layers = sheet["layers"].toArray();
            QCOMPARE(layers.size(), photosPerSheet[s]);
            for (const QJsonValue& layer : layers) {
                // Photos on a sheet differ from the photo of a single page, which has tag 1111 and
                // is not linked in pagePerPhoto.
                QCOMPARE(layer.toObject()["tag"].toInt(), 0);
                QCOMPARE(layer.toObject()["linked"].toBool(), true);
            }
            // The canvas width told in the layers file must be that of the picture actually
            // written.
            QCOMPARE(Decode(QDir(out).filePath(expectedNames.back())).width(), sheet["canvas"].toArray()[0].toInt());
        }
        QCOMPARE(Names(out), expectedNames);
    }

    void pageUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("page without --out") << QStringList {"page", "PHOTO"};
        QTest::newRow("page without photos") << QStringList {"page", "--out", "OUT"};
        // 49 is refused here while pageQuality gets its page with 50, which pins the lower limit
        // between the two.
        QTest::newRow("quality 49") << QStringList {"page", "--out", "OUT", "--quality", "49", "PHOTO"};
        QTest::newRow("quality 101") << QStringList {"page", "--out", "OUT", "--quality=101", "PHOTO"};
        QTest::newRow("border 101") << QStringList {"page", "--out", "OUT", "--border", "101", "PHOTO"};
        QTest::newRow("border word") << QStringList {"page", "--out", "OUT", "--border", "wide", "PHOTO"};
        QTest::newRow("fill word") << QStringList {"page", "--out", "OUT", "--fill", "stripes", "PHOTO"};
        QTest::newRow("fill short colour") << QStringList {"page", "--out", "OUT", "--fill", "color:#FFF", "PHOTO"};
        QTest::newRow("jobs 0") << QStringList {"page", "--out", "OUT", "--jobs", "0", "PHOTO"};
        // An option that belongs to another command is an error and is not skipped in silence; the
        // last two rows ask the same of sheets.
        QTest::newRow("title on a page") << QStringList {"page", "--out", "OUT", "--title", "hand", "PHOTO"};
        // --out stands last with nothing behind it, so the missing value must be noticed although
        // a photo was given.
        QTest::newRow("option without value") << QStringList {"page", "PHOTO", "--out"};
        QTest::newRow("sheet without shape") << QStringList {"sheet"};
        QTest::newRow("sheet of 3x3") << QStringList {"sheet", "3x3", "--out", "OUT", "PHOTO"};
        QTest::newRow("frame on a sheet") << QStringList {"sheet", "2x2", "--out", "OUT", "--frame", "hand", "PHOTO"};
        QTest::newRow("stamps on a sheet") << QStringList {"sheet", "2x2", "--out", "OUT", "--date", "PHOTO"};
    }
    void pageUsageErrors()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath("p.jpg");
        QVERIFY(WriteFile(photo, MakePhoto({60, 40}, {})));
        QVERIFY(QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b"));
        QVERIFY(WriteFile(dir.filePath("a/p.jpg"), MakePhoto({60, 40}, {})));
        QVERIFY(WriteFile(dir.filePath("b/p.jpg"), MakePhoto({60, 40}, {})));
        // The rows are filled before the temporary folder exists, so they hold placeholders: OUT
        // becomes the output folder, and PHOTO goes by way of "p.jpg" to the photo's full path.
        for (QString& arg : args) {
            arg.replace("OUT", dir.filePath("out"));
            arg.replace("PHOTO", "p.jpg");
            if (arg == "p.jpg" || arg.endsWith("/p.jpg"))
                arg = dir.filePath(arg);
        }
        const CliRun run = RunCli(args);
        QCOMPARE(run.exitCode, 2);
        // The command line has to be judged as a whole before anything is written: after a usage
        // error not even the output folder may be there.
        QVERIFY(!QDir(dir.filePath("out")).exists());
        QVERIFY(run.err.startsWith("fotavel-cli"));
    }

    // Two months from two photos, a third month from a broken file.
    void calendarMonths()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList photos {dir.filePath("a.jpg"), dir.filePath("b.jpg"), dir.filePath("broken.jpg")};
        QVERIFY(WriteFile(photos[0], MakePhoto({300, 200}, {})));
        QVERIFY(WriteFile(photos[1], MakePhoto({300, 200}, {})));
        QVERIFY(WriteFile(photos[2], "broken"));
        const QString out = dir.filePath("out");
        const QString json = dir.filePath("layers.json");
        // The photos go to the months in order: December to a.jpg, January to b.jpg and February
        // to the broken file. --month gives the first month and --months how many follow from it,
        // here across the end of the year.
        const CliRun run = RunCli(QStringList {"calendar", "--month", "2025-12", "--months", "3", "--out", out,
                                      "--title", "hand", "--layers-json", json}
            + photos);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(photos[2].toUtf8()), run.err.constData());
        // The broken photo costs February its page and leaves the other months alone. The names
        // carry the year and month of the page, not the name of the photo.
        QCOMPARE(Names(out), (QStringList {"2025-12.jpg", "2026-01.jpg"}));
        // Border trunc(300 / 30) = 10, calendar area trunc(300 / 4 * 3) = 225.
        QCOMPARE(Decode(QDir(out).filePath("2025-12.jpg")).size(), QSize(320, 445));

        // Photo, frame, year, month number, month name, title strip, the day
        // cells and the clip. December 2025 runs Monday 1 to Wednesday 31:
        // five weeks from Sunday 30 November. January 2026 runs Thursday 1 to
        // Saturday 31: five weeks from Sunday 28 December and a sixth row of
        // February days.
        const QJsonArray pages = ReadJson(json);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].toObject()["output"].toString(), "2025-12.jpg");
        // Six fixed layers, the day cells by whole weeks and the clip: 6 + 35 + 1 = 42 for
        // December and 6 + 42 + 1 = 49 for January. The sixth row makes the difference.
        QCOMPARE(pages[0].toObject()["layers"].toArray().size(), 6 + 5 * 7 + 1);
        QCOMPARE(pages[1].toObject()["layers"].toArray().size(), 6 + 6 * 7 + 1);
        const QJsonArray layers = pages[1].toObject()["layers"].toArray();
        QCOMPARE(layers[1].toObject()["drawMode"].toString(), "blend"); // the frame, blank but present
        // The fixed layers take the indexes 0 to 5, so the title strip is the last of them and the
        // day cells begin at 6.
        QCOMPARE(layers[5].toObject()["linked"].toBool(), true); // the title strip
        QCOMPARE(layers[6].toObject()["linked"].toBool(), true); // the first day cell
        const QJsonObject clip = layers.last().toObject();
        // Index 2 is the right edge. At 0 the whole clip lies outside the visible area, yet it
        // still counts as a layer.
        QCOMPARE(clip["location"].toArray()[2].toDouble(), 0.0); // just left of the canvas
        QCOMPARE(clip["linked"].toBool(), false);
    }

    // Fewer photos than months: the photos are taken in turn, the first
    // again after the last, as the window walks its file list.
    void calendarTakesPhotosInTurn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList photos {dir.filePath("a.jpg"), dir.filePath("b.jpg")};
        QVERIFY(WriteFile(photos[0], MakePhoto({300, 200}, {})));
        QVERIFY(WriteFile(photos[1], MakePhoto({240, 160}, {})));
        const QString out = dir.filePath("out");
        // Three months over two photos go a, b, a. The photos differ in size, so the page sizes
        // below show which one was used.
        const CliRun run
            = RunCli(QStringList {"calendar", "--month", "2025-11", "--months", "3", "--out", out} + photos);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        // Width w + 2b, height h + trunc(w / 4 * 3) + 2b with b = trunc(w / 30).
        QCOMPARE(Decode(QDir(out).filePath("2025-11.jpg")).size(), QSize(320, 445));
        // The second photo worked out: the border is 240 / 30 = 8, so the width is 240 + 16 = 256
        // and the height 160 + 180 + 16 = 356.
        QCOMPARE(Decode(QDir(out).filePath("2025-12.jpg")).size(), QSize(256, 356));
        QCOMPARE(Decode(QDir(out).filePath("2026-01.jpg")).size(), QSize(320, 445));
    }

    // --pdf: the pages built, in order, one PDF page each, every picture
    // the very bytes of the JPEG file written beside it.
    void pdfOfThePagesBuilt_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QSizeF>("paper"); // of the first page, points
        // 320 x 445 pixels at 300 dpi: 76.8 x 106.8 pt. The broken photo
        // of March gives no page.
        QTest::newRow("calendar, a month failed")
            << QStringList {"calendar", "--month", "2026-01", "--months", "3", "A", "B", "BROKEN"}
            << QStringList {"2026-01.jpg", "2026-02.jpg"} << QSizeF(76.8, 106.8);
        // Letter paper is 8.5 x 11 inches, at 72 points to the inch 612 x 792. The paper replaces
        // the size worked out from the pixels. A single photo serves both months.
        QTest::newRow("calendar on letter")
            << QStringList {"calendar", "--month", "2026-01", "--months", "2", "--paper", "letter", "A"}
            << QStringList {"2026-01.jpg", "2026-02.jpg"} << QSizeF(612, 792);
        // Two-up sheets of five photos: 1-2, 2-3, 3-4, 4-5.
        QTest::newRow("two-up sheets") << QStringList {"sheet", "two-up", "A", "B", "A", "B",
            "A"} << QStringList {"sheet-001.jpg", "sheet-002.jpg", "sheet-003.jpg", "sheet-004.jpg"}
                                       << QSizeF();
    }
    void pdfOfThePagesBuilt()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, pages);
        QFETCH(QSizeF, paper);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath("a.jpg"), MakePhoto({300, 200}, {})));
        QVERIFY(WriteFile(dir.filePath("b.jpg"), MakePhoto({300, 200}, {})));
        QVERIFY(WriteFile(dir.filePath("broken.jpg"), "broken"));
        // Only a whole argument counts as a placeholder, so months and options stay as they are.
        // Lower-casing makes the file name: BROKEN becomes broken.jpg.
        for (QString& arg : args) {
            if (arg == "A" || arg == "B" || arg == "BROKEN")
                arg = dir.filePath(arg.toLower() + ".jpg");
        }
        const QString out = dir.filePath("out");
        const QString pdf = dir.filePath("all.pdf");
        const CliRun run = RunCli(args + QStringList {"--out", out, "--pdf", pdf});
        // A month that failed sets the code to 1, but the PDF is still written with the pages that
        // were built.
        QCOMPARE(run.exitCode, args.contains(dir.filePath("broken.jpg")) ? 1 : 0);
        QCOMPARE(Names(out), pages);

        const PdfProbe probe = ProbePdf(pdf);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        // One page and one picture for each file written. Both photos here have the same content,
        // so some sheets are alike; they must still appear once per page and not be merged.
        QCOMPARE(probe.pages, int(pages.size()));
        QCOMPARE(probe.jpegs.size(), size_t(pages.size()));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QFile page(QDir(out).filePath(pages[i]));
            QVERIFY(page.open(QIODevice::ReadOnly));
            // Equal bytes show that the pictures went into the PDF as they are, without being
            // encoded and losing quality a second time.
            QVERIFY2(probe.jpegs[size_t(i)] == page.readAll(), qPrintable(pages[i]));
            QCOMPARE(probe.images[size_t(i)].encoding, QStringLiteral("jpeg"));
            // Pages in the probe count from 1, the list from 0.
            QCOMPARE(probe.images[size_t(i)].page, int(i) + 1);
        }
        // The row for sheets gives no paper size and skips this check. For the others the sizes
        // are fractions of a point, so they are compared within 0.01.
        if (!paper.isEmpty()) {
            QVERIFY(std::abs(probe.pageSizes.front().width() - paper.width()) < 0.01);
            QVERIFY(std::abs(probe.pageSizes.front().height() - paper.height()) < 0.01);
        }
    }

    void pdfNeverReplacesAPhoto()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray photo = MakePhoto({60, 40}, {});
        QVERIFY(WriteFile(dir.filePath("p.jpg"), photo));
        // One path is both the photo to read and the PDF to write. The refusal must leave the
        // photo byte for byte as it was.
        const CliRun run = RunCli(
            {"sheet", "2x2", "--out", dir.filePath("out"), "--pdf", dir.filePath("p.jpg"), dir.filePath("p.jpg")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("p.jpg: not written"), run.err.constData());
        QFile original(dir.filePath("p.jpg"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), photo);
    }

    void calendarUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no --month") << QStringList {"calendar", "--out", "OUT", "PHOTO"};
        QTest::newRow("month 13") << QStringList {"calendar", "--month", "2025-13", "--out", "OUT", "PHOTO"};
        QTest::newRow("month without dash") << QStringList {"calendar", "--month", "202512", "--out", "OUT", "PHOTO"};
        // Without --months the run covers one month, so a second photo would have no page to go
        // to.
        QTest::newRow("one month, two photos")
            << QStringList {"calendar", "--month", "2025-12", "--out", "OUT", "PHOTO", "PHOTO"};
        // --no-date asks for less and not for more, but it is still an option a calendar does not
        // have.
        QTest::newRow("stamps on a calendar")
            << QStringList {"calendar", "--month", "2025-12", "--no-date", "--out", "OUT", "PHOTO"};
        QTest::newRow("unknown title") << QStringList {
            "calendar", "--month", "2025-12", "--title", "", "--out", "OUT", "PHOTO"};
        QTest::newRow("paper a5") << QStringList {
            "calendar", "--month", "2025-12", "--pdf", "OUT.pdf", "--paper", "a5", "--out", "OUT", "PHOTO"};
        // --paper says something about the PDF alone, so without --pdf it is refused, even with a
        // valid size.
        QTest::newRow("paper without pdf")
            << QStringList {"calendar", "--month", "2025-12", "--paper", "a4", "--out", "OUT", "PHOTO"};
        // sheet and calendar take --pdf; page does not.
        QTest::newRow("pdf on single pages") << QStringList {"page", "--pdf", "OUT.pdf", "--out", "OUT", "PHOTO"};
    }
    void calendarUsageErrors()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath("p.jpg");
        QVERIFY(WriteFile(photo, MakePhoto({60, 40}, {})));
        // The replacement works inside the strings, so OUT.pdf becomes out.pdf beside the folder
        // and not in it.
        args.replaceInStrings("OUT", dir.filePath("out"));
        args.replaceInStrings("PHOTO", photo);
        const CliRun run = RunCli(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!QDir(dir.filePath("out")).exists());
        QVERIFY(run.err.startsWith("fotavel-cli"));
    }

    // Pages written into the photos' own folder: a page named like a photo
    // would replace it, so it is not written; the other photo's page is.
    void pageNeverReplacesAPhoto()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray photo = MakePhoto({60, 40}, {});
        QVERIFY(WriteFile(dir.filePath("p.jpg"), photo));
        QVERIFY(WriteFile(dir.filePath("q.jpeg"), photo));
        // Pages take the suffix .jpg: the page of p.jpg would land on the photo itself, while that
        // of q.jpeg becomes q.jpg and finds its name free.
        const CliRun run = RunCli({"page", "--out", dir.path(), dir.filePath("p.jpg"), dir.filePath("q.jpeg")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("p.jpg: not written"), run.err.constData());
        QFile original(dir.filePath("p.jpg"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), photo);
        QCOMPARE(Decode(dir.filePath("q.jpg")).size(), QSize(64, 44)); // border trunc(60 / 30) = 2
    }

    // An output that is one of the inputs under another name (a hard link,
    // as another letter case on a FAT card gives; a symbolic link) is not
    // written: the input stays as it was, the message names both.
    void outputsNeverReplaceAnInput_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("input"); // made as a JPEG in DIR
        QTest::addColumn<QString>("output"); // made as a link to the input
        QTest::addColumn<bool>("hard");
        QTest::addColumn<QByteArray>("what");
        const QStringList page {"page", "--out", "DIR/out", "DIR/IMG_0001.JPG"};
        // A hard link is the same file under a second name and has no target to follow, so
        // comparing resolved paths would not find it; the files themselves have to be compared.
        QTest::newRow("page over its photo") << page << "IMG_0001.JPG"
                                             << "out/IMG_0001.jpg" << true << "the photo"_qba;
        QTest::newRow("page over the frame file")
            << QStringList {"page", "--out", "DIR/out", "--frame", "DIR/frame.frm", "DIR/IMG_0001.JPG"} << "frame.frm"
            << "out/IMG_0001.jpg" << false << "the --frame file"_qba;
        QTest::newRow("sheet over the pattern")
            << QStringList {"sheet", "2x2", "--out", "DIR/out", "--fill", "pattern:DIR/tile.jpg", "DIR/IMG_0001.JPG"}
            << "tile.jpg"
            << "out/sheet-001.jpg" << true << "the --fill pattern file"_qba;
        QTest::newRow("calendar over the title") << QStringList {"calendar", "--month", "2024-05", "--out", "DIR/out",
            "--title", "DIR/t.ttl", "DIR/IMG_0001.JPG"}
                                                 << "t.ttl"
                                                 << "out/2024-05.jpg" << true << "the --title file"_qba;
        QTest::newRow("layers file over the photo")
            << QStringList {"page", "--out", "DIR/out", "--layers-json", "DIR/out/layers.json", "DIR/IMG_0001.JPG"}
            << "IMG_0001.JPG"
            << "out/layers.json" << false << "the photo"_qba;
    }

    void outputsNeverReplaceAnInput()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(bool, hard);
        QFETCH(QByteArray, what);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The link has to be in place before the run, so the output folder is made here and not by
        // the program.
        QVERIFY(QDir(dir.path()).mkdir("out"));
        const QByteArray photo = MakePhoto({60, 40}, {});
        QVERIFY(WriteFile(dir.filePath("IMG_0001.JPG"), photo));
        // In some rows the input is the photo itself, which is then written again with the same
        // bytes. Frame, pattern and title files are ordinary JPEGs here too.
        QVERIFY(WriteFile(dir.filePath(input), photo));
        const QByteArray from = QFile::encodeName(dir.filePath(input));
        const QByteArray to = QFile::encodeName(dir.filePath(output));
        // With either kind of link, opening the output for writing would reach the input's bytes.
        QCOMPARE(hard ? ::link(from.constData(), to.constData()) : ::symlink(from.constData(), to.constData()), 0);
        command.replaceInStrings("DIR", dir.path());

        const CliRun run = RunCli(command);
        QCOMPARE(run.exitCode, 1);
        // The message gives the output first, then the role of the input and its path, so the user
        // can see which option clashes.
        QVERIFY2(run.err.contains(to + ": not written, it is " + what + " " + from), run.err.constData());
        // The input and the photo are both checked, since in some rows they are different files.
        QCOMPARE(ReadAll(dir.filePath(input)), photo);
        QCOMPARE(ReadAll(dir.filePath("IMG_0001.JPG")), photo);
    }

    // The layers file and the PDF are written after the pages: one named
    // like a page of the run (or like the other) would replace what the run
    // just wrote. It is not written; the page stays.
    void laterOutputsNeverReplaceThisRunsPages_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("kept"); // in DIR/out, a JPEG page
        QTest::addColumn<QByteArray>("refused");
        QTest::newRow("layers file over a page") << QStringList {"page", "--layers-json", "DIR/out/p.jpg"} << "p.jpg"
                                                 << "DIR/out/p.jpg"_qba;
        QTest::newRow("PDF over a sheet")
            << QStringList {"sheet", "two-up", "--pdf", "DIR/out/sheet-001.jpg"} << "sheet-001.jpg"
            << "DIR/out/sheet-001.jpg"_qba;
        // The path differs from the page's as text but leads to the same file, so plain comparison
        // would miss it. The message repeats it as it was typed.
        QTest::newRow("PDF over a calendar page")
            << QStringList {"calendar", "--month", "2024-05", "--pdf", "DIR/out/./2024-05.jpg"} << "2024-05.jpg"
            << "DIR/out/./2024-05.jpg"_qba;
        // Here the two extra outputs clash with each other, so the page that is checked has a name
        // of its own.
        QTest::newRow("PDF over the layers file")
            << QStringList {"calendar", "--month", "2024-05", "--layers-json", "DIR/out/both", "--pdf", "DIR/out/both"}
            << "2024-05.jpg"
            << "DIR/out/both"_qba;
    }
    void laterOutputsNeverReplaceThisRunsPages()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, kept);
        QFETCH(QByteArray, refused);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath("p.jpg"), MakePhoto({60, 40}, {})));
        // The end that all rows share: the output folder and the single photo. It is added before
        // the replacement so that its DIR is filled in as well.
        command << "--out"
                << "DIR/out"
                << "DIR/p.jpg";
        command.replaceInStrings("DIR", dir.path());
        refused.replace("DIR", QFile::encodeName(dir.path()));

        const CliRun run = RunCli(command);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(refused + ": not written, it is the file "), run.err.constData());
        // JSON or a PDF in its place would not decode, so a picture here shows that the page was
        // kept.
        QVERIFY(!Decode(QDir(dir.filePath("out")).filePath(kept)).isNull());
    }

    // A disk that fills up while the layers file is written (a file size
    // limit whose signal is ignored stands for it): the old file stays whole
    // and the message gives the system's reason.
    void layersFileOnAFullDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList photos;
        // Ten pages make the layers file longer than the limit, while the tiny photos keep each
        // page below it. The limit counts for each file singly and not for their sum.
        for (int i = 0; i < 10; ++i) {
            photos << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(WriteFile(photos.last(), MakePhoto({8, 8}, {})));
        }
        const QString json = dir.filePath("layers.json");
        QVERIFY(WriteFile(json, "[\"the old layers\"]\n"));
        // Each page is a few hundred bytes, the ten pages' layers above 2 KB.
        const CliRun run = RunCli(
            QStringList {"page", "--out", dir.filePath("out"), "--quality", "50", "--layers-json", json} + photos, [] {
                // By default a write past the limit sends SIGXFSZ, which kills the process. When
                // it is ignored, the write fails with EFBIG instead, and the program can report
                // that. An ignored signal stays ignored across exec.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit {2048, 2048};
                // Set in the child, the limit of 2048 bytes holds for fotavel-cli alone; the test
                // can still write larger files.
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Cannot write " + json.toUtf8() + ": " + std::strerror(EFBIG)), run.err.constData());
        QCOMPARE(ReadAll(json), "[\"the old layers\"]\n"_qba);
        // No partly written file may stay beside the old one; the pattern finds leftovers whose
        // names begin with that of the layers file.
        QCOMPARE(QDir(dir.path()).entryList({"layers.json*"}, QDir::Files | QDir::Hidden), QStringList {"layers.json"});
        // The page of the last photo is there: the layers file failed without taking the pages
        // along.
        QVERIFY(QFileInfo::exists(dir.filePath("out/p9.jpg")));
    }

    void missingFrameFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath("p.jpg");
        QVERIFY(WriteFile(photo, MakePhoto({60, 40}, {})));
        const CliRun run
            = RunCli({"page", "--out", dir.filePath("out"), "--frame", dir.filePath("missing.frm"), photo});
        // The command line is in order and the file is missing, so this is a failure with code 1
        // and not a usage error.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("missing.frm"));
        // No page is written without the frame that was asked for.
        QVERIFY(!QFileInfo::exists(dir.filePath("out/p.jpg")));
    }
};

// Creates a QCoreApplication, so the tests need no display. The class is declared in a .cpp file,
// so the code moc generates for it has to be included below, after the declaration.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
