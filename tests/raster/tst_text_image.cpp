#include "raster/fonts.h"
#include "raster/text_image.h"

#include <QFontMetrics>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <thread>
#include <vector>

namespace {

// The text drawn white on black in one drawText, at four times the size of
// the text image it makes, with the room that image rounds up to.
QImage WhiteOnBlack(const QString& text, int pixelSize, QImage::Format format)
{
    QFont font(QStringLiteral("tahoma"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    const int w4 = metrics.horizontalAdvance(text + ' ');
    QImage work((w4 / 4 + 1) * 4, metrics.height(), format);
    work.fill(Qt::black);
    QPainter painter(&work);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(0, metrics.ascent(), text);
    return work;
}

// The sum of the 16 blue values of the 4 x 4 work cell (x, y) >> 4.
int CellAlpha(const QImage& work, int x, int y)
{
    int sum = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i)
            sum += qBlue(work.pixel(4 * x + i, 4 * y + j));
    }
    return sum >> 4;
}

// The 4 x 4 reduction done another way: the text drawn into an RGB32
// picture, each alpha a cell's sum of blue values >> 4.
QImage ReducedByHand(const QString& text, int pixelSize)
{
    const QImage work = WhiteOnBlack(text, pixelSize, QImage::Format_RGB32);
    QImage alpha(work.width() / 4, work.height() / 4, QImage::Format_Grayscale8);
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x)
            alpha.scanLine(y)[x] = uchar(CellAlpha(work, x, y));
    }
    return alpha;
}

// MakeTextImage as one drawText of the whole text into premultiplied ARGB:
// the pixels the text image must have whichever way it draws.
QImage DrawnInOne(const QString& text, int points, Color32 colour)
{
    const QImage work = WhiteOnBlack(text, PointsToPixels(4 * points, 96.0), QImage::Format_ARGB32_Premultiplied);
    QImage image(work.width() / 4, work.height() / 4, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (colour & RGB_MASK) | Color32(CellAlpha(work, x, y)) << 24);
    }
    return image;
}

constexpr Color32 kStampColour = 0xFFB0000D;

