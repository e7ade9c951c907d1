/*
 * Checks the JPEG decoding classes and the picture loader on files encoded in memory: each test
 * makes a stream with the fixture helpers, decodes it, and compares size, format and pixels with
 * the source, a hand-computed colour or a second way of decoding. Slots ending in _data fill a
 * table, and the slot of the same name then runs once per row. Lossy results are compared within a
 * tolerance, two decodes of the same bytes exactly. The decoders report refusal by throwing
 * JpegError, whereas the loader returns it as an error text in its result.
 */
#include "jpeg_fixtures.h"

#include "jpeg/jpeg_decoder.h"
#include "raster/color32.h"
#include "raster/picture_loader.h"
#include "raster/upright.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

// QTest keeps table columns by meta-type, so both enums must be declared here, outside any
// namespace and before the first addColumn or QFETCH that names them.
Q_DECLARE_METATYPE(FixtureSpace)
Q_DECLARE_METATYPE(JpegScale)

namespace {

// Reads raw 32-bit pixels, so the image must be in a format such as ARGB32. A null image passes
// because no row is visited; callers therefore compare the size first.
bool AllOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

// The largest difference of any channel between two pictures of one size.
int MaxDifference(const QImage& a, const QImage& b)
{
    // The loops run over the size of a, so b must be at least as large. Alpha is left out, which
    // is why opacity is checked separately, and an empty a gives 0.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

// Rewrites the frame size in the SOF0 segment (FF C0, length, precision,
// height, width) of a baseline JPEG.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height)
{
    // Offsets count from the FF byte: marker 2, length 2, precision 1, so the height starts at +5
    // and the width at +7, high byte first. 60000 is 0xEA60 and is stored as EA 60. The array was
    // passed by value, so the caller's stream keeps its size.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    Q_ASSERT(sof > 0);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    // An empty path means that the file could not be opened or took fewer bytes than given. Empty
    // input still succeeds, since 0 bytes written equals its size. The file is closed on return,
    // before the caller opens the path.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

// The class has no fields: each slot builds its own decoders and pictures, so the tests do not
// depend on the order in which they run.
class TestJpegDecoder : public QObject {
    Q_OBJECT
private slots:
    void colourSpacesDecodeToOpaqueRgb_data()
    {
        QTest::addColumn<FixtureSpace>("space");
        QTest::addColumn<QByteArray>("stored"); // the four bytes written to every pixel
        QTest::addColumn<uint>("expected");
        // Expected colours by hand: for ink C, M, Y, K (0..255) red is
        // 255 (1 - C/255)(1 - K/255), and so on. Adobe files store 255 - ink.
        QTest::newRow("rgb") << FixtureSpace::Rgb << QByteArray("\x20\x80\xE0\x00", 4) << 0xFF2080E0u;
        QTest::newRow("grey") << FixtureSpace::Grey << QByteArray("\x5A\x00\x00\x00", 4) << 0xFF5A5A5Au;
        // Stored FF 00 00 FF means ink 0, 255, 255, 0: magenta and yellow in full leave red 255
        // and take green and blue to 0.
        QTest::newRow("adobe cmyk red ink")
            << FixtureSpace::AdobeCmyk << QByteArray("\xFF\x00\x00\xFF", 4) << 0xFFFF0000u;
        // Stored 7F is black ink 128, and 255 - 128 = 127 = 7F in each channel.
        QTest::newRow("adobe cmyk half black")
            << FixtureSpace::AdobeCmyk << QByteArray("\xFF\xFF\xFF\x7F", 4) << 0xFF7F7F7Fu;
        // ink 64, 128, 32, 32: 191 * 223 / 255 = 167, 127 * 223 / 255 = 111, 223 * 223 / 255 = 195
        QTest::newRow("adobe cmyk mixed")
            << FixtureSpace::AdobeCmyk << QByteArray("\xBF\x7F\xDF\xDF", 4) << 0xFFA76FC3u;
        // Same bytes and same colour as the CMYK row above: the luma/chroma transform has to be
        // undone before the ink arithmetic, and black must pass through it unchanged.
        QTest::newRow("adobe ycck mixed")
            << FixtureSpace::AdobeYcck << QByteArray("\xBF\x7F\xDF\xDF", 4) << 0xFFA76FC3u;
        // Without the Adobe convention the bytes are the ink itself: cyan 255 takes red to 0 and
        // leaves green and blue at 255. Inverting here as for Adobe files would give a wrong
        // colour.
        QTest::newRow("plain cmyk cyan ink")
            << FixtureSpace::PlainCmyk << QByteArray("\xFF\x00\x00\x00", 4) << 0xFF00FFFFu;
    }
    void colourSpacesDecodeToOpaqueRgb()
    {
        QFETCH(FixtureSpace, space);
        QFETCH(QByteArray, stored);
        QFETCH(uint, expected);
        // Points into the buffer of stored, which stays alive and unmodified until the end of the
        // test.
        const auto b = reinterpret_cast<const unsigned char*>(stored.constData());
        const QByteArray jpeg = EncodeFlat(24, 16, space, b[0], b[1], b[2], b[3]);
        QVERIFY(!jpeg.isEmpty());

        JpegDecoder decoder;
        const QImage image = decoder.DecodeData(jpeg);
        QCOMPARE(image.size(), QSize(24, 16));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QVERIFY(AllOpaque(image));
        QImage want(image.size(), QImage::Format_ARGB32);
        want.fill(expected);
        // JPEG rounds in colour conversion and quantisation, so a flat colour may return a few
        // levels off. On failure the message shows one decoded pixel in hex, enough because the
        // picture is flat.
        QVERIFY2(MaxDifference(image, want) <= 3, qPrintable(QString::number(image.pixel(5, 5), 16)));
    }

    void fullSizeMatchesSource()
    {
        // Neither side is a multiple of 8, so the last blocks in each direction are partly padding
        // that must not reach the picture.
        const QImage source = GradientImage(173, 91);
        JpegDecoder decoder;
        const QImage image = decoder.DecodeData(EncodeImage(source));
        QCOMPARE(image.size(), source.size());
        QVERIFY(MaxDifference(image, source) <= 6);
        QVERIFY(!decoder.LastDecodeWasTruncated());
    }

    void scaledSizesRoundUp_data()
    {
        QTest::addColumn<JpegScale>("scale");
        QTest::addColumn<QSize>("expected");
        // ceil(1001 / N) x ceil(667 / N)
        QTest::newRow("full") << JpegScale::Full << QSize(1001, 667);
        QTest::newRow("half") << JpegScale::Half << QSize(501, 334);
        QTest::newRow("quarter") << JpegScale::Quarter << QSize(251, 167);
        // 1001 / 8 = 125.1 and 667 / 8 = 83.4, so a division that rounds down would give 125 x 83
        // and fail here.
        QTest::newRow("eighth") << JpegScale::Eighth << QSize(126, 84);
    }
    void scaledSizesRoundUp()
    {
        QFETCH(JpegScale, scale);
        QFETCH(QSize, expected);
        const QImage source = GradientImage(1001, 667);
        for (const bool progressive : {false, true}) {
            JpegDecoder decoder(scale);
            const QImage image = decoder.DecodeData(EncodeImage(source, progressive));
            QCOMPARE(image.size(), expected);
            QVERIFY(AllOpaque(image));
            // A scaled decode shows the same picture: compare with Qt's
            // smooth reduction of the source, away from the ragged edge.
            const QImage reduced = source.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Two pixels are cut from each side: the 126 x 84 picture is compared over 122 x 80.
            const QRect inner(2, 2, expected.width() - 4, expected.height() - 4);
            QVERIFY(MaxDifference(image.copy(inner), reduced.copy(inner)) <= 8);
        }
    }

    // A decoder given an orientation places each band of rows upright as it
    // decodes: the picture is the one decoded as stored, then turned. The
    // sides are no multiples of the 16-row band; CMYK rows are converted
    // before they are placed.
    void orientationTurnsWhileDecoding_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("orientation");
        const QByteArray rgb = EncodeImage(GradientImage(75, 53));
        // The scale column holds a plain divisor that the test casts to JpegScale, so these rows
        // rely on the enumerators for full and quarter size having the values 1 and 4.
        for (int orientation = 1; orientation <= 8; ++orientation) {
            QTest::addRow("RGB %d", orientation) << rgb << 1 << orientation;
            QTest::addRow("RGB at 1/4, %d", orientation) << rgb << 4 << orientation;
        }
        std::vector<unsigned char> inks(37 * 21 * 4);
        // The product is taken first, then the remainder: 0, 7, 14 and so on to 245, then 1. The
        // pattern repeats after 251 bytes while a row has 37 * 4 = 148, so neighbouring rows
        // differ and a misplaced row shows up.
        for (std::size_t i = 0; i < inks.size(); ++i)
            inks[i] = static_cast<unsigned char>(i * 7 % 251);
        // A million pixels and more are turned beside the decode, a band
        // behind it; a file cut short gives its grey rows upright too.
        const QByteArray large = EncodeImage(GradientImage(1283, 821));
        // 1283 x 821 is 1,053,343 pixels, just over the million; shrinking the picture would move
        // these rows to the path the small ones already take.
        for (int orientation : {3, 6, 7})
            QTest::addRow("over a million pixels, %d", orientation) << large << 1 << orientation;
        QTest::newRow("over a million pixels cut short, 8") << large.left(large.size() / 2) << 1 << 8;
        QTest::newRow("Adobe CMYK 6") << EncodeFixture(inks, 37, 21, FixtureSpace::AdobeCmyk) << 1 << 6;
    }
    void orientationTurnsWhileDecoding()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(int, scale);
        QFETCH(int, orientation);
        JpegDecoder decoder(static_cast<JpegScale>(scale));
        // Decoded before SetOrientation, because the setting stays with the decoder and would turn
        // this reference too.
        const QImage stored = decoder.DecodeData(jpeg);
        decoder.SetOrientation(orientation);
        // Exact equality is possible since both sides decode the same bytes and differ just in
        // where the pixels are put.
        QCOMPARE(decoder.DecodeData(jpeg), TurnUpright(stored, orientation));
    }

    // Decoding row by row, in steps of any size, gives the picture the
    // whole decode gives, into a view onto a larger bitmap, and says whether
    // the data ended early once the last row is made.
    void rowDecoderMatchesWholeDecode_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<int>("step");
        const QByteArray rgb = EncodeImage(GradientImage(75, 53));
        QTest::newRow("a row at a time") << rgb << 1;
        QTest::newRow("steps across read blocks") << rgb << 7;
        // The end row passed here lies far beyond the 53 rows, so DecodeTo has to stop at the
        // height. Step 7 overshoots as well, with a last call for row 56.
        QTest::newRow("all at once") << rgb << 1000;
        QTest::newRow("progressive") << EncodeImage(GradientImage(75, 53), true) << 5;
        std::vector<unsigned char> inks(37 * 21 * 4);
        for (std::size_t i = 0; i < inks.size(); ++i)
            inks[i] = static_cast<unsigned char>(i * 7 % 251);
        QTest::newRow("Adobe CMYK") << EncodeFixture(inks, 37, 21, FixtureSpace::AdobeCmyk) << 3;
        const QByteArray large = EncodeImage(GradientImage(256, 256));
        QTest::newRow("cut short") << large.left(large.size() / 2) << 40;
    }
    void rowDecoderMatchesWholeDecode()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(int, step);
        JpegDecoder whole;
        const QImage expected = whole.DecodeData(jpeg);
        // The spare 10 columns and 6 rows form a margin around the target, filled with a known
        // colour so that stray writes can be seen.
        QImage canvas(expected.width() + 10, expected.height() + 6, kBitmapFormat);
        canvas.fill(0xFF123456);
        // The view starts at column 5 of row 3, at 4 bytes a pixel, and uses the canvas's line
        // length so that each row skips the margin. It does not own the memory: canvas must
        // outlive it and must not be reallocated.
        QImage target(
            canvas.scanLine(3) + 5 * 4, expected.width(), expected.height(), canvas.bytesPerLine(), kBitmapFormat);
        JpegRowDecoder rows(jpeg, target);
        for (int end = step; rows.RowsDone() < expected.height(); end += step) {
            rows.DecodeTo(end);
            // Besides checking progress, this ends the test when a step makes too few rows;
            // otherwise the loop could run forever.
            QVERIFY(rows.RowsDone() >= std::min(end, expected.height()));
        }
        QCOMPARE(target, expected);
        // The pixel just left of the first target row, then the one just right of the last: for 75
        // x 53 these are (4, 3) and (80, 55).
        QCOMPARE(canvas.pixel(4, 3), 0xFF123456u);
        QCOMPARE(canvas.pixel(5 + expected.width(), 3 + expected.height() - 1), 0xFF123456u);
        // Read after the loop, since the end of the data may not be met until the last row is
        // made.
        QCOMPARE(rows.Truncated(), whole.LastDecodeWasTruncated());
    }

    // What the header refuses is refused before a row is made; every prefix
    // of a file is decoded or refused, never a crash.
    void rowDecoderRefuses()
    {
        const QByteArray jpeg = EncodeImage(GradientImage(40, 24), true);
        QImage wrongSize(41, 24, kBitmapFormat);
        // The target is one column too wide. The constructor itself must throw, as no DecodeTo
        // follows.
        QVERIFY_THROWS_EXCEPTION(JpegError, JpegRowDecoder(jpeg, wrongSize));
        QImage target(40, 24, kBitmapFormat);
        QVERIFY_THROWS_EXCEPTION(JpegError, JpegRowDecoder(QByteArray("not a JPEG"), target));
        int pictures = 0;
        // The range includes the full length, so the last round decodes the complete file.
        for (qsizetype n = 0; n <= jpeg.size(); ++n) {
            try {
                JpegRowDecoder rows(jpeg.left(n), target);
                rows.DecodeTo(24);
                QCOMPARE(rows.RowsDone(), 24);
                ++pictures;
            } catch (const JpegError&) {
            }
        }
        // Without this the test would also pass if each prefix were refused.
        QVERIFY(pictures > 0);
    }

    void oneDecoderServesManyPictures()
    {
        JpegDecoder decoder(JpegScale::Half);
        const QByteArray first = EncodeImage(GradientImage(64, 48));
        const QByteArray second = EncodeFlat(30, 10, FixtureSpace::Grey, 200, 0, 0, 0);
        QCOMPARE(decoder.DecodeData(first).size(), QSize(32, 24));
        // The failure sits between two good decodes on purpose: an error must leave the decoder
        // usable, with its half scale still set.
        QVERIFY_THROWS_EXCEPTION(JpegError, decoder.DecodeData(QByteArray("not a jpeg")));
        QCOMPARE(decoder.DecodeData(second).size(), QSize(15, 5));
        decoder.SetScale(JpegScale::Full);
        QCOMPARE(decoder.DecodeData(first).size(), QSize(64, 48));
    }

    void decodersOnSeveralThreads()
    {
        const QByteArray jpeg = EncodeImage(GradientImage(320, 240), true);
        const QImage reference = JpegDecoder().DecodeData(jpeg);
        constexpr int kThreads = 4;
        QImage results[kThreads];
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread has its own decoder and writes one element of results, while the shared
            // bytes are just read, so no lock is needed. The index t is captured by value because
            // the loop changes it.
            threads.emplace_back([&jpeg, &results, t] {
                JpegDecoder decoder;
                for (int i = 0; i < 5; ++i)
                    results[t] = decoder.DecodeData(jpeg);
            });
        }
        // Joining comes before any QCOMPARE: the results must be complete, and a failed check
        // returns from the test, which would destroy running threads and terminate the program.
        for (std::thread& thread : threads)
            thread.join();
        for (const QImage& image : results)
            QCOMPARE(image, reference);
    }

    void badDataThrowsLibjpegMessage_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "Empty input file";
        QTest::newRow("text") << QByteArray("Hello, this is no picture") << "Not a JPEG file";
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        GradientImage(8, 8).save(&buffer, "PNG");
        QTest::newRow("png") << png << "Not a JPEG file";
        // The stream begins like a JPEG but stops before the frame header, so it passes the
        // signature check and fails later, with another message.
        QTest::newRow("header only") << EncodeImage(GradientImage(16, 16)).left(20) << "no image";
    }
    void badDataThrowsLibjpegMessage()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        JpegDecoder decoder;
        try {
            decoder.DecodeData(data);
            // QFAIL records the failure and returns; it does not throw, so the handler below
            // cannot swallow it.
            QFAIL("no exception");
        } catch (const JpegError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message, Qt::CaseInsensitive), e.what());
        }
    }

    // Up to 100 scans decode (real encoders write about ten); past that the
    // data is refused, whatever the scans hold.
    void scansAreLimited_data()
    {
        QTest::addColumn<int>("scans");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("ten") << 10 << true;
        QTest::newRow("at the limit") << 100 << true;
        QTest::newRow("one more") << 101 << false;
        QTest::newRow("999 near-empty scans") << 999 << false;
    }

    void scansAreLimited()
    {
        QFETCH(int, scans);
        QFETCH(bool, decodes);
        const QByteArray jpeg = ManyScans(64, 48, scans);
        // Confirms the fixture before it is used. FF DA starts a scan, and coded data cannot
        // imitate it because an FF byte there is followed by a stuffed 00.
        QCOMPARE(int(jpeg.count(QByteArray("\xFF\xDA", 2))), scans);
        JpegDecoder decoder;
        try {
            const QImage image = decoder.DecodeData(jpeg);
            QVERIFY(decodes);
            QCOMPARE(image.size(), QSize(64, 48));
            // 128 is the level that zero coefficients decode to, as JPEG samples are shifted by
            // half their range.
            QCOMPARE(qGray(image.pixel(10, 10)), 128);
        } catch (const JpegError& e) {
            // Reached by a throw: right for the rows past the limit, a failure for the others,
            // which then print the decoder's message.
            QVERIFY2(!decodes, e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains("more than 100 scans"), e.what());
        }
    }

    void enormousHeaderRefusedBeforeDecoding()
    {
        const QByteArray jpeg = WithFrameSize(EncodeImage(GradientImage(16, 16)), 60000, 60000);
        // Reading the size alone applies no limit, so a caller can still learn what the header
        // claims.
        QCOMPARE(JpegDecoder::ReadSize(jpeg).width, 60000);
        // At one eighth the output would be just 7500 x 7500, yet it is refused too: the limit
        // applies to the stored size, which the message quotes.
        for (const JpegScale scale : {JpegScale::Full, JpegScale::Eighth}) {
            JpegDecoder decoder(scale);
            try {
                decoder.DecodeData(jpeg);
                QFAIL("no exception");
            } catch (const JpegError& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains("60000 x 60000"), e.what());
            }
        }
        // Just inside the limit the header is accepted (and the data, being
        // far too short, then decodes as a truncated picture).
        JpegDecoder decoder(JpegScale::Eighth);
        const QImage image = decoder.DecodeData(WithFrameSize(EncodeImage(GradientImage(16, 16)), 10000, 10000));
        QCOMPARE(image.size(), QSize(1250, 1250));
        QVERIFY(decoder.LastDecodeWasTruncated());
    }

    void truncatedFileGivesWhatWasDecoded()
    {
        const QImage source = GradientImage(256, 256);
        const QByteArray jpeg = EncodeImage(source);
        JpegDecoder decoder;
        const QImage image = decoder.DecodeData(jpeg.left(jpeg.size() / 2));
        QVERIFY(decoder.LastDecodeWasTruncated());
        QCOMPARE(image.size(), source.size());
        QVERIFY(AllOpaque(image));
        // The first rows arrived; the last ones are libjpeg's grey fill.
        QVERIFY(MaxDifference(image.copy(0, 0, 256, 32), source.copy(0, 0, 256, 32)) <= 6);
        // Guards the test itself: if the last 16 rows came close to the source, the cut would have
        // lost no visible data and the checks above would prove little.
        QVERIFY(MaxDifference(image.copy(0, 240, 256, 16), source.copy(0, 240, 256, 16)) > 40);
    }

    // Every prefix of a small progressive file gives a picture of the full
    // size or a JpegError; none may crash (run under AddressSanitizer).
    void everyPrefixDecodesOrThrows()
    {
        const QByteArray jpeg = EncodeImage(GradientImage(40, 24), true);
        // One decoder takes all the prefixes, so each attempt also shows that the refusal before
        // it left nothing behind.
        JpegDecoder decoder;
        int pictures = 0;
        for (qsizetype n = 0; n <= jpeg.size(); ++n) {
            try {
                const QImage image = decoder.DecodeData(jpeg.left(n));
                QCOMPARE(image.size(), QSize(40, 24));
                ++pictures;
            } catch (const JpegError&) {
            }
        }
        QVERIFY(pictures > 0);
    }

    void loaderChoosesByExtension()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray jpeg = EncodeImage(GradientImage(20, 10));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage translucent(7, 5, QImage::Format_ARGB32);
        // Alpha 40 makes a loader that drops or applies transparency visible in the pixel check
        // further down.
        translucent.fill(qRgba(10, 20, 30, 40));
        translucent.save(&buffer, "PNG");

        // Mixed case shows that the extension is matched without regard to it; .frm and .TTL files
        // holding JPEG data must load the same way.
        for (const char* name : {"a.jpg", "b.JPEG", "c.jpe", "d.frm", "e.TTL"}) {
            const LoadedPicture picture = LoadPicture(WriteFile(dir, name, jpeg));
            QVERIFY2(picture.Ok(), name);
            QCOMPARE(picture.image.size(), QSize(20, 10));
            QCOMPARE(picture.image.format(), QImage::Format_ARGB32);
        }
        const LoadedPicture pattern = LoadPicture(WriteFile(dir, "p.png", png));
        QVERIFY(pattern.Ok());
        QCOMPARE(pattern.image.format(), QImage::Format_ARGB32);
        QCOMPARE(pattern.image.pixel(3, 3), qRgba(10, 20, 30, 40));

        // A PNG named *.jpg goes to the JPEG decoder, which refuses it.
        const LoadedPicture misnamed = LoadPicture(WriteFile(dir, "png.jpg", png));
        QVERIFY(!misnamed.Ok());
        QVERIFY2(misnamed.error.contains("Not a JPEG file"), qPrintable(misnamed.error));
        // Writing no bytes counts as success, so this is a real path to an empty file and not the
        // empty path of a failed write.
        const LoadedPicture empty = LoadPicture(WriteFile(dir, "empty.jpg", {}));
        QVERIFY(!empty.Ok());
        QVERIFY(!LoadPicture(dir.filePath("missing.jpg")).Ok());
        const LoadedPicture garbage = LoadPicture(WriteFile(dir, "bad.bmp", "BM garbage"));
        QVERIFY(!garbage.Ok());
        QVERIFY(!garbage.error.isEmpty());
        const LoadedPicture folder = LoadPicture(dir.path());
        QCOMPARE(folder.error, QStringLiteral("Cannot read %1: it is a folder").arg(dir.path()));

        const QByteArray big = EncodeImage(GradientImage(200, 200));
        const LoadedPicture cut = LoadPicture(WriteFile(dir, "cut.jpg", big.left(big.size() * 2 / 3)));
        QVERIFY(cut.Ok());
        // Truncation is no error to the loader: the picture is delivered, and this flag alone
        // tells that data was missing.
        QVERIFY(cut.truncated);
    }
};

QTEST_GUILESS_MAIN(TestJpegDecoder)
#include "tst_jpeg_decoder.moc"
