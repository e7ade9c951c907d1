/*
 * Feeds ReadPhotoInfo with photo files built in memory and on disk, and compares the texts,
 * status, orientation and return value it gives back. Most tests are tables: a _data slot fills
 * rows with built bytes and expected results, and the slot of the same name fetches one row, reads
 * it and compares. ReadBytes is the way in for bytes in memory, while files and unreadableFile go
 * through a path instead. WalkCases supplies directory layouts to three tests, and its first case
 * has to stay first because everyPrefix picks it by position. Expected results state exact bytes,
 * zeros included, so they pin down limits such as where a text is cut.
 */
#include "exif/ExifReader.h"
#include "exif/exif_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <functional>
#include <thread>

using namespace fixtures;
using namespace std::literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// What one read gave back. The result starts false and the record is new for each read, so nothing
// carries over from one read to the next.
struct Outcome {
    bool result = false;
    PhotoInfo info;
};

// The span borrows the array's memory, so the bytes have to stay alive and unchanged until
// ReadPhotoInfo returns. No copy is made, which also lets the threads of concurrentReads share one
// set of arrays.
Outcome ReadBytes(const QByteArray& bytes, PhotoFileKind kind)
{
    Outcome out;
    const std::span<const std::uint8_t> span(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    out.result = ReadPhotoInfo(span, kind, out.info);
    return out;
}

// Converts by length, not up to the first zero, so texts with zero bytes inside compare in full.
// "A\0B" stays three bytes here, where going through c_str() would leave one.
QByteArray Q(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// Expected texts, and the statuses as the reader must spell them.
struct Texts {
    // The three texts may be left out: a row passing {} expects them empty, since a null
    // QByteArray compares equal to an empty one.
    QByteArray dateTime;
    QByteArray maker;
    QByteArray model;
};
const QByteArray kNone = "<none>";
const QByteArray kNotExif = "Not an EXIF file";
const QByteArray kIllegal = "Illegal Exif construction";

// An APP0 body of 14 bytes, which Segment announces as length 16. The sv suffix is needed because
// the literal holds zero bytes: without it the text would end after "JFIF".
const QByteArray kJfif = Bytes("JFIF\0\x01\x01\0\0\x01\0\x01\0\0"sv);

// Column names have to match the variable names in VerifyFetchedRead's QFETCH lines, and their
// order and types the values that AddRow streams. Changing one of the three functions means
// changing the others.
void AddColumns()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("tiff");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("dateTime");
    QTest::addColumn<QByteArray>("maker");
    QTest::addColumn<QByteArray>("model");
}

// The container kind travels as a bool and is turned back into a PhotoFileKind in
// VerifyFetchedRead. QTest keeps its own copy of the row name, so callers may pass a temporary
// made by qPrintable.
void AddRow(
    const char* name, const QByteArray& bytes, PhotoFileKind kind, bool result, const QByteArray& status, Texts texts)
{
    QTest::newRow(name) << bytes << (kind == PhotoFileKind::Tiff) << result << status << texts.dateTime << texts.maker
                        << texts.model;
}

// Reads the current row once and checks the five outputs it names. A failing QCOMPARE returns from
// this function only, so the slots calling it do nothing afterwards.
void VerifyFetchedRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, tiff);
    QFETCH(bool, result);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, dateTime);
    QFETCH(QByteArray, maker);
    QFETCH(QByteArray, model);
    const Outcome out = ReadBytes(bytes, tiff ? PhotoFileKind::Tiff : PhotoFileKind::Jpeg);
    // The status goes first because it says the most when a row fails: it tells a rejected file
    // from a broken structure, where the result would only show true against false.
    QCOMPARE(Q(out.info.StatusText), status);
    QCOMPARE(out.result, result);
    QCOMPARE(Q(out.info.DateTimeText), dateTime);
    QCOMPARE(Q(out.info.MakerText), maker);
    QCOMPARE(Q(out.info.ModelText), model);
}

// A little-endian TIFF block whose IFD0 holds a Make and, unless `model` is
// empty, a Model entry.
Tiff Camera(std::string_view maker, std::string_view model = "Model\0"sv)
{
    // Make's text starts at 100 and Model's at 150, so a maker of more than 50 bytes would be
    // overwritten by the model. IFD0 with two entries takes bytes 8 to 37 (2 + 2 x 12 + 4), well
    // before both.
    Tiff t(Order::Little);
    std::vector<Entry> entries {Ascii(kMake, static_cast<std::uint32_t>(maker.size()), 100)};
    t.Text(100, maker);
    // Passing {} as the model leaves the entry out altogether. That differs from an entry with an
    // empty text, which would replace a model read earlier.
    if (!model.empty()) {
        entries.push_back(Ascii(kModel, static_cast<std::uint32_t>(model.size()), 150));
        t.Text(150, model);
    }
    return t.Directory(8, entries);
}

// A directory walk case, run over both byte orders and both containers.
struct WalkCase {
    // Names are string literals, so the bare pointer stays good for the whole run. Each name
    // becomes part of four row names and should be unique.
    const char* name;
    // Called once per byte order. The block has to give the same expected texts in both orders, so
    // numbers go through the builder's Put functions and texts are laid down byte by byte.
    std::function<Tiff(Order)> build;
    Texts expected;
};