// `text` as the first text image of a fresh process, as fotavel-cli draws the
// texts of a page; a null image when that process fails.
QImage FirstInProcess(const QString& text, int points, const QString& family)
{
    QProcess process;
    process.start(QStringLiteral(TEXT_IMAGE_FIRST_PATH), QStringList());
    const QString header = QStringLiteral("%1\n%2\n%3\n").arg(points).arg(kStampColour, 0, 16).arg(family);
    process.write((header + text).toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QImage();
    return QImage::fromData(process.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_ARGB32);
}

// Texts of many sizes at many positions, so that Qt renders the glyphs of the
// small ones at several subpixel positions; last of all the characters of
// `text` in small sizes of `family`, each a quarter of a pixel off the grid.
void DrawOtherTexts(const QString& text, const QString& family)
{
    const QString others[] = {QStringLiteral("2024:05:17 09:41:03"), QStringLiteral("Mon Tue Wed Thu Fri Sat Sun"),
        QStringLiteral("NIKON CORPORATION D70"),
        QStringLiteral("\uC124\uB0A0 \uCD94\uC11D 5.5 \uC5B4\uB9B0\uC774\uB0A0")};
    for (int points = 1; points <= 16; ++points) {
        for (const QString& other : others) {
            MakeTextImage(other, points, 0xFF000000, 96.0);
            MakeTextImage(other, points, 0xFF000000, 96.0, kHangulFontFamily);
        }
    }
    QImage canvas(256, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    for (int pixels = 7; pixels < 64; pixels += 8) {
        QFont font(family);
        font.setBold(true);
        font.setPixelSize(pixels);
        painter.setFont(font);
        for (qsizetype i = 0; i < text.size(); ++i)
            painter.drawText(QPointF(pixels * i + 0.25, pixels), text.mid(i, 1));
    }
}

} // namespace

class TestTextImage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The program loads Wine's Tahoma at start-up; do the same so that,
        // where it is installed, the measures are those of the real face.
        LoadApplicationFonts();
    }

    void pointsToPixels_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("4 x 60 pt at 96") << 240 << 96.0 << 320;
        QTest::newRow("4 x 12 pt at 96") << 48 << 96.0 << 64;
        QTest::newRow("12 pt at 120") << 12 << 120.0 << 20;
        QTest::newRow("9 pt at 96 rounds") << 9 << 96.0 << 12;
        QTest::newRow("10 pt at 96 rounds") << 10 << 96.0 << 13; // 13.33
    }
    void pointsToPixels()
    {
        QFETCH(int, points);
        QFETCH(qreal, dpi);
        QFETCH(int, pixels);
        QCOMPARE(PointsToPixels(points, dpi), pixels);
    }

    // However the text is drawn, its pixels are those of one drawText:
    // kerning, ligatures, a fallback face, control characters and separators.
    void samePixelsAsOneDrawText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::newRow("date at 60 pt") << QStringLiteral("2026:12:22 05:14:26") << 60;
        QTest::newRow("kerning and ligatures") << QStringLiteral("AV To Wa ffi fl \u00C4\u00D6") << 40;
        QTest::newRow("touching bold") << QString(12, QLatin1Char('W')) << 30;
        QTest::newRow("hangul fallback") << QStringLiteral("\uC124\uB0A0 Seollal") << 30;
        QTest::newRow("controls") << QStringLiteral("Canon\nEOS\f5D\v\u0085x\ty") << 30;
        QTest::newRow("line separator") << QStringLiteral("x\u2028yz\u2029w") << 30;
        // Only the cells the glyphs may touch are drawn: glyphs that reach
        // beyond their advance or the ascent, and the calendar's large sizes.
        QTest::newRow("overhangs") << QStringLiteral("j\u00C5gyf\u0192 ") << 60;
        QTest::newRow("calendar day") << QStringLiteral("31") << 150;
        QTest::newRow("calendar month number") << QStringLiteral("12") << 428;
    }
    void samePixelsAsOneDrawText()
    {
        QFETCH(QString, text);
        QFETCH(int, points);
        QCOMPARE(MakeTextImage(text, points, 0xFF2060FF, 96.0), DrawnInOne(text, points, 0xFF2060FF));
    }

    // A text's pixels are those it has as the first text of a process (a page
    // written by fotavel-cli), whatever was drawn before it in this one (the
    // same page saved from the window): large texts, drawn from outlines,
    // small ones from glyph images, a drawText, Hangul and a fallback face.
    void samePixelsWhateverWasDrawnBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("family");
        QTest::newRow("year 17 pt") << QStringLiteral("2025") << 17 << kTextFontFamily;
        QTest::newRow("date stamp 60 pt") << QStringLiteral("2026:12:22 05:14:26") << 60 << kTextFontFamily;
        QTest::newRow("maker 30 pt") << QStringLiteral("Canon EOS 5D") << 30 << kTextFontFamily;
        QTest::newRow("month 13 pt") << QStringLiteral("May") << 13 << kTextFontFamily;
        QTest::newRow("day number 40 pt") << QStringLiteral("31") << 40 << kTextFontFamily;
        QTest::newRow("day number 11 pt, glyph images") << QStringLiteral("12") << 11 << kTextFontFamily;
        QTest::newRow("holiday in Hangul 20 pt")
            << QStringLiteral("4.30 \uC5B4\uB9B0\uC774\uB0A0") << 20 << kHangulFontFamily;
        QTest::newRow("hangul fallback 30 pt") << QStringLiteral("\uC124\uB0A0 Seollal") << 30 << kTextFontFamily;
        QTest::newRow("line break, one drawText") << QStringLiteral("Canon\nEOS 5D") << 30 << kTextFontFamily;
        QTest::newRow("long text 120 pt, greyscale work") << QString(30, QLatin1Char('W')) << 120 << kTextFontFamily;
    }
    void samePixelsWhateverWasDrawnBefore()
    {
        QFETCH(QString, text);
        QFETCH(int, points);
        QFETCH(QString, family);
        const QImage first = FirstInProcess(text, points, family);
        QVERIFY(!first.isNull());
        // Drawn once before the others, as the window shows a page before it
        // saves it: the second time Qt's caches hold what the others left.
        QCOMPARE(MakeTextImage(text, points, kStampColour, 96.0, family), first);
        DrawOtherTexts(text, family);
        ClearTextImageCache(); // drawn again, not taken from the first time
        QCOMPARE(MakeTextImage(text, points, kStampColour, 96.0, family), first);
    }

    // A text asked for again, in another colour, from threads side by side
    // (one draws it, the others wait for it or take it) is that colour with
    // the pixels of one drawText; so is a text drawn after the images were
    // forgotten.
    void aTextAgainIsTheSameText()
    {
        const QString text = QStringLiteral("28");
        constexpr int kPoints = 90;
        ClearTextImageCache();
        const QImage red = DrawnInOne(text, kPoints, 0xFFFF0000);
        const QImage blue = DrawnInOne(text, kPoints, 0xFF0000FF);
        const QImage black = DrawnInOne(text, kPoints, 0xFF000000);
        QCOMPARE(MakeTextImage(text, kPoints, 0xFFFF0000, 96.0), red);
        QCOMPARE(MakeTextImage(text, kPoints, 0xFF0000FF, 96.0), blue);
        QCOMPARE(MakeTextImage(text, kPoints, 0xFF000000, 96.0), black);
        ClearTextImageCache();
        constexpr int kThreads = 6;
        std::vector<QImage> drawn(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] { drawn[size_t(i)] = MakeTextImage(text, kPoints, 0xFF0000FF, 96.0); });
        for (std::thread& thread : threads)
            thread.join();
        for (const QImage& image : drawn)
            QCOMPARE(image, blue);
        QCOMPARE(MakeTextImage(text, kPoints, 0xFFFF0000, 96.0), red);
    }

    void reducesFourByFour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::newRow("date at 12 pt") << QStringLiteral("2024:05:17 09:41:03") << 12;
        QTest::newRow("maker at 60 pt") << QStringLiteral("Canon EOS 5D") << 60;
        QTest::newRow("hangul") << QStringLiteral("설날 Seollal") << 20;
        // A long maker and model on a photo 6000 pixels wide: the work
        // bitmap goes greyscale (above 32 MB in ARGB).
        QTest::newRow("long text at 120 pt") << QString(30, QLatin1Char('W')) << 120;
    }
    void reducesFourByFour()
    {
        QFETCH(QString, text);
        QFETCH(int, points);
        const Color32 colour = qRgb(176, 0, 13);
        const QImage image = MakeTextImage(text, points, colour, 96.0);
        const QImage expected = ReducedByHand(text, PointsToPixels(4 * points, 96.0));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.size(), expected.size());
        int worst = 0;
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                QCOMPARE(p & RGB_MASK, colour & RGB_MASK);
                worst = std::max(worst, std::abs(qAlpha(p) - expected.scanLine(y)[x]));
                opaque += qAlpha(p) == 255;
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        QVERIFY(opaque > 0); // bold strokes are wider than 4 work pixels
        // The trailing blank: the last column holds no ink.
        for (int y = 0; y < image.height(); ++y)
            QCOMPARE(qAlpha(image.pixel(image.width() - 1, y)), 0);
    }

    void sizeFollowsResolution()
    {
        const QImage at96 = MakeTextImage(QStringLiteral("Nikon D70"), 24, 0xFF004040, 96.0);
        const QImage at192 = MakeTextImage(QStringLiteral("Nikon D70"), 24, 0xFF004040, 192.0);
        QVERIFY(std::abs(at192.height() - 2 * at96.height()) <= 1);
        QVERIFY(std::abs(at192.width() - 2 * at96.width()) <= 2);
    }

    void emptyTextIsOneBlankWide()
    {
        const QImage image = MakeTextImage(QString(), 30, 0xFFFFFFFF, 96.0);
        QVERIFY(image.width() >= 1);
        QVERIFY(image.height() > 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        }
    }

    // A photo narrower than 50 pixels asks for 0 points: the text takes the
    // smallest size, 1 point, and still shows.
    void zeroPointsTakesOnePoint()
    {
        const QImage zero = MakeTextImage(QStringLiteral("2024"), 0, 0xFF000000, 96.0);
        const QImage one = MakeTextImage(QStringLiteral("2024"), 1, 0xFF000000, 96.0);
        QCOMPARE(zero, one);
        QVERIFY(!zero.isNull());
        QVERIFY(zero.height() >= 1);
    }
};

QTEST_MAIN(TestTextImage)
#include "tst_text_image.moc"
