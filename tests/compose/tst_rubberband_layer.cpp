/*
 * Drives the selection band with synthetic mouse events and checks what becomes of the band, its
 * child layer and linked layers, then paints it into an image and reads single pixels. A press
 * goes through the composition to the band, which picks a drag state and calls the callback
 * installed by Attach; that records a Step and passes the movement on to DragLinkedLayers. Row
 * flags have to be set before the band is attached, and the mapping before the first event. Steps
 * pile up in the fixture until a test clears them.
 */
#include "band_printing.h"

#include "compose/selection_band.h"

#include <QPainter>
#include <QTest>

namespace {

// The arguments of one drag callback, kept by value because the callback receives the rectangles
// by reference. The members stand in the callback's order, with dy before dx; the brace
// initialisation in Attach depends on it, and swapping the two floats would still compile.
struct Step {
    FloatRect oldLocation;
    FloatRect newLocation;
    DragState state;
    float dy;
    float dx;
};

// A page of `count` layers, each 200 x 100 canvas pixels, the band on the last.
struct BandFixture {
    Page page;
    // Copied into an event when the event is made, so a change here affects later events only. At
    // zoom 1 without an offset, view and canvas coordinates are the same.
    ViewMapping mapping = ViewMapping::Zoom(1.0, QPointF(0, 0));
    std::vector<Step> steps;

    // The layers share one location, 200 x 100 from (100, 100), so a test that must tell them
    // apart moves them first. The constructor attaches no band; that is left to Attach.
    explicit BandFixture(int count = 1, FloatRect location = {100, 100, 300, 200})
    {
        page.composition.SetCanvas(QImage(800, 600, QImage::Format_ARGB32));
        for (int i = 0; i < count; ++i) {
            auto layer = std::make_unique<TBitmapLayer>();
            layer->SetBitmap(QImage(20, 10, QImage::Format_ARGB32));
            layer->SetLocation(location);
            AttachLayer(page, std::move(layer), true, false);
        }
    }

    // Sets the row's flags first and attaches second, since the band takes its locks from the
    // selected row. The layer must already belong to the page, because its row is used without a
    // null check. The callback captures this fixture, so the fixture has to stay where it is while
    // the band can still call back.
    TRubberbandLayer* Attach(
        PositionedLayer* layer, bool resizelock = true, bool draglock = false, bool freeresize = false)
    {
        page.selectedLayer = layer;
        page.selectedRow = RowOfLayer(page, layer);
        page.selectedRow->resizelock = resizelock;
        page.selectedRow->draglock = draglock;
        page.selectedRow->freeresize = freeresize;
        return AttachBand(page, layer,
            [this](TRubberbandLayer&, const FloatRect& o, FloatRect& n, DragState s, Qt::KeyboardModifiers, float dy,
                float dx) {
                steps.push_back({o, n, s, dy, dx});
                // DragLinkedLayers takes dx before dy, the reverse of the callback's own order.
                DragLinkedLayers(page, s, dx, dy);
            });
    }
    TRubberbandLayer* Band() const { return PageBand(page); }
    // The index is a position in the whole stack, in which the band also counts: with two layers
    // and a band attached, index 2 is the band.
    PositionedLayer* Layer(int i) const { return page.composition.At(i); }

    // The left button is set both as the button that changed and as held down, also for moves and
    // releases. A test that wants a true hover has to clear buttons itself.
    LayerMouseEvent Event(int x, int y) const
    {
        LayerMouseEvent e;
        e.button = Qt::LeftButton;
        e.buttons = Qt::LeftButton;
        e.x = x;
        e.y = y;
        e.mapping = mapping;
        return e;
    }
    // Gives back the layer that took the press, or null when none did.
    PositionedLayer* Press(int x, int y) { return page.composition.MouseDown(Event(x, y)); }
    void Move(int x, int y) { page.composition.MouseMove(Event(x, y)); }
    void Release(int x, int y) { page.composition.MouseUp(Event(x, y)); }
};

QRgb Pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

} // namespace

