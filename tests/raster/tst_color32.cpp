/*
 * Checks two helpers for 0xAARRGGBB pixels: packing a QColor, where an input alpha of 0 still
 * gives 0xFF, and the weighted intensity, run over a table of pixels.
 */
#include "raster/color32.h"

#include <QTest>

class TestColor32 : public QObject {
    Q_OBJECT
private slots:
    void colorGetsOpaqueAlpha()
    {
        QCOMPARE(ColorToColor32(QColor(0x12, 0x34, 0x56, 0x00)), Color32(0xFF123456));
        QCOMPARE(ColorToColor32(QColor(Qt::white)), Color32(0xFFFFFFFF));
    }

    void intensity_data()
    {
        QTest::addColumn<uint>("pixel");
        QTest::addColumn<int>("intensity");
        // (61 R + 174 G + 21 B) >> 8, worked by hand.
        QTest::newRow("white") << 0xFFFFFFFFu << 255;
        QTest::newRow("black") << 0xFF000000u << 0;
        // The weights add up to 256, so a grey keeps its own level.
        QTest::newRow("grey 128") << 0xFF808080u << 128;
        // 61 * 255 = 15555, and 15555 >> 8 = 60, the fraction being dropped.
        QTest::newRow("red") << 0xFFFF0000u << 60;
        QTest::newRow("green") << 0xFF00FF00u << 173;
        QTest::newRow("blue") << 0xFF0000FFu << 20;
    }
    void intensity()
    {
        QFETCH(uint, pixel);
        QFETCH(int, intensity);
        QCOMPARE(Intensity(pixel), intensity);
    }
};

QTEST_GUILESS_MAIN(TestColor32)
#include "tst_color32.moc"
