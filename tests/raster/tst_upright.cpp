#include "raster/upright.h"

#include "pages/orientation_fixtures.h"
#include "raster/color32.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A picture written as rows of letters separated by '/', one pixel a letter;
// each letter's code is the pixel's blue value.
QImage Picture(const QString& rows)
{
    const QStringList lines = rows.split(u'/');
    QImage image(static_cast<int>(lines.first().size()), static_cast<int>(lines.size()), kBitmapFormat);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, lines[y][x].unicode()));
    }
    return image;
}

QString Letters(const QImage& image)
{
    QStringList lines;
    for (int y = 0; y < image.height(); ++y) {
        QString line;
        for (int x = 0; x < image.width(); ++x)
            line += QChar(qBlue(image.pixel(x, y)));
        lines << line;
    }
    return lines.join(u'/');
}

QImage Noise(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, kBitmapFormat);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<Color32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

// The same turn made by Qt's own mirror and exact quarter rotations: the
// stored bitmap of the orientation that undoes it (6 and 8 undo each other,
// every other orientation undoes itself).
QImage TurnedByQt(const QImage& stored, int orientation)
{
    const int undoing = orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
    return StoredForOrientation(stored, undoing);
}

} // namespace

class TestUpright : public QObject {
    Q_OBJECT
private slots:
    // Each orientation of the stored picture ABC/DEF against the upright
    // picture drawn by hand from the orientation's table.
    void handDrawn_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("upright");
        QTest::newRow("1 as stored") << 1 << u"ABC/DEF"_s;
        QTest::newRow("2 mirrored") << 2 << u"CBA/FED"_s;
        QTest::newRow("3 half turn") << 3 << u"FED/CBA"_s;
        QTest::newRow("4 flipped") << 4 << u"DEF/ABC"_s;
        QTest::newRow("5 transposed") << 5 << u"AD/BE/CF"_s;
        QTest::newRow("6 quarter clockwise") << 6 << u"DA/EB/FC"_s;
        QTest::newRow("7 transversed") << 7 << u"FC/EB/DA"_s;
        QTest::newRow("8 quarter counter-clockwise") << 8 << u"CF/BE/AD"_s;
        QTest::newRow("0 counts as 1") << 0 << u"ABC/DEF"_s;
        QTest::newRow("9 counts as 1") << 9 << u"ABC/DEF"_s;
    }
    void handDrawn()
    {
        QFETCH(int, orientation);
        QFETCH(QString, upright);
        const QImage turned = TurnUpright(Picture(u"ABC/DEF"_s), orientation);
        QCOMPARE(Letters(turned), upright);
        QCOMPARE(turned.size(), UprightSize(QSize(3, 2), orientation));
        QCOMPARE(turned.format(), kBitmapFormat);
    }

    // A picture of several tiles and a part tile in each direction, its
    // sides no multiples of 4, turns as Qt turns it, pixel for pixel.
    void tiles_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        for (int orientation = 2; orientation <= 8; ++orientation)
            QTest::addRow("%d", orientation) << orientation << QSize(530, 67);
        // Pictures of over a million pixels are turned in stripes on several threads.
        QTest::newRow("two stripes, 3") << 3 << QSize(2051, 1027);
        QTest::newRow("two stripes, 6") << 6 << QSize(2051, 1027);
        QTest::newRow("four stripes, 7") << 7 << QSize(1025, 4103);
    }
    void tiles()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        const QImage stored = Noise(size.width(), size.height(), 15);
        QCOMPARE(TurnUpright(stored, orientation), TurnedByQt(stored, orientation));
    }

    // Orientation 1 hands the bitmap back without a copy.
    void uprightIsShared()
    {
        const QImage stored = Noise(8, 4, 1);
        QCOMPARE(TurnUpright(stored, 1).constBits(), stored.constBits());
    }

    // A bitmap of another depth turns in the bitmap format.
    void otherDepth()
    {
        const QImage stored = Picture(u"ABC/DEF"_s).convertToFormat(QImage::Format_RGB888);
        const QImage turned = TurnUpright(stored, 6);
        QCOMPARE(turned.format(), kBitmapFormat);
        QCOMPARE(Letters(turned), u"DA/EB/FC"_s);
    }
};

QTEST_GUILESS_MAIN(TestUpright)
#include "tst_upright.moc"