// QtTest calls a slot once per row of the slot with the same name and the ending _data. The
// fixture is built inside the slot, so rows share no state.
class TestRubberbandLayer : public QObject {
    Q_OBJECT
private slots:
    void newBandDefaults();
    void attachBandTakesTheRowFlags();
    void bothLocksLetPressesThrough();
    void pressesNearTheTopLeftCorner_data();
    void pressesNearTheTopLeftCorner();
    void shrinkingStopsAtTheMinimum_data();
    void shrinkingStopsAtTheMinimum();
    void keepAspect_data();
    void keepAspect();
    void pressWithoutMovementRaisesOneStep();
    void stepsAddUpToTheDisplacement();
    void zoomedMoveUsesCanvasPixels();
    void releaseEndsTheDrag();
    void freedChildIsDropped();
    void linkedDrags_data();
    void linkedDrags();
    void readout_data();
    void readout();
    void paintsOutlineAndHandlesOpaque();
    void handlesKeepTheirViewSizeOnHiDpi();
    void resizeLockedPaintsNoHandles();
    void hoverSetsTheCursor_data();
    void hoverSetsTheCursor();
};

void TestRubberbandLayer::newBandDefaults()
{
    TRubberbandLayer band;
    QVERIFY(band.Visible());
    QVERIFY(band.ReceivesMouse());
    QCOMPARE(band.ChildLayer(), nullptr);
    QCOMPARE(band.HandleFrame(), Color32(0x00000000));
    QCOMPARE(band.HandleFill(), Color32(0x00FFFFFF));
    QCOMPARE(band.HandleSize(), 3);
    // The minimum of 10 x 10 is the figure that the shrinking tests below compute their edges
    // from.
    QCOMPARE(band.Limits().minWidth, 10.0f);
    QCOMPARE(band.Limits().minHeight, 10.0f);
    QCOMPARE(band.Limits().maxWidth, 0.0f);
    QCOMPARE(band.Limits().maxHeight, 0.0f);
    QVERIFY(!band.ResizeLocked() && !band.DragLocked() && !band.KeepAspect());
    QVERIFY(!band.Dragging());
    QCOMPARE(band.CurrentDragState(), DragState::NoDrag);
}

void TestRubberbandLayer::attachBandTakesTheRowFlags()
{
    BandFixture f(3);
    // Two of the flags reach the band inverted: resizelock false makes it resize locked,
    // freeresize false makes it keep the aspect. draglock is passed on as it is.
    TRubberbandLayer* band = f.Attach(f.Layer(1), false, true, false);
    QCOMPARE(f.page.composition.Count(), 4);
    // The band goes on top of the three layers, at index 3, although its child is the middle one.
    QCOMPARE(band->Index(), 3);
    QCOMPARE(band->ChildLayer(), f.Layer(1));
    QCOMPARE(band->Location(), f.Layer(1)->Location());
    QVERIFY(band->Scaled());
    QVERIFY(band->ResizeLocked()); // resizelock off: no handles
    QVERIFY(band->DragLocked());
    QVERIFY(band->KeepAspect());

    // The same band moves on to the next layer.
    f.Layer(2)->SetLocation({5, 6, 7, 8});
    // Attaching again gives back the same band, so the count stays at 4 and the band takes over
    // the new layer's location and flags.
    QCOMPARE(f.Attach(f.Layer(2), true, false, true), band);
    QCOMPARE(f.page.composition.Count(), 4);
    QCOMPARE(band->Location(), (FloatRect {5, 6, 7, 8}));
    QVERIFY(!band->ResizeLocked() && !band->DragLocked() && !band->KeepAspect());
}

void TestRubberbandLayer::bothLocksLetPressesThrough()
{
    BandFixture f;
    PositionedLayer* photo = f.Layer(0);
    // Here false for resizelock takes the handles away and true for draglock stops moves. With
    // nothing left to drag, the press goes to the photo below the band.
    f.Attach(photo, false, true);
    QCOMPARE(f.Press(200, 150), photo);
    f.Release(200, 150);
    QCOMPARE(f.Press(97, 97), nullptr); // no handle outside the layer either
    f.Release(97, 97);
    QVERIFY(f.steps.empty());
    QCOMPARE(photo->Location(), (FloatRect {100, 100, 300, 200}));
}

