#include "pages/sheet_geometry.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(SheetShape)

// Expected values are worked by hand from the sheet rules: a grid canvas is
// N*w + (N+1)*b wide, the two-up canvas w + 2b by 2h + 3b, with w x h the
// first photo decoded at 1/N (rounded up) and b a thirtieth of w when the
// border follows the photo.
class TestSheetGeometry : public QObject {
    Q_OBJECT
private slots:
    void scaledSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("scaled");
        QTest::newRow("3000 at 1/2") << 3000 << 2 << 1500;
        QTest::newRow("3000 at 1/8") << 3000 << 8 << 375;
        QTest::newRow("2000 at 1/8") << 2000 << 8 << 250;
        QTest::newRow("1001 at 1/8 rounds up") << 1001 << 8 << 126;
        QTest::newRow("1001 at 1/2 rounds up") << 1001 << 2 << 501;
        QTest::newRow("1003 at 1/4 rounds up") << 1003 << 4 << 251;
        QTest::newRow("1 at 1/8") << 1 << 8 << 1;
        QTest::newRow("exact multiple 1000 at 1/8") << 1000 << 8 << 125;
    }
    void scaledSize()
    {
        QFETCH(int, size);
        QFETCH(int, denominator);
        QFETCH(int, scaled);
        QCOMPARE(ScaledDimension(size, denominator), scaled);
    }

    void canvas_data()
    {
        QTest::addColumn<SheetShape>("shape");
        QTest::addColumn<QSize>("first");
        QTest::addColumn<int>("border");
        QTest::addColumn<QSize>("canvas");
        QTest::newRow("2x2 of 3000x2000") << SheetShape::Grid(2) << QSize(1500, 1000) << 50 << QSize(3150, 2150);
        QTest::newRow("4x4 of 3000x2000") << SheetShape::Grid(4) << QSize(750, 500) << 25 << QSize(3125, 2125);
        QTest::newRow("8x8 of 3000x2000") << SheetShape::Grid(8) << QSize(375, 250) << 12 << QSize(3108, 2108);
        QTest::newRow("two-up of 3000x2000") << SheetShape::TwoUp() << QSize(1500, 1000) << 50 << QSize(1600, 2150);
        QTest::newRow("no border") << SheetShape::Grid(4) << QSize(10, 7) << 0 << QSize(40, 28);
    }
    void canvas()
    {
        QFETCH(SheetShape, shape);
        QFETCH(QSize, first);
        QFETCH(int, border);
        QFETCH(QSize, canvas);
        QCOMPARE(SheetCanvasSize(shape, first, border), canvas);
    }

    void cells_data()
    {
        QTest::addColumn<SheetShape>("shape");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("own");
        QTest::addColumn<int>("border");
        QTest::addColumn<QRectF>("location");
        const QSize half(1500, 1000);
        QTest::newRow("2x2 cell 0") << SheetShape::Grid(2) << 0 << half << half << 50 << QRectF(50, 50, 1500, 1000);
        QTest::newRow("2x2 cell 1") << SheetShape::Grid(2) << 1 << half << half << 50 << QRectF(1600, 50, 1500, 1000);
        QTest::newRow("2x2 cell 2") << SheetShape::Grid(2) << 2 << half << half << 50 << QRectF(50, 1100, 1500, 1000);
        QTest::newRow("2x2 cell 3") << SheetShape::Grid(2) << 3 << half << half << 50 << QRectF(1600, 1100, 1500, 1000);
        const QSize eighth(375, 250);
        // Last cell of 8x8: 7*12 + 12 + 7*375 = 2721, 7*12 + 12 + 7*250 = 1846.
        QTest::newRow("8x8 cell 63") << SheetShape::Grid(8) << 63 << eighth << eighth << 12
                                     << QRectF(2721, 1846, 375, 250);
        QTest::newRow("8x8 cell 9") << SheetShape::Grid(8) << 9 << eighth << eighth << 12 << QRectF(399, 274, 375, 250);
        // A photo of another size is fitted inside its cell, centred.
        // Cell 1: (106, 3) 100 x 50; 130 x 70 is held by its height:
        // 130 * 50 / 70 = 92.9 -> 93 wide, left 106 + (100 - 93) / 2 = 109.
        QTest::newRow("larger photo is fitted")
            << SheetShape::Grid(2) << 1 << QSize(100, 50) << QSize(130, 70) << 3 << QRectF(109, 3, 93, 50);
        // Cell 3: (106, 56); 40 x 30 keeps its size, centred: 106 + 30, 56 + 10.
        QTest::newRow("smaller photo keeps its size, centred")
            << SheetShape::Grid(2) << 3 << QSize(100, 50) << QSize(40, 30) << 3 << QRectF(136, 66, 40, 30);
        // Cell 5 of 4x4: (800, 550) 750 x 500; 500 x 750 becomes 333 x 500, left 800 + 208.
        QTest::newRow("portrait in a landscape cell")
            << SheetShape::Grid(4) << 5 << QSize(750, 500) << QSize(500, 750) << 25 << QRectF(1008, 550, 333, 500);
        // Cell 1 of 2x2: (1100, 50) 1000 x 1500; 1500 x 1000 becomes 1000 x 667, top 50 + 416.
        QTest::newRow("landscape in a portrait cell")
            << SheetShape::Grid(2) << 1 << QSize(1000, 1500) << QSize(1500, 1000) << 50 << QRectF(1100, 466, 1000, 667);
        QTest::newRow("two-up first") << SheetShape::TwoUp() << 0 << half << half << 50 << QRectF(50, 50, 1500, 1000);
        QTest::newRow("two-up second") << SheetShape::TwoUp() << 1 << half << half << 50
                                       << QRectF(50, 1100, 1500, 1000);
        // The second cell of a two-up starts one border below the first
        // photo, at 2b + h = 220; a taller photo is fitted and centred across
        // (280 * 200 / 260 = 215.4 -> 215, left 10 + 42), a shorter one keeps
        // the cell's top.
        QTest::newRow("two-up second taller")
            << SheetShape::TwoUp() << 1 << QSize(300, 200) << QSize(280, 260) << 10 << QRectF(52, 220, 215, 200);
        QTest::newRow("two-up second shorter")
            << SheetShape::TwoUp() << 1 << QSize(300, 200) << QSize(300, 100) << 10 << QRectF(10, 220, 300, 100);
    }
    void cells()
    {
        QFETCH(SheetShape, shape);
        QFETCH(int, cell);
        QFETCH(QSize, first);
        QFETCH(QSize, own);
        QFETCH(int, border);
        QFETCH(QRectF, location);
        QCOMPARE(SheetCellLocation(shape, cell, first, own, border), location);
    }

    // Full sheets alternating the first photo's shape with another: every
    // photo lies inside the canvas and inside its own cell, no two overlap,
    // and a fitted photo keeps its aspect ratio (to the rounding of one
    // side) and is never larger than its own size.
    void mixedShapes_data()
    {
        QTest::addColumn<SheetShape>("shape");
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("other");
        QTest::addColumn<int>("border");
        QTest::newRow("2x2 landscape first") << SheetShape::Grid(2) << QSize(1500, 1000) << QSize(1000, 1500) << 50;
        QTest::newRow("2x2 portrait first") << SheetShape::Grid(2) << QSize(1000, 1500) << QSize(1500, 1000) << 33;
        QTest::newRow("8x8 landscape first") << SheetShape::Grid(8) << QSize(375, 250) << QSize(250, 375) << 12;
        QTest::newRow("8x8 portrait first") << SheetShape::Grid(8) << QSize(250, 375) << QSize(375, 250) << 8;
        QTest::newRow("4x4 no border") << SheetShape::Grid(4) << QSize(101, 76) << QSize(76, 101) << 0;
        QTest::newRow("4x4 panorama") << SheetShape::Grid(4) << QSize(101, 76) << QSize(2000, 3) << 3;
        QTest::newRow("two-up landscape first") << SheetShape::TwoUp() << QSize(1500, 1000) << QSize(1000, 1500) << 50;
        QTest::newRow("two-up portrait first") << SheetShape::TwoUp() << QSize(1000, 1500) << QSize(1500, 1000) << 33;
        QTest::newRow("two-up taller and wider") << SheetShape::TwoUp() << QSize(300, 200) << QSize(900, 700) << 10;
    }
    void mixedShapes()
    {
        QFETCH(SheetShape, shape);
        QFETCH(QSize, first);
        QFETCH(QSize, other);
        QFETCH(int, border);
        const QRectF page(QPointF(0, 0), QSizeF(SheetCanvasSize(shape, first, border)));
        QList<QRectF> placed;
        for (int cell = 0; cell < SheetCellCount(shape); ++cell) {
            const QSize own = cell % 2 == 0 ? first : other;
            const QRectF r = SheetCellLocation(shape, cell, first, own, border);
            const QByteArray where = "cell " + QByteArray::number(cell);
            QVERIFY2(page.contains(r), where.constData());
            QVERIFY2(QRectF(SheetCell(shape, cell, first, border)).contains(r), where.constData());
            for (const QRectF& earlier : placed)
                QVERIFY2(!earlier.intersects(r), where.constData());
            placed << r;
            QVERIFY2(r.width() <= own.width() && r.height() <= own.height(), where.constData());
            QVERIFY2(r.width() >= 1 && r.height() >= 1, where.constData());
            // Each side is within half a pixel of the other times the photo's aspect ratio.
            const bool wide = r.width() == first.width() || r.width() == own.width();
            const double exact
                = wide ? r.width() * own.height() / own.width() : r.height() * own.width() / own.height();
            QVERIFY2(std::abs((wide ? r.height() : r.width()) - std::max(1.0, exact)) <= 0.5, where.constData());
        }
    }

    void walk_data()
    {
        QTest::addColumn<SheetShape>("shape");
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("photoCount");
        QTest::addColumn<int>("probe");
        QTest::addColumn<int>("selectionAfter");
        QTest::newRow("empty list") << SheetShape::Grid(2) << 0 << -1 << -1 << 0 << -1 << -1;
        QTest::newRow("nothing selected starts at 0") << SheetShape::Grid(2) << 8 << -1 << 0 << 4 << 4 << 4;
        QTest::newRow("2x2 first press of eight") << SheetShape::Grid(2) << 8 << 0 << 0 << 4 << 4 << 4;
        QTest::newRow("2x2 second press of eight ends on the last")
            << SheetShape::Grid(2) << 8 << 4 << 4 << 4 << -1 << 7;
        QTest::newRow("4x4 on the third-last") << SheetShape::Grid(4) << 10 << 7 << 7 << 3 << -1 << 9;
        QTest::newRow("8x8 of exactly 64") << SheetShape::Grid(8) << 64 << 0 << 0 << 64 << -1 << 63;
        QTest::newRow("8x8 of 65") << SheetShape::Grid(8) << 65 << 0 << 0 << 64 << 64 << 64;
        QTest::newRow("two-up stays on the second") << SheetShape::TwoUp() << 5 << 1 << 1 << 2 << -1 << 2;
        QTest::newRow("two-up on the last") << SheetShape::TwoUp() << 5 << 4 << 4 << 1 << -1 << 4;
    }
    void walk()
    {
        QFETCH(SheetShape, shape);
        QFETCH(int, fileCount);
        QFETCH(int, selected);
        QFETCH(int, start);
        QFETCH(int, photoCount);
        QFETCH(int, probe);
        QFETCH(int, selectionAfter);
        const SheetWalk walk = PlanSheetWalk(shape, fileCount, selected);
        QCOMPARE(walk.start, start);
        QCOMPARE(walk.photoCount, photoCount);
        QCOMPARE(walk.probe, probe);
        QCOMPARE(walk.selectionAfter, selectionAfter);
        QCOMPARE(walk.DecodeCount(), photoCount + (probe >= 0 ? 1 : 0));
    }
};

QTEST_GUILESS_MAIN(TestSheetGeometry)
#include "tst_sheet_geometry.moc"
