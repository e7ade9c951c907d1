/*
 * Checks how a frame picture is loaded and how it is split into a bitmap with alpha. The picture
 * is twice as high as the bitmap: its upper half gives the colours, and the intensity of its lower
 * half gives the alpha. LoadFrameImage returns the picture still whole, and SplitFrameBitmap makes
 * the bitmap from such a picture. Splitting is tested on pictures made in code, with the expected
 * alpha worked out by hand; loading on a picture in memory, a JPEG file, a missing file and a file
 * of other content.
 */
#include "../jpeg/jpeg_fixtures.h"

#include "pages/frame_image.h"
#include "raster/color32.h"

#include <QTemporaryDir>
#include <QTest>

class TestFrameImage : public QObject {
    Q_OBJECT
private slots:
    // The height is halved and rounded down, so 1501 rows give 750 and one row gives none. The
    // result is then a null image, whose size is 0 x 0 and not 30 x 0.
    void splitSizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("bitmap");
        QTest::newRow("built-in 1024x1536") << QSize(1024, 1536) << QSize(1024, 768);
        QTest::newRow("odd 1000x1501") << QSize(1000, 1501) << QSize(1000, 750);
        QTest::newRow("one row") << QSize(30, 1) << QSize(0, 0);
        QTest::newRow("no rows") << QSize(30, 0) << QSize(0, 0);
    }
    void splitSizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, bitmap);
        // With no rows the source is itself a null image, on which fill does nothing.
        QImage source(picture, QImage::Format_ARGB32);
        source.fill(0xFFFFFFFF);
        const QImage split = SplitFrameBitmap(source);
        QCOMPARE(split.size(), bitmap);
        if (!bitmap.isEmpty())
            QCOMPARE(split.format(), QImage::Format_ARGB32);
    }

    // Colour from the upper half, alpha from the pixel h rows below; the odd
    // last row plays no part.
    // The blank frame is the split of a transparent picture, made without it.
    void blankFrameIsTheSplitOfATransparentPicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("even") << QSize(8, 6);
        QTest::newRow("odd height") << QSize(7, 5);
        QTest::newRow("one row") << QSize(9, 1);
    }
    void blankFrameIsTheSplitOfATransparentPicture()
    {
        QFETCH(QSize, picture);
        QImage transparent(picture, kBitmapFormat);
        // Zero in the mask half means intensity 0, so every pixel of the split is clear.
        transparent.fill(0);
        const QImage split = SplitFrameBitmap(transparent);
        const QImage blank = BlankFrameBitmap(picture.width(), picture.height());
        QCOMPARE(blank.size(), split.size());
        if (!split.isNull()) {
            QCOMPARE(blank.format(), split.format());
            QCOMPARE(blank, split);
        }
    }

    void splitTakesColourAndMask()
    {
        // Rows 0 to 3 hold the colours, rows 4 to 7 the mask, and row 8 is the odd one, given a
        // colour of its own so that it would show if it were used.
        const int width = 6, height = 9, half = 4;
        QImage source(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The mask greys differ for every pixel and stay within a byte, the largest being
                // 40 * 5 + 3 = 203. Grey 81 at (2, 5) becomes the alpha of (2, 1).
                if (y < half)
                    source.setPixel(x, y, qRgb(10 * x, 20 * y, 7));
                else if (y < 2 * half)
                    source.setPixel(x, y, qRgb(40 * x + (y - half), 40 * x + (y - half), 40 * x + (y - half)));
                else
                    source.setPixel(x, y, qRgb(1, 2, 3));
            }
        }
        const QImage split = SplitFrameBitmap(source);
        QCOMPARE(split.size(), QSize(width, half));
        for (int y = 0; y < half; ++y) {
            for (int x = 0; x < width; ++x) {
                // A grey of value v has intensity v: (61 + 174 + 21) v >> 8.
                QCOMPARE(split.pixel(x, y), qRgba(10 * x, 20 * y, 7, 40 * x + y));
            }
        }
    }

    void maskIntensities_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<int>("alpha");
        // (61 R + 174 G + 21 B) >> 8 by hand.
        QTest::newRow("white") << 0xFFFFFFFFu << 255;
        QTest::newRow("black") << 0xFF000000u << 0;
        QTest::newRow("grey 128") << 0xFF808080u << 128;
        QTest::newRow("red") << 0xFFFF0000u << 60;
        QTest::newRow("green") << 0xFF00FF00u << 173;
        // The shift drops the fraction: 21 * 255 = 5355, and 5355 / 256 = 20.9 gives 20.
        QTest::newRow("blue") << 0xFF0000FFu << 20;
    }
    void maskIntensities()
    {
        QFETCH(uint, mask);
        QFETCH(int, alpha);
        // Two rows are the least that has a mask: row 0 is the colour, row 1 the mask.
        QImage source(3, 2, QImage::Format_ARGB32);
        source.fill(0xFFFFFFFF);
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, 1, mask);
        const QImage split = SplitFrameBitmap(source);
        for (int x = 0; x < 3; ++x)
            QCOMPARE(split.pixel(x, 0), qRgba(255, 255, 255, alpha));
    }

    void loadFrameImage()
    {
        // Neither a picture nor a path means no frame, which is not an error.
        QVERIFY(LoadFrameImage({}).image.isNull());
        QVERIFY(LoadFrameImage({}).error.isEmpty());

        QImage builtIn(8, 12, QImage::Format_ARGB32);
        // Made with alpha 0, the picture must still come back opaque.
        builtIn.fill(qRgba(200, 100, 50, 0));
        const LoadedPicture copy = LoadFrameImage({builtIn, {}});
        QVERIFY(copy.Ok());
        QCOMPARE(copy.image.pixel(3, 3), qRgb(200, 100, 50));

        QTemporaryDir dir;
        const QString framePath = dir.filePath("Torn.frm");
        QFile file(framePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(EncodeImage(GradientImage(40, 60)));
        // Closing writes out the buffered bytes before the file is read by its path.
        file.close();
        const LoadedPicture frame = LoadFrameImage({{}, framePath});
        QVERIFY(frame.Ok());
        QCOMPARE(frame.image.size(), QSize(40, 60));
        // Row 50 is in the mask half, which starts at row 30, so the picture has not been split
        // yet.
        QCOMPARE(qAlpha(frame.image.pixel(5, 50)), 255);

        const LoadedPicture missing = LoadFrameImage({{}, dir.filePath("gone.frm")});
        QVERIFY(!missing.Ok());
        QVERIFY(!missing.error.isEmpty());
        const QString bogusPath = dir.filePath("bogus.frm");
        QFile bogus(bogusPath);
        QVERIFY(bogus.open(QIODevice::WriteOnly));
        bogus.write("not a picture");
        bogus.close();
        const LoadedPicture notJpeg = LoadFrameImage({{}, bogusPath});
        QVERIFY(!notJpeg.Ok());
        QVERIFY2(notJpeg.error.contains("Not a JPEG file"), qPrintable(notJpeg.error));
    }
};

QTEST_GUILESS_MAIN(TestFrameImage)
#include "tst_frame_image.moc"