void TestRubberbandLayer::pressesNearTheTopLeftCorner_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<DragState>("state");
    // Inside the layer a press this close to the corner moves it and does not resize it.
    QTest::newRow("just inside") << 101 << DragState::MoveDrag;
    QTest::newRow("1 outside") << 99 << DragState::SizeTopLeft;
    // The corner can be grabbed up to 4 pixels outside, one more than the handle size of 3; at 5
    // the press misses.
    QTest::newRow("4 outside") << 96 << DragState::SizeTopLeft;
    QTest::newRow("5 outside") << 95 << DragState::NoDrag;
}

void TestRubberbandLayer::pressesNearTheTopLeftCorner()
{
    QFETCH(int, at);
    QFETCH(DragState, state);
    BandFixture f;
    TRubberbandLayer* band = f.Attach(f.Layer(0), true, false);
    PositionedLayer* taker = f.Press(at, at);
    // The cast gives both sides of the comparison the type PositionedLayer*, which is what Press
    // returns.
    QCOMPARE(taker, state == DragState::NoDrag ? nullptr : static_cast<PositionedLayer*>(band));
    QCOMPARE(band->CurrentDragState(), state);
    QCOMPARE(band->Dragging(), state != DragState::NoDrag);
}

void TestRubberbandLayer::shrinkingStopsAtTheMinimum_data()
{
    QTest::addColumn<QPoint>("handle");
    QTest::addColumn<QPoint>("dragTo");
    QTest::addColumn<FloatRect>("expected");
    // The pointer goes past the fixed right edge at 300, but the left edge stops at 300 - 10 = 290
    // and the rectangle does not flip over.
    QTest::newRow("left") << QPoint(97, 149) << QPoint(500, 149) << FloatRect {290, 100, 300, 200};
    QTest::newRow("right") << QPoint(302, 149) << QPoint(0, 149) << FloatRect {100, 100, 110, 200};
    QTest::newRow("top") << QPoint(199, 97) << QPoint(199, 500) << FloatRect {100, 190, 300, 200};
    QTest::newRow("bottom") << QPoint(199, 202) << QPoint(199, 0) << FloatRect {100, 100, 300, 110};
    // A corner is limited on both axes at once: left 300 - 10 = 290 and bottom 100 + 10 = 110.
    QTest::newRow("bottom-left") << QPoint(97, 202) << QPoint(500, 0) << FloatRect {290, 100, 300, 110};
}

void TestRubberbandLayer::shrinkingStopsAtTheMinimum()
{
    QFETCH(QPoint, handle);
    QFETCH(QPoint, dragTo);
    BandFixture f;
    // freeresize is on, so that keeping the aspect cannot change the other side of the rectangle.
    f.Attach(f.Layer(0), true, false, true);
    f.Press(handle.x(), handle.y());
    // The stop halfway makes two steps out of the drag. For the left handle it is at x 298,
    // already past the minimum, so the second step starts from an edge held at 290.
    f.Move((handle.x() + dragTo.x()) / 2, (handle.y() + dragTo.y()) / 2);
    f.Move(dragTo.x(), dragTo.y());
    f.Release(dragTo.x(), dragTo.y());
    QTEST(f.Layer(0)->Location(), "expected");
    // The band must end on the same rectangle as its child, also when the limit was applied.
    QTEST(f.Band()->Location(), "expected");
}

void TestRubberbandLayer::keepAspect_data()
{
    QTest::addColumn<QPoint>("handle");
    QTest::addColumn<float>("bottom");
    // The layer starts 200 wide and 100 high. At 250 wide a 2:1 shape is 125 high, and 100 + 125 =
    // 225.
    QTest::newRow("corner") << QPoint(301, 201) << 225.0f;
    QTest::newRow("side") << QPoint(301, 149) << 200.0f;
}

