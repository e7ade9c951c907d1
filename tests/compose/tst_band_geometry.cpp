/*
 * Checks the arithmetic behind dragging a band with the mouse: rounding, which part of the band a
 * press hits, the rectangle a drag produces, and the way from a view point back to band
 * coordinates. The first three are driven by tables, whose columns the test slots fetch by name;
 * the last works through fixed points. Each case passes plain numbers to a free function and
 * compares what comes back, so no state is carried from one case to the next. The tables can hold
 * drag states and rectangles because the printing header registers both types with Qt.
 */
#include "band_printing.h"

#include "compose/band_geometry.h"

#include <QTest>

class TestBandGeometry : public QObject {
    Q_OBJECT
private slots:
    void roundHalfEven_data();
    void roundHalfEven();
    void hitState_data();
    void hitState();
    void dragRectangle_data();
    void dragRectangle();
    void viewPointToBand();
};

void TestBandGeometry::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    // 12.5 and -2.5 tell this rule from rounding halves away from zero, which would give 13 and
    // -3. These halves are exact in binary, so they are true ties.
    QTest::newRow("12.5 down to even") << 12.5 << 12;
    QTest::newRow("13.5 up to even") << 13.5 << 14;
    QTest::newRow("-2.5 to even") << -2.5 << -2;
    QTest::newRow("-3.5 to even") << -3.5 << -4;
    QTest::newRow("below half") << 0.49 << 0;
    QTest::newRow("above half negative") << -0.51 << -1;
    QTest::newRow("whole") << 2.0 << 2;
    QTest::newRow("29.1") << 29.1 << 29;
}

void TestBandGeometry::roundHalfEven()
{
    QFETCH(double, value);
    // QTEST takes the expected value from the named column of the current row, so it needs no
    // QFETCH.
    QTEST(RoundHalfEven(value), "rounded");
}

void TestBandGeometry::hitState_data()
{
    // A band at view pixels 100..300 x 100..200: the reduced rectangle ends at
    // 299 and 199, handles take presses within 4 pixels of their centres.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("resizeLocked");
    QTest::addColumn<bool>("dragLocked");
    QTest::addColumn<DragState>("state");
    // The inside is preferred to a handle: 101, 101 is within 4 pixels of the corner handle's
    // centre, yet it moves the band. Handles therefore act on their outer part only, unless
    // dragging is locked.
    QTest::newRow("just inside top-left moves") << 101 << 101 << false << false << DragState::MoveDrag;
    QTest::newRow("on the top-left corner moves") << 100 << 100 << false << false << DragState::MoveDrag;
    QTest::newRow("3 outside top-left resizes") << 97 << 97 << false << false << DragState::SizeTopLeft;
    QTest::newRow("4 outside top-left resizes") << 96 << 96 << false << false << DragState::SizeTopLeft;
    QTest::newRow("5 outside top-left misses") << 95 << 95 << false << false << DragState::NoDrag;
    QTest::newRow("outside bottom-right") << 302 << 202 << false << false << DragState::SizeBottomRight;
    // The inside ends before the reduced edge: 299, 199 already belongs to the handle, while 298,
    // 198 in the next row still moves.
    QTest::newRow("last pixel row is outside") << 299 << 199 << false << false << DragState::SizeBottomRight;
    QTest::newRow("inner part of bottom-right") << 298 << 198 << false << false << DragState::MoveDrag;
    QTest::newRow("outside top-right") << 301 << 98 << false << false << DragState::SizeTopRight;
    QTest::newRow("outside bottom-left") << 98 << 201 << false << false << DragState::SizeBottomLeft;
    QTest::newRow("right side handle") << 302 << 150 << false << false << DragState::SizeRight;
    QTest::newRow("bottom side handle") << 200 << 203 << false << false << DragState::SizeBottom;
    QTest::newRow("left side handle") << 97 << 149 << false << false << DragState::SizeLeft;
    QTest::newRow("top side handle") << 199 << 97 << false << false << DragState::SizeTop;
    QTest::newRow("beside the edge between handles") << 302 << 120 << false << false << DragState::NoDrag;
    QTest::newRow("middle") << 200 << 150 << false << false << DragState::MoveDrag;
    QTest::newRow("far away") << 10 << 10 << false << false << DragState::NoDrag;
    QTest::newRow("resize locked: handle misses") << 97 << 97 << true << false << DragState::NoDrag;
    QTest::newRow("resize locked: inside moves") << 101 << 101 << true << false << DragState::MoveDrag;
    // The same point as in the first row: with moving locked, the handle's inner part takes the
    // press.
    QTest::newRow("drag locked: inner handle resizes") << 101 << 101 << false << true << DragState::SizeTopLeft;
    QTest::newRow("drag locked: middle misses") << 200 << 150 << false << true << DragState::NoDrag;
    QTest::newRow("both locked: middle misses") << 200 << 150 << true << true << DragState::NoDrag;
    QTest::newRow("both locked: handle misses") << 302 << 202 << true << true << DragState::NoDrag;
}

void TestBandGeometry::hitState()
{
    QFETCH(int, x);
    QFETCH(int, y);
    BandHitOptions options;
    // QFETCH declares a local variable named after the column, so the flags reach options through
    // locals.
    QFETCH(bool, resizeLocked);
    QFETCH(bool, dragLocked);
    options.resizeLocked = resizeLocked;
    options.dragLocked = dragLocked;
    QTEST(HitState(ViewEdges {100, 100, 300, 200}, x, y, options), "state");
}

