/*
 * Checks, from two tables of literal expectations, how a placement code, a page size and a screen
 * size become a bitmap size and a destination rectangle, and how a code becomes a desktop
 * placement. Qt Test runs a _data function before the test of the same name, then calls that test
 * once per row. The names and types given to addColumn must therefore match the QFETCH lines. The
 * rows share no state.
 */
#include "platform/wallpaper_geometry.h"

#include <QtTest>

class TestWallpaperGeometry : public QObject {
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void placements_data();
    void placements();
};

void TestWallpaperGeometry::geometry_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QRect>("dest");

    const QSize xga(1024, 768);
    // 768 / 2200 * 3200 = 1117.09: left = 1024 - 1117 = -93.
    QTest::newRow("Right, wide page cut on the left")
        << kRightCode << QSize(3200, 2200) << xga << xga << QRect(-93, 0, 1117, 768);
    // The scaled width is 768 / 600 * 800 = 1024, so left = 1024 - 1024 = 0 and nothing is cut.
    QTest::newRow("Right, 4:3 page fills the screen")
        << kRightCode << QSize(800, 600) << xga << xga << QRect(0, 0, 1024, 768);
    // 768 / 1536 * 512 = 256: a strip of 768 black columns on the left.
    QTest::newRow("Right, tall page leaves a strip")
        << kRightCode << QSize(512, 1536) << xga << xga << QRect(768, 0, 256, 768);
    // 1117 x 768 first, then 1024 / 1117 * 768 = 704.05.
    QTest::newRow("Auto, 3200 x 2200") << kAutoCode << QSize(3200, 2200) << xga << QSize(1024, 704)
                                       << QRect(0, 0, 1024, 704);
    QTest::newRow("Auto, small page never enlarged")
        << kAutoCode << QSize(800, 600) << xga << QSize(800, 600) << QRect(0, 0, 800, 600);
    // 768 / 3000 * 1000 = 256.
    QTest::newRow("Auto, only too tall") << kAutoCode << QSize(1000, 3000) << xga << QSize(256, 768)
                                         << QRect(0, 0, 256, 768);
    // 1024 / 4000 * 500 = 128.
    QTest::newRow("Auto, only too wide") << kAutoCode << QSize(4000, 500) << xga << QSize(1024, 128)
                                         << QRect(0, 0, 1024, 128);
    // 2 / 4 * 5 = 2.5 and 2 / 4 * 7 = 3.5: ties go to the even neighbour.
    QTest::newRow("Auto, tie rounds down to even")
        << kAutoCode << QSize(5, 4) << QSize(100, 2) << QSize(2, 2) << QRect(0, 0, 2, 2);
    QTest::newRow("Auto, tie rounds up to even")
        << kAutoCode << QSize(7, 4) << QSize(100, 2) << QSize(4, 2) << QRect(0, 0, 4, 2);
    // The width 2.5 rounds to 2 here too, and the offset uses the rounded value: 10 - 2 = 8.
    QTest::newRow("Right, tie") << kRightCode << QSize(5, 4) << QSize(10, 2) << QSize(10, 2) << QRect(8, 0, 2, 2);
    // These codes leave scaling to the desktop: the bitmap stays 3200 x 2200 although the screen
    // is 1024 x 768.
    for (const QString& code : {kTiledCode, kStretchedCode, kCenteredCode})
        QTest::addRow("code \"%s\" keeps the canvas size", qPrintable(code))
            << code << QSize(3200, 2200) << xga << QSize(3200, 2200) << QRect(0, 0, 3200, 2200);
    // QSize() is -1 x -1, not 0 x 0, so the result must be the default, invalid size.
    QTest::newRow("no page") << kAutoCode << QSize(0, 0) << xga << QSize() << QRect();
    QTest::newRow("no screen") << kRightCode << QSize(800, 600) << QSize(0, 0) << QSize() << QRect();
}

void TestWallpaperGeometry::geometry()
{
    QFETCH(QString, code);
    QFETCH(QSize, page);
    QFETCH(QSize, screen);
    QFETCH(QSize, bitmap);
    QFETCH(QRect, dest);
    const WallpaperGeometry g = ComputeWallpaperGeometry(code, page, screen);
    QCOMPARE(g.bitmapSize, bitmap);
    QCOMPARE(g.destRect, dest);
}

void TestWallpaperGeometry::placements_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<WallpaperPlacement>("placement");
    // Codes are text, not numbers: "000", "00" and "0" would all be 0 as integers, yet they give
    // three different placements.
    QTest::newRow("000") << QString("000") << WallpaperPlacement::FillRight;
    QTest::newRow("00") << QString("00") << WallpaperPlacement::Fit;
    QTest::newRow("1") << QString("1") << WallpaperPlacement::Tile;
    QTest::newRow("2") << QString("2") << WallpaperPlacement::Stretch;
    QTest::newRow("0") << QString("0") << WallpaperPlacement::Center;
    // A code outside the table falls back to the same placement as "0".
    QTest::newRow("unknown") << QString("7") << WallpaperPlacement::Center;
}

void TestWallpaperGeometry::placements()
{
    QFETCH(QString, code);
    QFETCH(WallpaperPlacement, placement);
    QCOMPARE(PlacementFromCode(code), placement);
}

QTEST_GUILESS_MAIN(TestWallpaperGeometry)
#include "tst_wallpaper_geometry.moc"