void TestRubberbandLayer::keepAspect()
{
    // A 200 x 100 layer at zoom 1: the press just outside the handle snaps the
    // right edge to x 301, the move takes it 49 further, 50 in all.
    BandFixture f;
    f.Attach(f.Layer(0), true, false, false);
    QFETCH(QPoint, handle);
    f.Press(handle.x(), handle.y());
    f.Move(handle.x() + 49, handle.y() + 37); // the vertical motion is ignored
    f.Release(handle.x() + 49, handle.y() + 37);
    const FloatRect r = f.Layer(0)->Location();
    // Right edge 350: 250 wide. The corner keeps 2:1, the side keeps the height.
    QCOMPARE(r.right, 350.0f);
    // The edges opposite the handle are the fixed ones, so left and top keep their values.
    QCOMPARE(r.left, 100.0f);
    QCOMPARE(r.top, 100.0f);
    QTEST(r.bottom, "bottom");
}

void TestRubberbandLayer::pressWithoutMovementRaisesOneStep()
{
    BandFixture f;
    f.Attach(f.Layer(0), true, false, true);
    // On the top-left handle, 3 pixels left of and 2 above the corner.
    f.Press(97, 98);
    // The press alone already raises a step, because the grabbed edges jump to the pointer at
    // once.
    QCOMPARE(f.steps.size(), size_t(1));
    QCOMPARE(f.steps[0].state, DragState::SizeTopLeft);
    // The left edge jumps from 100 to 97, which is reported as -3; the top edge from 100 to 98 as
    // -2.
    QCOMPARE(f.steps[0].dx, -3.0f);
    QCOMPARE(f.steps[0].dy, -2.0f);
    QCOMPARE(f.steps[0].newLocation, (FloatRect {97, 98, 300, 200}));
    QCOMPARE(f.steps[0].oldLocation, (FloatRect {100, 100, 300, 200}));
    f.Release(97, 98);

    // The right handle moves neither the left nor the top edge.
    f.steps.clear();
    // The layer is now 97, 98, 300, 200, so y 149 is the middle of its right side.
    f.Press(303, 149);
    QCOMPARE(f.steps.size(), size_t(1));
    // dx and dy tell how far the left and top edges moved, not the pointer. The right edge jumps
    // by 3 and both stay 0.
    QCOMPARE(f.steps[0].dx, 0.0f);
    QCOMPARE(f.steps[0].dy, 0.0f);
    QCOMPARE(f.steps[0].newLocation.right, 303.0f);
    f.Release(303, 149);

    // A move press changes nothing.
    f.steps.clear();
    // Taken afresh because the two resizes above have left the layer at 97, 98, 303, 200.
    const FloatRect before = f.Layer(0)->Location();
    f.Press(200, 150);
    QCOMPARE(f.steps.size(), size_t(1));
    QCOMPARE(f.steps[0].dx, 0.0f);
    QCOMPARE(f.steps[0].dy, 0.0f);
    QCOMPARE(f.Layer(0)->Location(), before);
}