void TestBandGeometry::dragRectangle_data()
{
    // The band starts at 100, 100 - 300, 200: 200 x 100 canvas pixels.
    QTest::addColumn<DragState>("state");
    QTest::addColumn<float>("mx");
    QTest::addColumn<float>("my");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<float>("maxWidth");
    QTest::addColumn<FloatRect>("expected");
    // Lets a row leave out maxWidth, where 0 sets no limit. The values must be streamed in the
    // order of the columns, with maxWidth before the rectangle.
    const auto row = [](const char* name, DragState state, float mx, float my, bool keep, FloatRect r,
                         float maxWidth = 0) { QTest::newRow(name) << state << mx << my << keep << maxWidth << r; };
    row("move", DragState::MoveDrag, 150, 120, true, {150, 120, 350, 220});
    row("move to negative", DragState::MoveDrag, -30.5f, -7, false, {-30.5f, -7, 169.5f, 93});
    // The right edge stays at 300 and the width stops at 10, so the left edge goes no further than
    // 290.
    row("left stops at min width", DragState::SizeLeft, 295, 0, false, {290, 100, 300, 200});
    row("right stops at min width", DragState::SizeRight, 50, 0, false, {100, 100, 110, 200});
    row("top stops at min height", DragState::SizeTop, 0, 199, false, {100, 190, 300, 200});
    row("bottom stops at min height", DragState::SizeBottom, 0, 0, false, {100, 100, 300, 110});
    row("top-left stops at both", DragState::SizeTopLeft, 400, 400, false, {290, 190, 300, 200});
    // The width decides and my is ignored: 350 - 100 = 250 wide, 250 * 100 / 200 = 125 high, so
    // the bottom is at 225.
    row("corner keeps aspect", DragState::SizeBottomRight, 350, 170, true, {100, 100, 350, 225});
    row("side ignores aspect", DragState::SizeRight, 350, 170, true, {100, 100, 350, 200});
    row("corner free", DragState::SizeBottomRight, 350, 260, false, {100, 100, 350, 260});
    // The opposite corner stays put: 300 - 50 = 250 wide gives 125 high, and the top is 200 - 125
    // = 75.
    row("top-left keeps aspect", DragState::SizeTopLeft, 50, 0, true, {50, 75, 300, 200});
    row("top-right keeps aspect", DragState::SizeTopRight, 350, 0, true, {100, 75, 350, 200});
    row("bottom-left keeps aspect", DragState::SizeBottomLeft, 150, 0, true, {150, 100, 300, 175});
    // 25 * 100 / 200 = 12.5 -> 12; 27 * 0.5 = 13.5 -> 14.
    row("aspect tie rounds down to even", DragState::SizeBottomRight, 325, 0, true, {100, 100, 325, 212});
    row("aspect tie rounds up to even", DragState::SizeBottomRight, 327, 0, true, {100, 100, 327, 214});
    // The minimum height is not applied again after the aspect step.
    row("aspect below min height", DragState::SizeBottomRight, 0, 0, true, {100, 100, 110, 105});
    // The limit also cuts a band that starts wider than it: 200 becomes 150, right edge 250. In
    // the next row a limit of 5, below the minimum of 10, has no effect.
    row("max width acts", DragState::SizeRight, 400, 0, false, {100, 100, 250, 200}, 150);
    row("max width not above min", DragState::SizeRight, 400, 0, false, {100, 100, 400, 200}, 5);
    row("left edge max width", DragState::SizeLeft, 0, 0, false, {150, 100, 300, 200}, 150);
    row("no drag keeps start", DragState::NoDrag, 5, 5, true, {100, 100, 300, 200});
}

void TestBandGeometry::dragRectangle()
{
    QFETCH(DragState, state);
    QFETCH(float, mx);
    QFETCH(float, my);
    QFETCH(bool, keepAspect);
    QFETCH(float, maxWidth);
    // Only maxWidth is set; the minimum of 10 that the rows expect comes from the defaults of
    // BandLimits.
    BandLimits limits;
    limits.maxWidth = maxWidth;
    QTEST(DragRectangle(state, FloatRect {100, 100, 300, 200}, mx, my, limits, keepAspect), "expected");
}

void TestBandGeometry::viewPointToBand()
{
    // Location 100..300 x 100..200 at zoom 0.3 lies at view 30..90 x 30..60.
    const FloatRect location {100, 100, 300, 200};
    // (60 - 30) / 60 is half the width and (45 - 30) / 30 half the height: 100 + 100 = 200 and 100
    // + 50 = 150.
    const auto mid = ViewPointToBand(QPointF(60, 45), QRectF(QPointF(30, 30), QPointF(90, 60)), location);
    QVERIFY(mid);
    QCOMPARE(*mid, QPointF(200, 150));
    // Points outside are carried on, not clamped: -0.5 of the width gives 100 - 100 = 0, twice the
    // height 100 + 200 = 300.
    const auto outside = ViewPointToBand(QPointF(0, 90), QRectF(QPointF(30, 30), QPointF(90, 60)), location);
    QVERIFY(outside);
    QCOMPARE(*outside, QPointF(0, 300));
    // A view rectangle of zero width has no scale to divide by, so there is no result.
    QVERIFY(!ViewPointToBand(QPointF(1, 1), QRectF(QPointF(30, 30), QPointF(30, 60)), location));
}

QTEST_APPLESS_MAIN(TestBandGeometry)
#include "tst_band_geometry.moc"