std::vector<WalkCase> WalkCases()
{
    // Both dates are 19 characters and a terminator, hence the count of 20 in their entries. They
    // are views of literals, so the lambdas may capture them by value and outlive this function.
    const auto date2 = "2005:01:02 03:04:05\0"sv;
    const auto date1 = "2005:01:01 10:00:00\0"sv;
    return {
        {"DateTimeOriginal in the Exif directory replaces DateTime",
            [=](Order o) {
                // The pointer is IFD0's last entry, so DateTime has been stored by the time the
                // directory at 100 is walked, and the date found there overwrites it.
                return Tiff(o)
                    .Directory(8,
                        {Ascii(kMake, 6, 300), Ascii(kModel, 8, 310), Ascii(kDateTime, 20, 320),
                            Pointer(kExifOffset, 100)})
                    .Directory(100, {Ascii(kDateTimeOriginal, 20, 340)})
                    .Text(300, "Canon\0"sv)
                    .Text(310, "EOS 20D\0"sv)
                    .Text(320, date2)
                    .Text(340, date1);
            },
            {"2005:01:01 10:00:00", "Canon", "EOS 20D"}},
        {"DateTime after ExifOffset wins",
            [=](Order o) {
                // The mirror of the case before. A sub-directory is walked at the point where its
                // pointer stands, so DateTime, coming after it, has the last word. Neither tag
                // outranks the other; only the order counts.
                return Tiff(o)
                    .Directory(8, {Pointer(kExifOffset, 100), Ascii(kDateTime, 20, 320)})
                    .Directory(100, {Ascii(kDateTimeOriginal, 20, 340)})
                    .Text(320, date2)
                    .Text(340, date1);
            },
            {"2005:01:02 03:04:05", "", ""}},
        {"values of up to four bytes lie in the value field",
            [](Order o) {
                // The limit is four bytes including the terminator: "xyz" and its zero just fit.
                // "ab" and its zero are three, and the builder pads the field with one more zero
                // that the count leaves out.
                return Tiff(o).Directory(8,
                    {InField(kMake, kAscii, 3, "ab\0"sv), InField(kModel, kAscii, 4, "xyz\0"sv),
                        InField(kDateTime, kAscii, 4, "1:2\0"sv)});
            },
            {"1:2", "ab", "xyz"}},
        {"blanks and the terminator around a date are stripped",
            [](Order o) {
                // The count is 2 blanks + 19 characters + 1 terminator = 22.
                return Tiff(o).Directory(8, {Ascii(kDateTime, 22, 320)}).Text(320, "  2005:01:02 03:04:05\0"sv);
            },
            {"2005:01:02 03:04:05", "", ""}},
        {"control bytes around a date are stripped",
            [](Order o) {
                // Tab, line feed and the byte 1 are stripped like blanks. The count is 2 + 19 + 1
                // + 1 = 23.
                return Tiff(o).Directory(8, {Ascii(kDateTime, 23, 320)}).Text(320, "\t\n2005:01:02 03:04:05\x01\0"sv);
            },
            {"2005:01:02 03:04:05", "", ""}},
        {"a 25-character date is cut to 20 after stripping",
            [](Order o) {
                // The order of the two steps shows in the last character. The first 20 of the 25
                // characters are the date and one blank, and that blank stays because stripping
                // came before the cut.
                return Tiff(o).Directory(8, {Ascii(kDateTime, 26, 320)}).Text(320, "2005:01:02 03:04:05 +0900\0"sv);
            },
            {"2005:01:02 03:04:05 ", "", ""}},
        {"a date without terminator loses its last byte",
            [](Order o) {
                // The last byte counted is taken for the terminator without looking at it, so a
                // count of 19 leaves 18 characters and the final 5 is gone.
                return Tiff(o).Directory(8, {Ascii(kDateTime, 19, 320)}).Text(320, "2005:01:02 03:04:05"sv);
            },
            {"2005:01:02 03:04:0", "", ""}},
        {"a blank date is empty",
            [](Order o) { return Tiff(o).Directory(8, {Ascii(kDateTime, 6, 320)}).Text(320, "     \0"sv); },
            {"", "", ""}},
        {"a maker padded with zeros keeps all but the last",
            [](Order o) {
                // Unlike dates, makers and models are not stripped: 17 characters and 15 zeros
                // make 32 bytes, and dropping one leaves 31, of which 14 are zeros.
                return Tiff(o)
                    .Directory(8, {Ascii(kMake, 32, 300)})
                    .Text(300, "Seventeen chars!!\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv);
            },
            {"", Bytes("Seventeen chars!!\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv), ""}},
        {"a long maker is cut to 32 and a long model to 40",
            [](Order o) {
                // The limits apply after the terminator is dropped. The maker goes from 46 bytes
                // to 45 and then 32, the model from 51 to 50 and then 40. Make ends at 345, so it
                // does not run into Model at 400.
                return Tiff(o)
                    .Directory(8, {Ascii(kMake, 46, 300), Ascii(kModel, 51, 400)})
                    .Text(300, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi\0"sv)
                    .Text(400, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX\0"sv);
            },
            {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"}},
        {"counts 0 and 1 give empty texts",
            [](Order o) {
                // Dropping the terminator from a count of 0 must not wrap around to a huge length,
                // and from a count of 1 it leaves nothing. "Canon" lies at the offset so that a
                // wrong length would show up as text.
                return Tiff(o)
                    .Directory(8, {Ascii(kMake, 0, 300), InField(kModel, kAscii, 1, "x"sv), Ascii(kDateTime, 0, 300)})
                    .Text(300, "Canon\0"sv);
            },
            {"", "", ""}},
        {"texts keep zero, control and 8-bit bytes",
            [](Order o) {
                // The literal is split after \x01 because A is a hex digit and would be read as
                // part of the escape. The bytes 0xC3 0xA9 have to come back as they are, since the
                // reader does no text decoding.
                return Tiff(o)
                    .Directory(8, {Ascii(kMake, 7, 300)})
                    .Text(300,
                        "\x01"
                        "A\0B\xC3\xA9\0"sv);
            },
            {"",
                Bytes("\x01"
                      "A\0B\xC3\xA9"sv),
                ""}},
        {"other tags and formats outside 1 to 12 are passed over",
            [=](Order o) {
                // Formats 13 and 0 lie just outside the accepted range. Both entries point at
                // "Wrong", so taking either would replace "Canon" or fill the model. The date
                // after them shows that the walk goes on past skipped entries.
                return Tiff(o)
                    .Directory(8, {Ascii(kMake, 6, 300), Pointer(kExifOffset, 100)})
                    .Directory(100,
                        {InField(0x8830, kShort, 1, "\x01\0"sv), At(kMake, 13, 6, 310), At(kModel, 0, 6, 310),
                            Ascii(kDateTimeOriginal, 20, 340)})
                    .Text(300, "Canon\0"sv)
                    .Text(310, "Wrong\0"sv)
                    .Text(340, date1);
            },
            {"2005:01:01 10:00:00", "Canon", ""}},
        {"text tags are taken whatever their format",
            [](Order o) {
                // The format still sets the size. Model is given as 4 SHORTs, which makes 4 x 2 =
                // 8 bytes, just "EOS 20D" and its terminator.
                return Tiff(o)
                    .Directory(8,
                        {At(kMake, kUndefined, 6, 300), At(kModel, kShort, 4, 310),
                            InField(kDateTime, kByte, 4, "1:2\0"sv)})
                    .Text(300, "Canon\0"sv)
                    .Text(310, "EOS 20D\0"sv);
            },
            {"1:2", "Canon", "EOS 20D"}},
        {"GPS and interoperability directories are walked",
            [](Order o) {
                // Two ways down are tried: IFD0 to GPS, and IFD0 to Exif to interoperability. A
                // text found at any of these levels lands in the same record.
                return Tiff(o)
                    .Directory(8, {Pointer(kGpsInfo, 100), Pointer(kExifOffset, 160)})
                    .Directory(100, {Ascii(kMake, 6, 300)})
                    .Directory(160, {Pointer(kInteropOffset, 220)})
                    .Directory(220, {Ascii(kModel, 8, 310)})
                    .Text(300, "Canon\0"sv)
                    .Text(310, "EOS 20D\0"sv);
            },
            {"", "Canon", "EOS 20D"}},
        {"a failing sub-directory ends only its own walk",
            [](Order o) {
                // The first pointer leads outside the block and the second to a directory with a
                // false count. Put16 has to follow Directory, which writes the true count of 1 at
                // the same place. The result stays true: only a failure in IFD0 itself makes the
                // read fail, as windows_data shows.
                return Tiff(o)
                    .Directory(8, {Pointer(kExifOffset, 0x7FFF0000), Pointer(kGpsInfo, 100), Ascii(kModel, 8, 310)})
                    .Directory(100, {InField(kDateTime, kAscii, 4, "1:2\0"sv)})
                    .Put16(100, 0xFFFF) // entries running past the window; the first one is whole
                    .Text(310, "EOS 20D\0"sv);
            },
            {"1:2", "", "EOS 20D"}},
        {"sub-directories leading back into walked ones are not walked again",
            [=](Order o) {
                // The directory at 100 points at itself and at IFD0, and IFD0 points at itself, so
                // a walk that followed every pointer would not end. Make stands after the pointers
                // to show that IFD0's own walk is still completed.
                return Tiff(o)
                    .Directory(8, {Pointer(kExifOffset, 100), Pointer(kGpsInfo, 8), Ascii(kMake, 6, 300)})
                    .Directory(
                        100, {Pointer(kExifOffset, 100), Pointer(kGpsInfo, 8), Ascii(kDateTimeOriginal, 20, 340)})
                    .Text(300, "Canon\0"sv)
                    .Text(340, date1);
            },
            {"2005:01:01 10:00:00", "Canon", ""}},
        {"an entry two directories share acts once, in the first walked",
            [](Order o) {
                // The directory at 20 begins where IFD0's Make entry does: its
                // entry count is the last two bytes of IFD0's first entry
                // (0x0101 in either order), its first entry IFD0's Make.
                return Tiff(o)
                    .Directory(
                        8, {InField(0x0131, 7, 4, "\0\0\x01\x01"sv), Ascii(kMake, 6, 300), Pointer(kExifOffset, 100)})
                    .Directory(100, {Ascii(kMake, 6, 310), Pointer(kGpsInfo, 20)})
                    .Text(300, "Canon\0"sv)
                    .Text(310, "Nikon\0"sv);
            },
            {"", "Nikon", ""}},
        {"a chain of directories each pointing twice at the next ends",
            [=](Order o) {
                // Walked in full, 40 levels of two pointers each are 2^40 walks.
                Tiff t(o);
                t.Directory(8, {Pointer(kExifOffset, 100)});
                for (std::uint32_t k = 0; k < 40; ++k) {
                    // A directory of two entries takes 2 + 2 x 12 + 4 = 30 bytes, so the
                    // directories lie end to end without sharing an entry. An overlap would test
                    // the shared-entry rule instead.
                    const std::uint32_t at = 100 + 30 * k;
                    t.Directory(at, {Pointer(kExifOffset, at + 30), Pointer(kGpsInfo, at + 30)});
                }
                // The last directory starts at 1300 and ends at 1318, before the date at 1400. The
                // block is 1420 bytes, inside the window of a TIFF file. The date sits at the far
                // end, so it is found only if the walk goes down through all the levels.
                return t.Directory(100 + 30 * 40, {Ascii(kDateTimeOriginal, 20, 1400)}).Text(1400, date1);
            },
            {"2005:01:01 10:00:00", "", ""}},
        {"count times size wraps around in 32 bits",
            [](Order o) {
                // 0x40000001 x 4 = 4: in the field; 0xFFFFFFFF x 1 = -1 and
                // 0x20000000 x 8 = 0: empty.
                return Tiff(o)
                    .Directory(8,
                        {InField(kMake, kLong, 0x40000001, "abcd"sv), Ascii(kModel, 0xFFFFFFFF, 300),
                            At(kDateTime, kDouble, 0x20000000, 300)})
                    .Text(300, "Wrong\0"sv);
            },
            {"", "abc", ""}},
        {"a value past the window is empty and replaces an earlier text",
            [](Order o) {
                // The second Make has to clear the "Canon" already stored, so an unreachable value
                // acts as an empty text and not as a missing entry. Model's offset is the largest
                // signed 32-bit number, so adding its 8 bytes would overflow a signed sum.
                return Tiff(o)
                    .Directory(8, {Ascii(kMake, 6, 300), Ascii(kMake, 6, 0x7FFFFFF0), Ascii(kModel, 8, 0x7FFFFFFF)})
                    .Text(300, "Canon\0"sv);
            },
            {"", "", ""}},
        {"the next-directory offset is not followed",
            [](Order o) {
                // The directory at 100 is well formed and would fill in the model, so an empty
                // model proves that the link to it was ignored.
                return Tiff(o)
                    .Directory(8, {Ascii(kMake, 6, 300)}, 100)
                    .Directory(100, {Ascii(kModel, 8, 310)})
                    .Text(300, "Canon\0"sv)
                    .Text(310, "EOS 20D\0"sv);
            },
            {"", "Canon", ""}},
    };
}

} // namespace

// QTest finds the tests by their private slots and pairs each with the slot named after it plus
// _data. The tests share no fields, so each can run alone.
class TestExifReader : public QObject {
    Q_OBJECT
private slots:
    // The directory walk over TIFF blocks, each in both byte orders, inside a
    // JPEG file's APP1 segment and as a TIFF file.
    void walk_data()
    {
        AddColumns();
        for (const WalkCase& c : WalkCases()) {
            for (const Order order : {Order::Little, Order::Big}) {
                // The block is built once per byte order and goes into both containers, so two
                // rows that disagree point at the container code and not at the walk.
                const Tiff tiff = c.build(order);
                const char* orderName = order == Order::Little ? "II" : "MM";
                // APP0 comes first so that APP1 is the second segment, the last position in which
                // it is still read.
                const QByteArray jpeg = Jpeg().Segment(kApp0, kJfif).Exif(tiff).Scan().bytes;
                AddRow(qPrintable(QStringLiteral("%1, %2 JPEG").arg(QLatin1String(c.name), QLatin1String(orderName))),
                    jpeg, PhotoFileKind::Jpeg, true, kNone, c.expected);
                AddRow(qPrintable(QStringLiteral("%1, %2 TIFF").arg(QLatin1String(c.name), QLatin1String(orderName))),
                    tiff.bytes, PhotoFileKind::Tiff, true, kNone, c.expected);
            }
        }
    }
    void walk() { VerifyFetchedRead(); }

    // The windows of the two containers: where they start and end, and what
    // happens to structures that do not fit.
    void windows_data()
    {
        AddColumns();
        const auto jpeg = PhotoFileKind::Jpeg;
        const auto tiff = PhotoFileKind::Tiff;

        {
            // Segment offsets 0 to 5: the two length bytes, then "Exif".
            const Tiff t = Tiff(Order::Little).Directory(8, {Ascii(kMake, 7, 0xFFFFFF00)});
            // The length counts itself (2), the "Exif" header (6) and the block (8 + 18 = 26),
            // which makes 34. The expected maker therefore begins with the bytes 0 and 34.
            const int length = 2 + 6 + static_cast<int>(t.bytes.size());
            // The two length bytes are added one at a time because the high one is zero and would
            // end a C string.
            const QByteArray expected = QByteArray(1, static_cast<char>(length >> 8))
                + QByteArray(1, static_cast<char>(length & 0xFF)) + "Exif";
            // The offset is -256 as a signed number, far before the segment. It is moved up to the
            // segment's first byte, and a count of 7 then gives 6 bytes: the length and "Exif".
            AddRow("JPEG: a value before the window starts at the segment's first byte", Jpeg().Exif(t).Scan().bytes,
                jpeg, true, kNone, {"", expected, ""});
        }
        // TIFF offset 0 is segment offset 8, after the 2 length bytes and the 6 of the header, so
        // -6 gives 2. That is inside the window, so nothing is moved, and the count of 5 takes
        // "Exif" and its zero.
        AddRow("JPEG: TIFF offset -6 is segment offset 2",
            Jpeg().Exif(Tiff(Order::Big).Directory(8, {Ascii(kMake, 5, 0xFFFFFFFA)})).Scan().bytes, jpeg, true, kNone,
            {"", "Exif", ""});
        // Offset 2 is moved up to 8, where IFD0 begins. The expected bytes are its entry count and
        // the tag of Make in little-endian order; the fifth byte is dropped as the terminator.
        AddRow("TIFF: a value before the window starts at file offset 8",
            Tiff(Order::Little).Directory(8, {Ascii(kMake, 5, 2)}).bytes, tiff, true, kNone,
            {"", Bytes("\x01\x00\x0F\x01"sv), ""});

        // The block is padded to 2200 bytes so that the file goes on after the window. What cuts
        // the model is then the reader's own limit and not the end of the data.
        const auto tiffWithModelAt = [](std::uint32_t at) {
            return Tiff(Order::Big)
                .Directory(8, {Ascii(kMake, 6, 100), Ascii(kModel, 10, at)})
                .Text(100, "Canon\0"sv)
                .Text(at, "ABCDEFGHI\0"sv)
                .Resize(2200)
                .bytes;
        };
        // The ten bytes fill offsets 2040 to 2049, and 2049 is the last one inside the window.
        AddRow("TIFF: a model ending at file offset 2049 is whole", tiffWithModelAt(2040), tiff, true, kNone,
            {"", "Canon", "ABCDEFGHI"});
        // Offsets 2045 to 2049 hold five of the ten bytes. All five are kept: the byte dropped for
        // the terminator comes off the count of 10, not off what is left after the cut.
        AddRow("TIFF: a model straddling file offset 2049 gives the part before", tiffWithModelAt(2045), tiff, true,
            kNone, {"", "Canon", "ABCDE"});
        AddRow("TIFF: a model beyond file offset 2049 is empty", tiffWithModelAt(2050), tiff, true, kNone,
            {"", "Canon", ""});
        // Model announces 10 bytes but the segment ends after 5. More bytes follow in the file, so
        // a reader stopping only at the end of the file would take the next marker into the text.
        AddRow("JPEG: a model straddling the end of the APP1 segment is cut there",
            Jpeg()
                .Exif(Tiff(Order::Little).Directory(8, {Ascii(kModel, 10, 40)}).Text(40, "ABCDE"sv))
                .Segment(kCom, "FGHI")
                .bytes,
            jpeg, true, kNone, {"", "", "ABCDE"});

        // The block is 8 bytes, so IFD0 would start just past its end. The byte-order mark is
        // good, which is why the status is the illegal one and not "Not an EXIF file".
        const Tiff headerOnly(Order::Little);
        AddRow("JPEG: IFD0 outside the window", Jpeg().Exif(headerOnly).Scan().bytes, jpeg, false, kIllegal, {});
        AddRow("TIFF: IFD0 outside the window", headerOnly.bytes, tiff, false, kIllegal, {});
        AddRow("TIFF: a file of only a byte-order mark", "MM", tiff, false, kIllegal, {});

        // IFD0 announces two entries; the window ends 6 bytes into the second.
        const Tiff twoEntries
            = Tiff(Order::Big)
                  .Directory(8, {InField(kMake, kAscii, 3, "ab\0"sv), InField(kModel, kAscii, 3, "cd\0"sv)});
        // The cut is made on a copy, as twoEntries is needed again below. Six bytes into an entry
        // lie its tag, its format and half of its count.
        const Tiff cutIfd0 = Tiff(twoEntries).Resize(8 + 2 + 12 + 6);
        // Maker is "ab" although the read fails: entries before the broken one have already been
        // stored and are not taken back. The comment segment puts bytes after the window, so its
        // end is not the end of the file.
        AddRow("JPEG: IFD0's entries running past the window", Jpeg().Exif(cutIfd0).Segment(kCom, "x").bytes, jpeg,
            false, kIllegal, {"", "ab", ""});
        AddRow("TIFF: IFD0's entries running past the window", cutIfd0.bytes, tiff, false, kIllegal, {"", "ab", ""});
        // The window ends with IFD0's last entry, where the next-directory
        // offset (never followed) would be: every entry lies inside.
        const Tiff endsWithEntries = Tiff(twoEntries).Resize(8 + 2 + 12 + 12);
        AddRow("JPEG: IFD0's last entry ending at the segment's last byte", Jpeg().Exif(endsWithEntries).Scan().bytes,
            jpeg, true, kNone, {"", "ab", "cd"});
        AddRow("TIFF: IFD0's last entry ending at the file's last byte", endsWithEntries.bytes, tiff, true, kNone,
            {"", "ab", "cd"});

        // The header names offset 0x500, which lies past the end of this 106-byte block, yet IFD0
        // is found at 8. The reader goes straight to offset 8.
        AddRow("TIFF: the magic number and IFD0 offset are not examined",
            Tiff(Order::Big, 0x500).Put16(2, 7).Directory(8, {Ascii(kMake, 6, 100)}).Text(100, "Canon\0"sv).bytes, tiff,
            true, kNone, {"", "Canon", ""});
        AddRow("TIFF: a mark other than II or MM", Bytes("IM*\0\x08\0\0\0\0\0"sv), tiff, false, kNotExif, {});
        AddRow("TIFF: a lower-case mark", Bytes("ii*\0\x08\0\0\0\0\0"sv), tiff, false, kNotExif, {});
        AddRow("TIFF: a file of one byte", "I", tiff, false, kNotExif, {});
        AddRow("TIFF: an empty file", "", tiff, false, kNotExif, {});
        // The kind passed in decides how the bytes are read. The reader does not look at the
        // content and switch to the JPEG road.
        AddRow("TIFF: a JPEG file", Jpeg().Exif(Camera("Canon\0"sv)).Scan().bytes, tiff, false, kNotExif, {});
    }
    void windows() { VerifyFetchedRead(); }

    // The segment walk of a JPEG file.
    void jpegSegments_data()
    {
        AddColumns();
        const auto jpeg = PhotoFileKind::Jpeg;
        const Tiff camera = Camera("Maker\0"sv);
        const Texts cameraTexts {"", "Maker", "Model"};

        AddRow("APP1 as first segment", Jpeg().Exif(camera).Scan().bytes, jpeg, true, kNone, cameraTexts);
        AddRow("APP1 as second segment", Jpeg().Segment(kApp0, kJfif).Exif(camera).Scan().bytes, jpeg, true, kNone,
            cameraTexts);
        // APP1 is read only as the first or second segment. Here nothing else in the file counts
        // as metadata, so the result is that of a file without any.
        AddRow("APP1 as third segment is dropped",
            Jpeg().Segment(kApp0, kJfif).Segment(kApp2, "ICC").Exif(camera).Scan().bytes, jpeg, false, kNotExif, {});
        // Success does not depend on texts: a comment segment is enough to make the result true,
        // with the texts empty. APP13 and APP1 count in the same way in the rows below, APP0 and
        // APP2 do not.
        AddRow("APP1 as third segment is dropped, a comment still counts",
            Jpeg().Segment(kApp0, kJfif).Segment(kApp2, "ICC").Exif(camera).Segment(kCom, "hi").Scan().bytes, jpeg,
            true, kNone, {});
        // The second block has no Model entry, so the model of the first one stays while the maker
        // is replaced. The record is not cleared between segments.
        AddRow("two APP1 segments: the second replaces what it has",
            Jpeg().Exif(Camera("First\0"sv, "Model1\0"sv)).Exif(Camera("Second\0"sv, {})).Scan().bytes, jpeg, true,
            kNone, {"", "Second", "Model1"});
        // A bad header is passed over without ending the walk. The good APP1 is the second segment
        // and so still early enough.
        AddRow("an APP1 with a wrong header, then a good one",
            Jpeg().Segment(kApp1, Bytes("Exig\0\0"sv) + camera.bytes).Exif(camera).Scan().bytes, jpeg, true, kNone,
            cameraTexts);

        // The segment counts as found even though its header is refused, so the result is true
        // with empty texts. The same holds for the rows below with a bad byte, a bad mark or a
        // short body.
        AddRow("APP1 with a wrong Exif header", Jpeg().Segment(kApp1, Bytes("EXIF\0\0"sv) + camera.bytes).Scan().bytes,
            jpeg, true, kNone, {});
        AddRow("APP1 with a nonzero byte after Exif",
            Jpeg().Segment(kApp1, Bytes("Exif\x01\0"sv) + camera.bytes).Scan().bytes, jpeg, true, kNone, {});
        AddRow("APP1 with a wrong byte-order mark",
            Jpeg().Segment(kApp1, Bytes("Exif\0\0"sv) + "IM" + camera.bytes.mid(2)).Scan().bytes, jpeg, true, kNone,
            {});
        AddRow("APP1 too short for its header", Jpeg().Segment(kApp1, "Exif").Scan().bytes, jpeg, true, kNone, {});
        // The comparison covers "Exif" and the first zero, five bytes in all. The sixth may hold
        // anything.
        AddRow("the padding byte after Exif is not examined",
            Jpeg().Segment(kApp1, Bytes("Exif\0X"sv) + camera.bytes).Scan().bytes, jpeg, true, kNone, cameraTexts);
        AddRow("the TIFF header's magic number and IFD0 offset are not read",
            Jpeg().Exif(Camera("Maker\0"sv).Put16(2, 0).Put32(4, 0x500)).Scan().bytes, jpeg, true, kNone, cameraTexts);

        AddRow("only a comment segment", Jpeg().Segment(kApp0, kJfif).Segment(kCom, "hi").Scan().bytes, jpeg, true,
            kNone, {});
        AddRow("only an APP13 segment", Jpeg().Segment(kApp13, "Photoshop 3.0").Scan().bytes, jpeg, true, kNone, {});
        AddRow("only APP0", Jpeg().Segment(kApp0, kJfif).Scan().bytes, jpeg, false, kNotExif, {});
        AddRow("nothing after SOI", Jpeg().bytes, jpeg, false, kNotExif, {});
        AddRow("EOI ends the walk", Jpeg().Raw("\xFF\xD9").Segment(kCom, "hi").bytes, jpeg, false, kNotExif, {});

        // Only the second byte changes, so the file starts with 0xFF 0xD9 and the good APP1 behind
        // it must not be reached.
        QByteArray noSoi = Jpeg().Exif(camera).Scan().bytes;
        noSoi[1] = '\xD9';
        AddRow("not starting with SOI", noSoi, jpeg, false, kNotExif, {});
        AddRow("a TIFF file", camera.bytes, jpeg, false, kNotExif, {});
        AddRow("a file of one byte", "\xFF", jpeg, false, kNotExif, {});
        AddRow("an empty file", "", jpeg, false, kNotExif, {});

        AddRow("fill bytes before a marker are skipped", Jpeg().Raw("\xFF\xFF\xFF").Exif(camera).Scan().bytes, jpeg,
            true, kNone, cameraTexts);
        // Offset 2 is the 0xFF of the first marker. With it gone the code 0xE1 follows the start
        // of image directly and is still accepted, so the 0xFF bytes are skipped if present but
        // not required.
        QByteArray noFill = Jpeg().Exif(camera).Scan().bytes;
        noFill.remove(2, 1);
        AddRow("a marker code without 0xFF before it", noFill, jpeg, true, kNone, cameraTexts);

        // Takes the file by value, so each row works on its own copy. APP2 is a segment that uses
        // up one of the 20 places and has no effect on the result.
        const auto app2s = [](Jpeg j, int count) {
            for (int i = 0; i < count; ++i)
                j.Segment(kApp2, "x");
            return j;
        };
        AddRow("a comment as 20th segment is seen", app2s(Jpeg(), 19).Segment(kCom, "hi").Scan().bytes, jpeg, true,
            kNone, {});
        AddRow("a comment as 21st segment is not", app2s(Jpeg(), 20).Segment(kCom, "hi").Scan().bytes, jpeg, false,
            kNotExif, {});
        // APP0, one APP2 and 17 more make 19 counted segments, so the comment is the 20th. If the
        // dropped APP1 counted, the comment would be the 21st and not be seen.
        AddRow("a dropped APP1 does not count toward the 20",
            app2s(Jpeg().Segment(kApp0, kJfif).Segment(kApp2, "x").Exif(camera), 17).Segment(kCom, "hi").bytes, jpeg,
            true, kNone, {});
        AddRow("a dropped APP1 does not count toward the 20, one more",
            app2s(Jpeg().Segment(kApp0, kJfif).Segment(kApp2, "x").Exif(camera), 18).Segment(kCom, "hi").bytes, jpeg,
            false, kNotExif, {});

        // A length includes its own two bytes, so anything below 2 is impossible and leaves no way
        // to find the next segment. The walk stops there with the illegal status, while 2 is a
        // valid empty body.
        AddRow("segment length 1", Jpeg().SegmentWithLength(kCom, 1, "").Scan().bytes, jpeg, false, kIllegal, {});
        AddRow("segment length 0", Jpeg().SegmentWithLength(kApp0, 0, "").Scan().bytes, jpeg, false, kIllegal, {});
        AddRow("segment length 2 is an empty body", Jpeg().SegmentWithLength(kCom, 2, "").Scan().bytes, jpeg, true,
            kNone, {});
        // Failing late does not undo earlier work: the result is false, but maker and model from
        // the APP1 before it are still there.
        AddRow("segment length below 2 after APP1 keeps its texts",
            Jpeg().Exif(camera).SegmentWithLength(kApp2, 1, "").Scan().bytes, jpeg, false, kIllegal, cameraTexts);

        AddRow(
            "the file ends in fill bytes", Jpeg().Exif(camera).Raw("\xFF\xFF").bytes, jpeg, true, kNone, cameraTexts);
        // One of the two length bytes is missing. A file that stops here is treated as ended, not
        // as broken, and the comment already seen makes the result true.
        AddRow("the file ends inside a length", Jpeg().Segment(kCom, "hi").Raw("\xFF\xE0\x00"sv).bytes, jpeg, true,
            kNone, {});
        // File offset 12 + t holds TIFF offset t; Model's text starts at 150.
        AddRow("the file ends inside APP1", Jpeg().Exif(camera).bytes.left(12 + 150 + 3), jpeg, true, kNone,
            {"", "Maker", "Mod"});
    }
    void jpegSegments() { VerifyFetchedRead(); }

    // Orientation: a SHORT of 1 to 8 in IFD0, 1 for anything else.
    void orientation_data()
    {
        // These rows have columns of their own, as no texts are compared. The names have to match
        // the QFETCH lines in orientation.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tiff");
        QTest::addColumn<int>("orientation");

        // A SHORT in the value field: its two bytes in the block's order, then two zero bytes.
        const auto shortField = [](Order o, std::uint16_t v) {
            const char hi = static_cast<char>(v >> 8), lo = static_cast<char>(v & 0xFF);
            // The braces build a string of exactly two characters, so a zero byte is kept. InField
            // copies the bytes into the entry before this temporary goes away.
            return o == Order::Little ? std::string {lo, hi} : std::string {hi, lo};
        };
        // Makes two rows from each block, one per container. The built bytes and the row name are
        // both handed over inside this call, so callers may pass temporaries.
        const auto add = [](const char* name, const Tiff& t, int orientation) {
            for (const bool tiff : {false, true}) {
                const QByteArray bytes = tiff ? t.bytes : Jpeg().Segment(kApp0, kJfif).Exif(t).Scan().bytes;
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), tiff ? u"TIFF" : u"JPEG")))
                    << bytes << tiff << orientation;
            }
        };
        for (const Order o : {Order::Little, Order::Big}) {
            for (std::uint16_t v = 1; v <= 8; ++v) {
                // The name needs a variable because add takes a bare pointer into it.
                const QByteArray name = (o == Order::Little ? "II " : "MM ") + QByteArray::number(v);
                add(name.constData(), Tiff(o).Directory(8, {InField(kOrientation, kShort, 1, shortField(o, v))}), v);
            }
        }
        const Order o = Order::Big;
        // The orientation is 1 when no entry gives a usable one, so the rows expecting 1 below
        // check that a value was refused.
        add("missing", Camera("Canon\0"sv), 1);
        add("0", Tiff(o).Directory(8, {InField(kOrientation, kShort, 1, shortField(o, 0))}), 1);
        add("9", Tiff(o).Directory(8, {InField(kOrientation, kShort, 1, shortField(o, 9))}), 1);
        // The bytes 06 00 in a big-endian block are 0x0600 = 6 x 256 = 1536, which is out of
        // range. Swapping the bytes to get a plausible 6 would be wrong.
        add("6 read in the other byte order is 1536",
            Tiff(o).Directory(8, {InField(kOrientation, kShort, 1, shortField(Order::Little, 6))}), 1);
        add("a LONG 6 is not a SHORT", Tiff(o).Directory(8, {InField(kOrientation, kLong, 1, "\0\0\0\x06"sv)}), 1);
        add("count 0", Tiff(o).Directory(8, {InField(kOrientation, kShort, 0, shortField(o, 6))}), 1);
        // Two SHORTs take four bytes and still fit in the value field. A count above 1 is allowed,
        // and the values after the first are ignored.
        add("two SHORTs in the field: the first counts",
            Tiff(o).Directory(8, {InField(kOrientation, kShort, 2, "\0\x06\0\x03"sv)}), 6);
        // Three SHORTs take six bytes, so the field holds an offset and the value is read from
        // 100.
        add("three SHORTs at an offset: the first counts",
            Tiff(o).Directory(8, {At(kOrientation, kShort, 3, 100)}).Text(100, "\0\x08\0\x03\0\x01"sv), 8);
        add("a value past the window", Tiff(o).Directory(8, {At(kOrientation, kShort, 3, 0x7FFFFFF0)}), 1);
        // The block ends one byte into the first SHORT. Half a number is not used.
        add("a value straddling the end of the window",
            Tiff(o).Directory(8, {At(kOrientation, kShort, 3, 100)}).Text(100, "\0"sv), 1);
        add("in the Exif directory it does not count",
            Tiff(o)
                .Directory(8, {Pointer(kExifOffset, 100)})
                .Directory(100, {InField(kOrientation, kShort, 1, shortField(o, 6))}),
            1);
        add("a later entry replaces an earlier one",
            Tiff(o).Directory(8,
                {InField(kOrientation, kShort, 1, shortField(o, 6)),
                    InField(kOrientation, kShort, 1, shortField(o, 3))}),
            3);
    }
    void orientation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, tiff);
        QFETCH(int, orientation);
        const Outcome out = ReadBytes(bytes, tiff ? PhotoFileKind::Tiff : PhotoFileKind::Jpeg);
        // A read that fails also leaves the orientation at 1, so without this check the rows
        // expecting 1 would pass even if the file had been refused.
        QCOMPARE(Q(out.info.StatusText), kNone);
        QCOMPARE(out.info.Orientation, orientation);
    }

    // The texts of a file are the same with an Orientation entry among them.
    void orientationLeavesTexts()
    {
        const auto camera = [](bool withOrientation) {
            std::vector<Entry> entries {Ascii(kMake, 6, 300), Ascii(kModel, 8, 310), Ascii(kDateTime, 20, 320)};
            // Position 2 is between Model and DateTime, so there are texts on both sides of the
            // entry and a walk thrown off by it would lose the date.
            if (withOrientation)
                entries.insert(entries.begin() + 2, InField(kOrientation, kShort, 1, "\x06\0"sv));
            return Jpeg()
                .Exif(Tiff(Order::Little)
                          .Directory(8, entries)
                          .Text(300, "Canon\0"sv)
                          .Text(310, "EOS 20D\0"sv)
                          .Text(320, "2005:01:02 03:04:05\0"sv))
                .Scan()
                .bytes;
        };
        const Outcome plain = ReadBytes(camera(false), PhotoFileKind::Jpeg);
        const Outcome turned = ReadBytes(camera(true), PhotoFileKind::Jpeg);
        QCOMPARE(turned.info.Orientation, 6);
        QCOMPARE(turned.result, plain.result);
        QCOMPARE(turned.info.StatusText, plain.info.StatusText);
        // The date is compared with its literal text and not only with the other read, since two
        // reads that both came back empty would agree.
        QCOMPARE(Q(turned.info.DateTimeText), "2005:01:02 03:04:05"_ba);
        QCOMPARE(turned.info.MakerText, plain.info.MakerText);
        QCOMPARE(turned.info.ModelText, plain.info.ModelText);
    }

    // Reads through a path: the extension picks the road, and the record
    // starts empty whatever it held.
    void files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("maker");

        const QByteArray jpeg = Jpeg().Exif(Camera("Canon\0"sv)).Scan().bytes;
        const QByteArray tiff = Camera("Canon\0"sv).bytes;
        QTest::newRow("upper-case .JPG") << "PHOTO.JPG" << jpeg << true << kNone << "Canon"_ba;
        QTest::newRow(".jpeg") << "photo.jpeg" << jpeg << true << kNone << "Canon"_ba;
        QTest::newRow(".Jpe") << "photo.Jpe" << jpeg << true << kNone << "Canon"_ba;
        QTest::newRow(".tif") << "scan.tif" << tiff << true << kNone << "Canon"_ba;
        QTest::newRow(".TIFF") << "scan.TIFF" << tiff << true << kNone << "Canon"_ba;
        // std::filesystem gives a name like ".jpg" no extension at all, as it treats the leading
        // dot as part of the stem. The reader still has to take this one for a JPEG file.
        QTest::newRow("only an extension") << ".jpg" << jpeg << true << kNone << "Canon"_ba;
        // Only the last extension counts. With one the reader does not know, even good JPEG
        // content is reported as not being EXIF.
        QTest::newRow(".jpeg.bak") << "photo.jpeg.bak" << jpeg << false << kNotExif << ""_ba;
        QTest::newRow(".png") << "photo.png" << jpeg << false << kNotExif << ""_ba;
        QTest::newRow("no extension") << "photo" << jpeg << false << kNotExif << ""_ba;
        QTest::newRow("JPEG bytes under a TIFF name") << "photo.tif" << jpeg << false << kNotExif << ""_ba;
        QTest::newRow("no file at the path") << "missing.jpg" << QByteArray() << false << kNone << ""_ba;
        // The name has to begin with "folder", which is how files knows to make a directory
        // instead of a file.
        QTest::newRow("a directory cannot be opened") << "folder.jpg" << QByteArray() << false << kIllegal << ""_ba;
    }
    void files()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, result);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, maker);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        if (name.startsWith(QLatin1String("folder"))) {
            QVERIFY(QDir(dir.path()).mkdir(name));
        } else if (!content.isNull()) {
            // The file lives only in this block, so it is closed and its buffer written out before
            // the reader opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }

        // The record starts with old texts and an orientation of 6. Each of them has to be gone
        // after the call, also in the rows where nothing can be read.
        PhotoInfo info {"earlier date", "earlier maker", "earlier model", "earlier status", 6};
        QCOMPARE(ReadPhotoInfo(std::filesystem::path(path.toStdString()), info), result);
        QCOMPARE(Q(info.StatusText), status);
        QCOMPARE(Q(info.MakerText), maker);
        QCOMPARE(Q(info.DateTimeText), QByteArray());
        // Camera adds the model "Model" by default, so it is expected whenever the read succeeds.
        QCOMPARE(Q(info.ModelText), result ? "Model"_ba : QByteArray());
        QCOMPARE(info.Orientation, 1);
    }

    // Files no user can read, root included, whatever the permissions say.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("target");
        // A link to itself: open() fails (ELOOP), the branch a file without
        // read permission takes for other users.
        QTest::newRow("cannot be opened") << u"locked.jpg"_s;
        // A regular file of size 0 to fstat whose read() at offset 0 fails
        // (EIO: nothing is mapped at address 0).
        QTest::newRow("read fails") << u"/proc/self/mem"_s;
    }
    void unreadableFile()
    {
        QFETCH(QString, target);
        // Only the absolute target is looked up. The relative one does not exist beforehand by
        // design, as it becomes the link itself.
        if (target.startsWith(u'/') && !QFileInfo::exists(target))
            QSKIP("this system has no /proc/self/mem");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("locked.jpg");
        // A relative target is resolved from the link's own directory, so "locked.jpg" leads back
        // to this link. The link ends in .jpg for both rows, so the second target is also read as
        // a JPEG file.
        QVERIFY(QFile::link(target, path));
        PhotoInfo info;
        std::string error;
        QVERIFY(!ReadPhotoInfo(std::filesystem::path(path.toStdString()), info, error));
        QCOMPARE(Q(info.StatusText), kIllegal);
        QCOMPARE(Q(info.MakerText), QByteArray());
        // The message has to name the path that was passed in, which is the link and not its
        // target.
        QVERIFY2(QString::fromStdString(error).contains(path), error.c_str());
    }

    // Every prefix of a file, as a download cut short would leave it, gives
    // one of the three statuses, and texts that the whole file extends.
    void everyPrefix_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tiff");
        // The builder is copied out of the temporary vector, so it can still be called after that
        // is gone. This case has a maker, a model and two dates.
        const auto sorted = WalkCases().front().build;
        QTest::newRow("JPEG, little-endian")
            << Jpeg().Segment(kApp0, kJfif).Exif(sorted(Order::Little)).Segment(kCom, "hi").Scan().bytes << false;
        QTest::newRow("JPEG, big-endian") << Jpeg().Exif(sorted(Order::Big)).Scan().bytes << false;
        QTest::newRow("TIFF, little-endian") << sorted(Order::Little).bytes << true;
        QTest::newRow("TIFF, big-endian") << sorted(Order::Big).bytes << true;
    }
    void everyPrefix()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, tiff);
        const PhotoFileKind kind = tiff ? PhotoFileKind::Tiff : PhotoFileKind::Jpeg;
        const Outcome whole = ReadBytes(bytes, kind);
        QVERIFY(whole.result);
        // Without these checks an empty text in the whole file would make the comparisons below
        // pass only for empty texts and prove little.
        QVERIFY(!whole.info.MakerText.empty() && !whole.info.ModelText.empty());
        // Runs from the empty file up to and including the whole one.
        for (qsizetype size = 0; size <= bytes.size(); ++size) {
            const Outcome part = ReadBytes(bytes.left(size), kind);
            const QByteArray where = "prefix of " + QByteArray::number(size) + " bytes";
            const std::string& status = part.info.StatusText;
            QVERIFY2(status == "<none>" || status == "Not an EXIF file" || status == "Illegal Exif construction",
                where.constData());
            QVERIFY2(part.result == (status == "<none>"), where.constData());
            // Texts may get shorter but never hold other bytes. A TIFF prefix of 303 bytes reaches
            // three bytes into the maker at 300 and gives "Can".
            QVERIFY2(whole.info.MakerText.starts_with(part.info.MakerText), where.constData());
            QVERIFY2(whole.info.ModelText.starts_with(part.info.ModelText), where.constData());
            QVERIFY2(part.info.DateTimeText.size() <= 20, where.constData());
        }
    }

    // Reads on several threads at once give what each gives alone.
    void concurrentReads()
    {
        // Files go in pairs, TIFF at even positions and JPEG at odd ones. The threads work out the
        // kind from the position, so this order has to be kept. Both vectors are filled before the
        // first thread starts and are only read after that.
        std::vector<QByteArray> files;
        std::vector<Outcome> alone;
        for (const WalkCase& c : WalkCases()) {
            files.push_back(c.build(Order::Big).bytes);
            alone.push_back(ReadBytes(files.back(), PhotoFileKind::Tiff));
            files.push_back(Jpeg().Exif(c.build(Order::Little)).Scan().bytes);
            alone.push_back(ReadBytes(files.back(), PhotoFileKind::Jpeg));
        }
        constexpr int kThreads = 8;
        constexpr int kRounds = 200;
        // Each thread writes to its own element, so no lock is needed. The threads only count,
        // because a failing QCOMPARE inside one would merely return from its lambda.
        std::array<int, kThreads> mismatches {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because the loop goes on changing it while
            // earlier threads run.
            threads.emplace_back([&, t] {
                for (int round = 0; round < kRounds; ++round) {
                    for (std::size_t i = 0; i < files.size(); ++i) {
                        // Each thread starts at a different file, so at any moment they tend to
                        // read different ones. State shared between reads would then mix up their
                        // results.
                        const std::size_t f = (i + static_cast<std::size_t>(t)) % files.size();
                        const Outcome out = ReadBytes(files[f], f % 2 == 0 ? PhotoFileKind::Tiff : PhotoFileKind::Jpeg);
                        const PhotoInfo& want = alone[f].info;
                        if (out.result != alone[f].result || out.info.StatusText != want.StatusText
                            || out.info.DateTimeText != want.DateTimeText || out.info.MakerText != want.MakerText
                            || out.info.ModelText != want.ModelText || out.info.Orientation != want.Orientation)
                            ++mismatches[static_cast<std::size_t>(t)];
                    }
                }
            });
        }
        // The threads refer to local variables of this function, so they have to finish before it
        // returns. Joining also makes their counts visible to the comparison that follows.
        for (std::thread& thread : threads)
            thread.join();
        // The extra parentheses keep the comma of the template arguments from splitting the
        // macro's second argument.
        QCOMPARE(mismatches, (std::array<int, kThreads> {}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExifReader)
#include "tst_ExifReader.moc"