void TestRubberbandLayer::stepsAddUpToTheDisplacement()
{
    BandFixture f;
    f.Attach(f.Layer(0), true, false, true);
    // The first point equals the press, so the path also holds a move without any displacement,
    // and that raises a step too.
    const QPoint path[] = {{150, 150}, {163, 141}, {170, 170}, {120, 199}, {90, 60}, {95, 61}};
    f.Press(path[0].x(), path[0].y());
    for (const QPoint& p : path)
        f.Move(p.x(), p.y());
    f.Release(95, 61);
    float dx = 0;
    float dy = 0;
    for (const Step& s : f.steps) {
        dx += s.dx;
        dy += s.dy;
    }
    // One step for the press and one for each of the six moves make 7; the release adds none.
    QCOMPARE(f.steps.size(), std::size(path) + 1);
    QCOMPARE(dx, f.Layer(0)->Location().left - 100);
    QCOMPARE(dy, f.Layer(0)->Location().top - 100);
    // The pointer ends 95 - 150 = -55 and 61 - 150 = -89 from the press. 100 - 55 = 45 and 100 -
    // 89 = 11, with the size unchanged.
    QCOMPARE(f.Layer(0)->Location(), (FloatRect {45, 11, 245, 111}));

    // Resizing from the top-left: the sums follow the moving edges too.
    f.steps.clear();
    const FloatRect start = f.Layer(0)->Location();
    // The layer's corner is at (45, 11) now, so this hits the handle 3 pixels outside. The steps
    // are -3, -12 and 30 across, in all 15, which takes the left edge from 45 to 60; down they are
    // -3, 12 and -5, in all 4.
    f.Press(42, 8);
    f.Move(30, 20);
    f.Move(60, 15);
    f.Release(60, 15);
    dx = 0;
    dy = 0;
    for (const Step& s : f.steps) {
        dx += s.dx;
        dy += s.dy;
    }
    QCOMPARE(dx, f.Layer(0)->Location().left - start.left);
    QCOMPARE(dy, f.Layer(0)->Location().top - start.top);
}

void TestRubberbandLayer::zoomedMoveUsesCanvasPixels()
{
    BandFixture f;
    // Has to come before the press, since events copy the mapping. Canvas x 100 maps to 100 * 0.5
    // + 10 = 60 and y 100 to 100 * 0.5 + 20 = 70.
    f.mapping = ViewMapping::Zoom(0.5, QPointF(10, 20));
    f.Attach(f.Layer(0), true, false, true);
    // The layer lies at view 60..160 x 70..120.
    f.Press(100, 90);
    // 10 view pixels right and 5 up are 20 and -10 canvas pixels at half size; the offset drops
    // out of a difference.
    f.Move(110, 85);
    f.Release(110, 85);
    QCOMPARE(f.Layer(0)->Location(), (FloatRect {120, 90, 320, 190}));
    QCOMPARE(f.steps.back().dx, 20.0f);
    QCOMPARE(f.steps.back().dy, -10.0f);
}

void TestRubberbandLayer::releaseEndsTheDrag()
{
    BandFixture f;
    TRubberbandLayer* band = f.Attach(f.Layer(0), true, false, true);
    f.Press(200, 150);
    QVERIFY(band->Dragging());
    // A second press during the drag is ignored.
    band->MouseDown(f.Event(120, 120));
    // Still the one step of the first press; taking the second would have added another.
    QCOMPARE(f.steps.size(), size_t(1));
    f.Release(200, 150);
    QVERIFY(!band->Dragging());
    // The event still reports the left button as held, so what keeps the layer still is the ended
    // drag and not the button state.
    f.Move(250, 170); // hover only
    QCOMPARE(f.steps.size(), size_t(1));
    QCOMPARE(f.Layer(0)->Location(), (FloatRect {100, 100, 300, 200}));
}

void TestRubberbandLayer::freedChildIsDropped()
{
    BandFixture f(2);
    TRubberbandLayer* band = f.Attach(f.Layer(1));
    // Index 1 is the band's child; the band itself sits at 2 and moves down to 1. The band must
    // let go of its pointer here, or the next SetLocation would write through it.
    f.page.composition.Delete(f.Layer(1));
    QCOMPARE(band->ChildLayer(), nullptr);
    band->SetLocation({1, 2, 3, 4}); // must not touch the freed layer
    QCOMPARE(f.Layer(0)->Location(), (FloatRect {100, 100, 300, 200}));
}

void TestRubberbandLayer::linkedDrags_data()
{
    // Three layers at different places; rows 0 and 2 linked or not.
    QTest::addColumn<bool>("selectedLinked");
    QTest::addColumn<bool>("otherLinked");
    QTest::addColumn<bool>("resize");
    QTest::addColumn<bool>("otherMoves");
    // Both ends have to be linked: the dragged layer's row and the row of the layer that is to
    // follow.
    QTest::newRow("both linked, move") << true << true << false << true;
    QTest::newRow("selected unlinked") << false << true << false << false;
    QTest::newRow("other unlinked") << true << false << false << false;
    // A resize stays with the selected layer even when both rows are linked.
    QTest::newRow("both linked, resize") << true << true << true << false;
}

