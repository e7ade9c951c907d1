// The built-in pictures are in the core library, loadable headless, with
// the sizes and the layout their readers rely on.

#include "raster/builtin_pictures.h"
#include "raster/color32.h"

#include <QTest>

using namespace builtin;

namespace {

// Average intensity of a rectangle.
int MeanIntensity(const QImage& image, const QRect& rect)
{
    long sum = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            sum += Intensity(image.pixel(x, y));
        }
    }
    // The division truncates, so a mean of 249.9 counts as 249 and misses a limit of 250. The
    // rectangle must not be empty, or this divides by zero.
    return int(sum / (long(rect.width()) * rect.height()));
}

} // namespace

class TestBuiltinPictures : public QObject {
    Q_OBJECT
private slots:
    void sizes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        for (const QString& frame : kFrames) {
            // Two halves of 1024 x 768: the picture above, its mask below.
            QTest::newRow(qPrintable(frame)) << frame << QSize(1024, 1536);
        }
        for (const QString& title : kTitles) {
            // 100 rows of title above 100 rows of mask, which is why the title test looks up the
            // mask at y + 100.
            QTest::newRow(qPrintable(title)) << title << QSize(2052, 200);
        }
        QTest::newRow("pattern") << kPattern << QSize(128, 128);
        QTest::newRow("layers background") << kLayersBackground << QSize(128, 128);
        QTest::newRow("splash icon") << kSplashIcon << QSize(32, 32);
        QTest::newRow("clip colour") << kClipColor << QSize(120, 150);
        QTest::newRow("clip mask") << kClipMask << QSize(120, 150);
        for (const QString& icon : {kFreeResizeIcon, kPadlockIcon, kMoveIcon, kCropIcon, kSmoothIcon, kFitWidthGlyph,
                 kFitHeightGlyph, kHundredGlyph, kTwoUpGlyph, kGrid2Glyph, kGrid4Glyph, kGrid8Glyph, kMonthBackGlyph,
                 kMonthForwardGlyph, kSaveGlyph, kMakingGlyph, kRowBlankIcon, kRowEyeIcon, kRowLinkIcon}) {
            QTest::newRow(qPrintable(icon)) << icon << QSize(16, 16);
        }
    }
    void sizes()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage picture = LoadBuiltinPicture(path);
        QCOMPARE(picture.size(), size);
        // The pixel format is part of the contract too, not just the size.
        QCOMPARE(picture.format(), kBitmapFormat);
    }

    void framesAreWhiteOverAWindowMask()
    {
        for (const QString& path : kFrames) {
            const QImage frame = LoadBuiltinPicture(path);
            QVERIFY2(MeanIntensity(frame, QRect(0, 0, 1024, 768)) >= 250, qPrintable(path));
            // Mask half: opaque margins, a clear window in the middle.
            QVERIFY(MeanIntensity(frame, QRect(0, 768, 1024, 30)) >= 240);
            QVERIFY(MeanIntensity(frame, QRect(0, 768, 30, 768)) >= 240);
            // The sampled window is centred in the mask half: 250 + 524 + 250 = 1024 across and
            // 200 + 368 + 200 = 768 down.
            QVERIFY(MeanIntensity(frame, QRect(250, 768 + 200, 524, 368)) <= 5);
        }
    }

    void titlesColourSundayRedAndSaturdayBlue()
    {
        // 2052 / 7 truncates to 293, so seven fields cover 2051 columns and one is left over at
        // the right.
        const int field = 2052 / 7;
        for (const QString& path : kTitles) {
            const QImage title = LoadBuiltinPicture(path);
            // Averages one colour channel over the visible title pixels of a day's field. Rows 30
            // to 69 are sampled, and 20 columns are left out at either side to keep clear of the
            // neighbours; day 0 covers x = 20 to 272.
            auto mean = [&](int day, auto channel) {
                long sum = 0;
                int n = 0;
                for (int y = 30; y < 70; ++y) {
                    for (int x = day * field + 20; x < (day + 1) * field - 20; ++x) {
                        // Only where the mask shows the title.
                        if (Intensity(title.pixel(x, y + 100)) > 200) {
                            sum += channel(title.pixel(x, y));
                            ++n;
                        }
                    }
                }
                // -1 marks a field where the mask shows nothing. It fails the > 150 checks as well
                // as the >= 0 check below.
                return n == 0 ? -1 : int(sum / n);
            };
            auto red = [](QRgb p) { return qRed(p); };
            auto blue = [](QRgb p) { return qBlue(p); };
            // Field 0 is Sunday and field 6 Saturday. A strong channel alone would also fit white,
            // so the opposite channel has to be low as well.
            QVERIFY2(mean(0, red) > 150 && mean(0, blue) < 100, qPrintable(path));
            QVERIFY2(mean(6, blue) > 150 && mean(6, red) < 100, qPrintable(path));
            for (int day = 1; day < 6; ++day) {
                // For the days between, the colour is left open; the field must just show some
                // title.
                QVERIFY2(mean(day, red) >= 0, qPrintable(path));
            }
        }
        // The block-capital strip leaves gaps between its fields.
        const QImage impact = LoadBuiltinPicture(kImpactTitle);
        // x = 293 is the border between the first two fields, and row 150 lies in the mask half,
        // where 0 means hidden. The next check takes the middle of the first field, x = 146.
        QCOMPARE(Intensity(impact.pixel(field, 150)), 0);
        QVERIFY(Intensity(impact.pixel(field / 2, 150)) > 250);
    }

    void patternIsOpaqueAndClipMaskMatchesItsPicture()
    {
        const QImage pattern = LoadBuiltinPicture(kPattern);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                QCOMPARE(qAlpha(pattern.pixel(x, y)), 255);
                QVERIFY(Intensity(pattern.pixel(x, y)) > 180);
            }
        }
        // Where the silhouette is white the picture shows the clip, where it
        // is black the picture is background.
        const QImage color = LoadBuiltinPicture(kClipColor);
        const QImage mask = LoadBuiltinPicture(kClipMask);
        int inside = 0;
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                // Only pure white and pure black are judged; grey edge pixels between them are
                // skipped.
                if (Intensity(mask.pixel(x, y)) == 255) {
                    ++inside;
                } else if (Intensity(mask.pixel(x, y)) == 0) {
                    // Compares all four channels, so the background must be opaque as well as
                    // white.
                    QCOMPARE(color.pixel(x, y), 0xFFFFFFFFu);
                }
            }
        }
        // More than a fifth, 120 * 150 / 5 = 3600 pixels, must be silhouette. An all-black mask
        // over a white picture would otherwise pass the loop.
        QVERIFY(inside > mask.width() * mask.height() / 5);
    }
};

QTEST_GUILESS_MAIN(TestBuiltinPictures)
#include "tst_builtin_pictures.moc"