void TestRubberbandLayer::linkedDrags()
{
    QFETCH(bool, selectedLinked);
    QFETCH(bool, otherLinked);
    QFETCH(bool, resize);
    BandFixture f(3);
    f.Layer(0)->SetLocation({400, 300, 450, 350});
    f.Layer(1)->SetLocation({0, 0, 20, 20});
    f.page.rows[0]->linked = otherLinked;
    // The middle row is unlinked in all cases and serves as the check that an unlinked layer stays
    // put.
    f.page.rows[1]->linked = false;
    f.page.rows[2]->linked = selectedLinked;
    f.Attach(f.Layer(2), true, false, true);
    // (302, 202) lies on the bottom-right handle, (200, 150) in the middle of the layer.
    const QPoint from = resize ? QPoint(302, 202) : QPoint(200, 150);
    f.Press(from.x(), from.y());
    f.Move(from.x() + 7, from.y() + 3);
    f.Move(from.x() + 25, from.y() - 11);
    f.Release(from.x() + 25, from.y() - 11);

    // The steps are 7, 3 and then 18, -14, together 25, -11, so 400, 300 becomes 425, 289. The
    // case is recognised by its data tag; renaming that row without changing this text would make
    // the test expect no movement.
    const FloatRect expectedOther = QTest::currentDataTag() == QByteArray("both linked, move")
        ? FloatRect {425, 289, 475, 339}
        : FloatRect {400, 300, 450, 350};
    QCOMPARE(f.Layer(0)->Location(), expectedOther);
    QCOMPARE(f.Layer(1)->Location(), (FloatRect {0, 0, 20, 20}));
    QCOMPARE(f.Layer(2)->Location(), f.Band()->Location());
    // 100 + 25 = 125 and 100 - 11 = 89; after a resize the rectangle is compared with the band's
    // only.
    if (!resize)
        QCOMPARE(f.Layer(2)->Location(), (FloatRect {125, 89, 325, 189}));
}

void TestRubberbandLayer::readout_data()
{
    QTest::addColumn<DragState>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("position");
    // Proposed 12.5, 13.5 - 100.5, -7.5; the band before the step at view
    // 10.5..40.5 x 20..31 (mid 25.5 -> 26, 25.5 -> 26).
    QTest::newRow("move") << DragState::MoveDrag << "12,14" << QPoint(10, 20);
    // Halves round to the even neighbour, in the text and in the position alike: 12.5 gives 12,
    // 13.5 gives 14, 10.5 gives 10.
    QTest::newRow("top-left") << DragState::SizeTopLeft << "12,14" << QPoint(10, 20);
    QTest::newRow("left") << DragState::SizeLeft << "12" << QPoint(10, 26);
    QTest::newRow("top") << DragState::SizeTop << "14" << QPoint(26, 20);
    // One edge gives one number, shown at the middle of that side: x 40.5 gives 40, y 25.5 gives
    // 26.
    QTest::newRow("right") << DragState::SizeRight << "100" << QPoint(40, 26);
    QTest::newRow("bottom") << DragState::SizeBottom << "-8" << QPoint(26, 31);
    // This corner names the vertical value first, unlike the other three, which start with the
    // horizontal one.
    QTest::newRow("top-right: top first") << DragState::SizeTopRight << "14,100" << QPoint(40, 20);
    QTest::newRow("bottom-left") << DragState::SizeBottomLeft << "12,-8" << QPoint(10, 31);
    QTest::newRow("bottom-right") << DragState::SizeBottomRight << "100,-8" << QPoint(40, 31);
}

void TestRubberbandLayer::readout()
{
    QFETCH(DragState, state);
    const BandReadout r
        = ReadoutFor(state, FloatRect {12.5f, 13.5f, 100.5f, -7.5f}, QRectF(QPointF(10.5, 20), QPointF(40.5, 31)));
    QTEST(r.text, "text");
    QTEST(r.position, "position");
}

void TestRubberbandLayer::paintsOutlineAndHandlesOpaque()
{
    BandFixture f;
    TRubberbandLayer* band = f.Attach(f.Layer(0), true, false);
    band->SetLocation({10, 10, 50, 40}); // view 10..50 x 10..40 at zoom 1
    QImage buffer(60, 50, QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent makes a pixel that was not painted read as 0, which the checks for
    // untouched places need.
    buffer.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&buffer);
        band->Paint(painter, {f.mapping, QRect(0, 0, 800, 600)});
    }
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    // The outline, clockwise from (10, 10), white white black black: the top
    // row has 40 pixels, the right column continues at row 11 with position
    // 40, the bottom row at (48, 39) with 69, the left column at (10, 38)
    // with 108. Read between the handles.
    QCOMPARE(Pixel(buffer, 13, 10), black);
    // The pattern repeats after 4 pixels, and x 14 is position 4, so it starts again with white.
    // Smaller x values up to 12 are covered by the corner handle.
    QCOMPARE(Pixel(buffer, 14, 10), white);
    QCOMPARE(Pixel(buffer, 15, 10), white);
    QCOMPARE(Pixel(buffer, 16, 10), black);
    QCOMPARE(Pixel(buffer, 17, 10), black);
    // Row 11 is position 40, so row 13 is 42, with remainder 2 after division by 4: black. Row 15
    // is 44, remainder 0: white.
    QCOMPARE(Pixel(buffer, 49, 13), black);
    QCOMPARE(Pixel(buffer, 49, 15), white);
    QCOMPARE(Pixel(buffer, 49, 16), white);
    QCOMPARE(Pixel(buffer, 49, 17), black);
    // The bottom row runs leftwards: x 44 is 4 past x 48, position 73, remainder 1, white. x 46 is
    // position 71, remainder 3, black.
    QCOMPARE(Pixel(buffer, 44, 39), white);
    QCOMPARE(Pixel(buffer, 46, 39), black);
    // The left column runs upwards: row 35 is 3 past row 38, position 111, remainder 3, black; row
    // 34 is 112 and white again.
    QCOMPARE(Pixel(buffer, 10, 35), black);
    QCOMPARE(Pixel(buffer, 10, 34), white);
    // Inside and just outside the outline nothing is written.
    QCOMPARE(Pixel(buffer, 20, 20), QRgb(0));
    // The right and bottom edges are exclusive, so the last outline row is 39 and row 40 stays
    // empty between the handles.
    QCOMPARE(Pixel(buffer, 20, 40), QRgb(0));
    // Corner handle at (50, 40): x 47..52, y 37..42, black edge, white fill,
    // opaque although the handle colours carry alpha 0.
    QCOMPARE(Pixel(buffer, 47, 37), black);
    QCOMPARE(Pixel(buffer, 52, 42), black);
    QCOMPARE(Pixel(buffer, 48, 38), white);
    QCOMPARE(Pixel(buffer, 51, 41), white);
    QCOMPARE(Pixel(buffer, 53, 43), QRgb(0));
    // Side handle at (30, 10) over the top edge.
    QCOMPARE(Pixel(buffer, 29, 9), white);
    QCOMPARE(Pixel(buffer, 27, 7), black);
    // The bounds must take in the handles too, or a repaint limited to them would leave parts
    // behind: 10 - 3 = 7 and, with inclusive corners, 50 + 3 - 1 = 52 and 40 + 3 - 1 = 42.
    QVERIFY(band->PaintBounds({f.mapping, {}}).contains(QRect(QPoint(7, 7), QPoint(52, 42))));
}

// In a buffer of two device pixels per view pixel the canvas maps at twice
// the zoom, and the handles are twice as many device pixels: the same size
// on the screen as at 1.
void TestRubberbandLayer::handlesKeepTheirViewSizeOnHiDpi()
{
    BandFixture f;
    TRubberbandLayer* band = f.Attach(f.Layer(0), true, false);
    band->SetLocation({10, 10, 50, 40}); // device 20..100 x 20..80 at zoom 2
    const ViewMapping device = ViewMapping::Zoom(2.0, {0, 0});
    QImage buffer(120, 100, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter painter(&buffer);
        // The last value is the number of device pixels per view pixel; it scales the handles,
        // while the mapping places the rectangle.
        band->Paint(painter, {device, QRect(0, 0, 1600, 1200), 2.0});
    }
    // Corner handle at (100, 80), half size 3 view pixels = 6 device pixels:
    // x 94..105, y 74..85, black edge, white fill.
    QCOMPARE(Pixel(buffer, 94, 74), qRgb(0, 0, 0));
    QCOMPARE(Pixel(buffer, 105, 85), qRgb(0, 0, 0));
    // The black edge stays one device pixel wide: 94 is black and 95 is already white.
    QCOMPARE(Pixel(buffer, 95, 75), qRgb(255, 255, 255));
    QCOMPARE(Pixel(buffer, 104, 84), qRgb(255, 255, 255));
    QCOMPARE(Pixel(buffer, 106, 86), QRgb(0));
    // 20 - 6 = 14 on the near sides, 100 + 6 - 1 = 105 and 80 + 6 - 1 = 85 on the far ones.
    QVERIFY(band->PaintBounds({device, {}, 2.0}).contains(QRect(QPoint(14, 14), QPoint(105, 85))));
}

void TestRubberbandLayer::resizeLockedPaintsNoHandles()
{
    BandFixture f;
    // The first flag, resizelock off, is what removes the handles; moving stays allowed.
    TRubberbandLayer* band = f.Attach(f.Layer(0), false, false);
    band->SetLocation({10, 10, 30, 20});
    QImage buffer(40, 30, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter painter(&buffer);
        band->Paint(painter, {f.mapping, QRect(0, 0, 800, 600)});
    }
    QCOMPARE(Pixel(buffer, 10, 10), qRgb(255, 255, 255)); // outline starts white
    QCOMPARE(Pixel(buffer, 12, 10), qRgb(0, 0, 0));
    // A handle on the corner (10, 10) would cover 7 to 12 on both axes and so paint this pixel.
    QCOMPARE(Pixel(buffer, 8, 8), QRgb(0)); // no corner handle
    QCOMPARE(Pixel(buffer, 31, 21), QRgb(0));
}

void TestRubberbandLayer::hoverSetsTheCursor_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("cursor");
    // Opposite corners share a cursor because they are dragged along the same diagonal.
    QTest::newRow("top-left") << QPoint(97, 97) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << QPoint(302, 202) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(302, 97) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << QPoint(97, 202) << int(Qt::SizeBDiagCursor);
    QTest::newRow("left") << QPoint(97, 149) << int(Qt::SizeHorCursor);
    QTest::newRow("bottom") << QPoint(199, 202) << int(Qt::SizeVerCursor);
    // The arrow is shown inside even though the layer can be moved there.
    QTest::newRow("inside") << QPoint(150, 150) << int(Qt::ArrowCursor);
}

void TestRubberbandLayer::hoverSetsTheCursor()
{
    QFETCH(QPoint, at);
    BandFixture f;
    TRubberbandLayer* band = f.Attach(f.Layer(0), true, false);
    // -1 is no cursor shape, whereas the arrow has the value 0; starting from 0 would let the
    // inside row pass without the callback ever being called.
    int shown = -1;
    band->onCursor = [&](Qt::CursorShape shape) { shown = shape; };
    LayerMouseEvent hover = f.Event(at.x(), at.y());
    // Event reports the left button as held, so it is cleared here to make a plain hover.
    hover.buttons = Qt::NoButton;
    f.page.composition.MouseMove(hover);
    QTEST(shown, "cursor");
}

// No application object is created, so the tests have to get by with images, events and values
// that do not need one.
QTEST_APPLESS_MAIN(TestRubberbandLayer)
#include "tst_rubberband_layer.moc"
