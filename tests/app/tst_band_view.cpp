// The selection band in the main window, driven with real mouse events on the
// view: moving and resizing layers, the locks, aspect keeping, linked drags,
// the read-out, and the per-layer controls that act through the band.

#include "form_fixture.h"

#include "compose/band_printing.h"
#include "compose/selection_band.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Opaque, so that a pixel read back from the view's buffer can be compared with it directly where
// only the canvas shows.
constexpr QRgb kCanvasGrey = 0xFF808080;

// One call of the band's OnDragStep as WatchSteps saw it; dy stands before dx, as in the
// callback's parameters.
struct Step {
    DragState state;
    float dy;
    float dx;
};

} // namespace

// Each test, and each row of a data-driven one, gets a window of its own from init. A test lays
// out a page with BuildPage, sets the locks, drags on the viewport in view pixels and then
// compares layer locations in canvas pixels.
class TestBandView : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir, so it would also be destroyed before the directory it starts in. The
    // accessors below dereference it and work only between init and cleanup.
    std::unique_ptr<FormFixture> m_fixture;
    std::vector<Step> m_steps;

    TForm1& Form() { return *m_fixture->form; }
    Page& CurrentPage() { return Form().CurrentPage(); }
    QWidget* Port() { return Form().ImgView->viewport(); }
    PositionedLayer* Layer(int i) { return CurrentPage().composition.At(i); }

    // A page at zoom `zoom` of a grey canvas with one layer per location.
    void BuildPage(const std::vector<FloatRect>& layers, int zoom = 100, bool movable = true, bool linked = false,
        QSize canvas = {560, 380})
    {
        // Small enough for the offscreen screen of 800 x 600.
        Form().ImgView->setFixedSize(600, 450);
        // Applies the new fixed size now instead of at the next pass of the event loop, so the
        // page is built in a view that has its final geometry.
        Form().layout()->activate();
        Form().ClearPage();
        QImage page(canvas, QImage::Format_ARGB32);
        page.fill(kCanvasGrey);
        Form().ImgView->SetCanvas(page);
        // The layer attached last ends up selected, so a test that wants another one has to call
        // Select.
        for (const FloatRect& location : layers) {
            auto layer = std::make_unique<TBitmapLayer>();
            QImage picture(20, 10, QImage::Format_ARGB32);
            picture.fill(0xFF2040A0);
            layer->SetBitmap(picture);
            layer->SetLocation(location);
            AttachLayer(CurrentPage(), std::move(layer), movable, linked);
        }
        Form().SelectLayer(CurrentPage().selectedLayer);
        Form().PSEdit1->SetValue(zoom);
    }

    // Selects layer i as a press on it would, then records every drag step
    // of the band.
    void Select(int i)
    {
        // The page's selection changes first, then the form takes it up. WatchSteps comes last
        // because it hooks the band as it is at that moment.
        PickLayer(CurrentPage(), Layer(i));
        Form().SelectLayer(Layer(i));
        WatchSteps();
    }

    // Puts a recorder in front of the band's present handler. Two calls with the same handler
    // still in place would nest the recorders and count each step twice, so the tests that compare
    // step counts get here once, through SetLocks.
    void WatchSteps()
    {
        m_steps.clear();
        TRubberbandLayer* band = PageBand(CurrentPage());
        // A copy, held by the new handler: the original must still run, or the drag would be
        // recorded without its normal effect on the layer.
        auto inner = band->OnDragStep;
        band->OnDragStep = [this, inner](TRubberbandLayer& b, const FloatRect& o, FloatRect& n, DragState s,
                               Qt::KeyboardModifiers shift, float dy, float dx) {
            m_steps.push_back({s, dy, dx});
            inner(b, o, n, s, shift, dy, dx);
        };
    }

    // Canvas pixels to view pixels.
    QPoint At(double x, double y)
    {
        // Rounds down to the view pixel that contains the point. At zoom 100 canvas distances
        // carry over unchanged; at 50 a point can lose a fraction.
        const QPointF p = Form().ImgView->Mapping().ToTarget(QPointF(x, y));
        return QPoint(qFloor(p.x()), qFloor(p.y()));
    }

    // A drag on the view from `from` through `path`, all in view pixels.
    void Drag(QPoint from, std::initializer_list<QPoint> path)
    {
        // The release goes to the last point of the path, or to `from` when the path is empty, so
        // it adds no movement of its own.
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        QPoint last = from;
        for (const QPoint& p : path) {
            QTest::mouseMove(Port(), p);
            last = p;
        }
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, last);
    }

    // A move without a button held, straight to the viewport (QTest's
    // button-less move lands elsewhere on the offscreen platform).
    void Hover(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), Port()->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(Port(), &move);
    }

    // The allowed-resize, drag-lock and free-resize boxes, as the user sets them.
    void SetLocks(bool resizeAllowed, bool dragLock, bool freeResize)
    {
        // freeResize is the reverse of aspect keeping: with false, a corner drag keeps the
        // proportions. The boxes are set before WatchSteps, so the recorder wraps the handler left
        // in place by them.
        Form().CheckBox3->setChecked(resizeAllowed);
        Form().CheckBox2->setChecked(dragLock);
        Form().CheckBox1->setChecked(freeResize);
        WatchSteps();
    }

private slots:
    // Shown and exposed, because the tests send real mouse events and read painted pixels. The
    // directory is empty, so the file list is complete with no entries.
    void init() { m_fixture = std::make_unique<FormFixture>(m_dir.path(), true); }
    void cleanup() { m_fixture.reset(); }

    void bandFramesTheSelectedLayer()
    {
        BuildPage({{100, 100, 300, 200}, {250, 150, 350, 180}});
        TRubberbandLayer* band = PageBand(CurrentPage());
        QVERIFY(band);
        // The band is itself an entry of the composition, here after layers 0 and 1. Layer(0) and
        // Layer(1) therefore still name the page's own layers.
        QCOMPARE(band->Index(), 2);
        QCOMPARE(band->ChildLayer(), Layer(1));
        QVERIFY(band->ResizeLocked()); // a fresh row does not allow resizing
        QVERIFY(band->KeepAspect());
        QVERIFY(!band->DragLocked());
        QVERIFY(!Form().CheckBox3->isChecked());
    }

    // With resizing and dragging both locked, the band must not catch the press. The point 275,
    // 165 lies in both layers, so the layer under the band gets it.
    void bothLocksLetPressesThrough()
    {
        BuildPage({{100, 100, 300, 200}, {250, 150, 350, 180}});
        Select(0);
        SetLocks(false, true, false);
        // Inside the band over the second layer: the press selects that layer.
        Drag(At(275, 165), {At(290, 190)});
        QVERIFY(m_steps.empty());
        QCOMPARE(CurrentPage().selectedLayer, Layer(1));
        QCOMPARE(PageBand(CurrentPage())->ChildLayer(), Layer(1));
        QCOMPARE(Layer(0)->Location(), (FloatRect {100, 100, 300, 200}));
        // The second layer is movable: its band moves it at once.
        QCOMPARE(Layer(1)->Location(), (FloatRect {250, 150, 350, 180}));
        // The same kind of drag now meets an unlocked band: the offset 10, -5 takes left from 250
        // to 260 and top from 150 to 145.
        Drag(At(300, 165), {At(310, 160)});
        QCOMPARE(Layer(1)->Location(), (FloatRect {260, 145, 360, 175}));
    }

    // Pins the reach of a corner handle: 1 to 4 pixels outside the layer resize, the corner itself
    // still moves, 5 pixels out hits nothing.
    void pressesNearACorner_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<FloatRect>("expected");
        // Canvas = view pixels at zoom 100; the pointer then moves by 10, 10.
        QTest::newRow("just inside moves") << QPoint(101, 101) << FloatRect {110, 110, 310, 210};
        QTest::newRow("on the corner moves") << QPoint(100, 100) << FloatRect {110, 110, 310, 210};
        // A resize puts the corner at the pointer, not at its old place plus the offset: pressed
        // at 99 and moved by 10 it ends at 109, not 110.
        QTest::newRow("1 outside resizes") << QPoint(99, 99) << FloatRect {109, 109, 300, 200};
        QTest::newRow("4 outside resizes") << QPoint(96, 96) << FloatRect {106, 106, 300, 200};
        QTest::newRow("5 outside misses") << QPoint(95, 95) << FloatRect {100, 100, 300, 200};
    }

    void pressesNearACorner()
    {
        QFETCH(QPoint, press);
        BuildPage({{100, 100, 300, 200}});
        SetLocks(true, false, true);
        Drag(At(press.x(), press.y()), {At(press.x() + 10, press.y() + 10)});
        QTEST(Layer(0)->Location(), "expected");
        // The band must end where its layer does, whether the drag moved, resized or missed.
        QTEST(PageBand(CurrentPage())->Location(), "expected");
    }

    // Each row drags an edge far past the opposite one. The opposite edge stays and the dragged
    // one stops 10 short of it: left at 300 - 10 = 290, right at 100 + 10 = 110.
    void shrinkingStopsAtTenPixels_data()
    {
        QTest::addColumn<QPoint>("handle");
        QTest::addColumn<QPoint>("dragTo");
        QTest::addColumn<FloatRect>("expected");
        QTest::newRow("left") << QPoint(97, 149) << QPoint(520, 149) << FloatRect {290, 100, 300, 200};
        QTest::newRow("right") << QPoint(302, 149) << QPoint(20, 149) << FloatRect {100, 100, 110, 200};
        QTest::newRow("top") << QPoint(199, 97) << QPoint(199, 380) << FloatRect {100, 190, 300, 200};
        QTest::newRow("bottom") << QPoint(199, 202) << QPoint(199, 10) << FloatRect {100, 100, 300, 110};
        QTest::newRow("top-right") << QPoint(302, 97) << QPoint(10, 390) << FloatRect {100, 190, 110, 200};
    }

    void shrinkingStopsAtTenPixels()
    {
        QFETCH(QPoint, handle);
        QFETCH(QPoint, dragTo);
        BuildPage({{100, 100, 300, 200}});
        SetLocks(true, false, true);
        // Two moves, half way and then the end. For the left handle half way is x = 308, already
        // past the right edge at 300, so the limit has to hold over a further step too.
        Drag(At(handle.x(), handle.y()),
            {At((handle.x() + dragTo.x()) / 2, (handle.y() + dragTo.y()) / 2), At(dragTo.x(), dragTo.y())});
        QTEST(Layer(0)->Location(), "expected");
    }

    // In the corner row the width grows from 200 to 250, so the height becomes 250 * 100 / 200 =
    // 125 and the bottom 225. A side handle changes its own edge only, even with aspect keeping
    // on.
    void keepAspect_data()
    {
        QTest::addColumn<QPoint>("handle");
        QTest::addColumn<FloatRect>("expected");
        // 200 x 100, the right edge dragged 50 canvas pixels to the right.
        QTest::newRow("corner") << QPoint(300, 200) << FloatRect {100, 100, 350, 225};
        QTest::newRow("side") << QPoint(300, 150) << FloatRect {100, 100, 350, 200};
    }

    void keepAspect()
    {
        QFETCH(QPoint, handle);
        BuildPage({{100, 100, 300, 200}});
        SetLocks(true, false, false);
        // Just outside the handle; the press snaps the edge to the pointer.
        const QPoint press(handle.x() + 1, handle.y() + 1);
        // From 301, 201 the pointer passes 321, 232 and ends at 350, 208. The bottom of 225
        // follows from the final width, not from the pointer's y or from the point on the way.
        Drag(At(press.x(), press.y()), {At(press.x() + 20, press.y() + 31), At(press.x() + 49, press.y() + 7)});
        QTEST(Layer(0)->Location(), "expected");
    }

    // The press alone snaps the top-left corner from 100, 100 to the pointer at 97, 98, which is a
    // step of -3, -2. The release must not add another.
    void pressWithoutMovementRaisesOneStep()
    {
        BuildPage({{100, 100, 300, 200}});
        SetLocks(true, false, true);
        QTest::mousePress(Port(), Qt::LeftButton, {}, At(97, 98));
        QCOMPARE(m_steps.size(), size_t(1));
        QCOMPARE(m_steps[0].state, DragState::SizeTopLeft);
        QCOMPARE(m_steps[0].dx, -3.0f);
        QCOMPARE(m_steps[0].dy, -2.0f);
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(97, 98));
        QCOMPARE(m_steps.size(), size_t(1));
        QCOMPARE(Layer(0)->Location(), (FloatRect {97, 98, 300, 200}));
    }

    // Steps carry increments, not totals: their sum has to equal the way the layer went, also when
    // the pointer turns back.
    void stepsAddUpToTheDisplacement()
    {
        BuildPage({{100, 100, 300, 200}}, 50);
        SetLocks(true, false, true);
        Drag(At(200, 150), {At(210, 160), At(230, 120), At(150, 90), At(171, 153)});
        float dx = 0;
        float dy = 0;
        for (const Step& s : m_steps) {
            dx += s.dx;
            dy += s.dy;
        }
        // One step for the press and one for each of the four moves.
        QCOMPARE(m_steps.size(), size_t(5));
        const FloatRect moved = Layer(0)->Location();
        QCOMPARE(moved.Width(), 200.0f);
        // Compared with the layer's real displacement, not with 171 - 200 = -29, because at zoom
        // 50 At() may round a canvas point down.
        QCOMPARE(dx, moved.left - 100);
        QCOMPARE(dy, moved.top - 100);
        // Without this the sums would also agree if nothing had moved at all.
        QVERIFY(moved.left != 100);
    }

    // The other layer follows only when both layers are linked and the drag is a move; each
    // further row breaks one of these conditions.
    void linkedDrags_data()
    {
        QTest::addColumn<bool>("selectedLinked");
        QTest::addColumn<bool>("otherLinked");
        QTest::addColumn<bool>("resize");
        QTest::addColumn<bool>("otherMoves");
        QTest::newRow("linked move") << true << true << false << true;
        QTest::newRow("own link off") << false << true << false << false;
        QTest::newRow("other link off") << true << false << false << false;
        QTest::newRow("linked resize") << true << true << true << false;
    }

    void linkedDrags()
    {
        QFETCH(bool, selectedLinked);
        QFETCH(bool, otherLinked);
        QFETCH(bool, resize);
        QFETCH(bool, otherMoves);
        BuildPage({{400, 250, 450, 300}, {20, 20, 40, 40}, {100, 100, 300, 200}});
        // rows[i] goes with Layer(i). Row 1 keeps BuildPage's unlinked state, so its layer must
        // stay put in every case.
        CurrentPage().rows[0]->linked = otherLinked;
        CurrentPage().rows[2]->linked = selectedLinked;
        Select(2);
        SetLocks(true, false, true);
        // A resize takes the top-left handle, so that the band's left and top
        // move as far as in the move (by 25, -11 from where the drag started):
        // the other layer must stay put only because this is a resize.
        const QPoint from = resize ? QPoint(98, 98) : QPoint(200, 150);
        // Both offsets count from the press point, so the whole drag is 25, -11 and not the sum of
        // the two.
        Drag(At(from.x(), from.y()), {At(from.x() + 7, from.y() + 3), At(from.x() + 25, from.y() - 11)});
        const FloatRect other = otherMoves ? FloatRect {425, 239, 475, 289} : FloatRect {400, 250, 450, 300};
        QCOMPARE(Layer(0)->Location(), other);
        QCOMPARE(Layer(1)->Location(), (FloatRect {20, 20, 40, 40}));
        // The handle follows the pointer, which ends at (123, 87).
        const FloatRect selected = resize ? FloatRect {123, 87, 300, 200} : FloatRect {125, 89, 325, 189};
        QCOMPARE(Layer(2)->Location(), selected);
        QCOMPARE(Layer(2)->Location(), PageBand(CurrentPage())->Location());
    }

    void readoutRoundsHalvesToEven()
    {
        // At zoom 200 a view pixel is half a canvas pixel.
        BuildPage({{10, 10, 110, 60}}, 200, true, false, {300, 200});
        SetLocks(true, false, true);
        // The grab point is inside the band, so this is a move and the read-out gives left, then
        // top.
        const QPoint grab = At(50, 30);
        QTest::mousePress(Port(), Qt::LeftButton, {}, grab);
        QVERIFY(Form().Label1->isVisible());
        QCOMPARE(Form().Label1->text(), QStringLiteral("10,10"));
        // The read-out stands on yellow ground: most of its pixels are yellow.
        const QImage shown = Port()->grab(Form().Label1->geometry()).toImage();
        int yellow = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                yellow += shown.pixel(x, y) == qRgb(255, 255, 0);
        QVERIFY(yellow > shown.width() * shown.height() / 2);
        // 5 view pixels are 2.5 canvas pixels: 12.5 reads 12, and below 13.5 reads 14. Rounding
        // halves up would show 13 for the first.
        QTest::mouseMove(Port(), grab + QPoint(5, 0)); // left 12.5
        QCOMPARE(Form().Label1->text(), QStringLiteral("12,10"));
        QCOMPARE(Form().Label1->pos(), At(10, 10)); // the band before this step
        QTest::mouseMove(Port(), grab + QPoint(7, 0)); // left 13.5
        QCOMPARE(Form().Label1->text(), QStringLiteral("14,10"));
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, grab + QPoint(7, 0));
        QVERIFY(Form().Label1->isHidden());
        // Only the text is rounded; the layer keeps the half pixel.
        QCOMPARE(Layer(0)->Location(), (FloatRect {13.5f, 10, 113.5f, 60}));
    }

    // The press snaps the corner to the pointer, so the read-out shows the pressed point. It gives
    // x before y except at the top-right, where 302, 98 reads "98,302".
    void readoutOfCornerDrags_data()
    {
        QTest::addColumn<QPoint>("handle");
        QTest::addColumn<QString>("text");
        // Pressed 2 pixels outside each corner of 100, 100 - 300, 200.
        QTest::newRow("top-right: top first") << QPoint(302, 98) << "98,302";
        QTest::newRow("bottom-right") << QPoint(302, 202) << "302,202";
        QTest::newRow("bottom-left") << QPoint(98, 202) << "98,202";
        QTest::newRow("top-left") << QPoint(98, 98) << "98,98";
    }

    void readoutOfCornerDrags()
    {
        QFETCH(QPoint, handle);
        BuildPage({{100, 100, 300, 200}});
        SetLocks(true, false, true);
        QTest::mousePress(Port(), Qt::LeftButton, {}, At(handle.x(), handle.y()));
        // Read while the button is still down, as the release hides the label.
        QTEST(Form().Label1->text(), "text");
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(handle.x(), handle.y()));
    }

    void allowingResizeShowsTheHandles()
    {
        BuildPage({{100, 100, 300, 200}});
        // Inside the bottom-right handle, just outside the layer.
        const QPoint handle = At(301, 201);
        // Draws the buffer at once, so the first pixel read shows the page just built: no handle
        // while resizing is locked.
        Form().ImgView->RenderBuffer();
        QCOMPARE(Form().ImgView->Buffer().pixel(handle), kCanvasGrey);
        // RenderBuffer is not called again on purpose of the check: the pixel can turn white only
        // if ticking the box leads to a repaint.
        Form().CheckBox3->setChecked(true);
        QVERIFY(!PageBand(CurrentPage())->ResizeLocked());
        // The view repaints by itself: its buffer is drawn at every paint.
        QTRY_COMPARE(Form().ImgView->Buffer().pixel(handle), qRgb(255, 255, 255));
        Form().CheckBox3->setChecked(false);
        QTRY_COMPARE(Form().ImgView->Buffer().pixel(handle), kCanvasGrey);
    }

    // The row is attached as not movable but linked. The same drag of 30, 20 is tried twice, first
    // against the lock and then without it.
    void sheetLayerMovesOnceUnlocked()
    {
        BuildPage({{100, 100, 300, 200}}, 100, false, true);
        QVERIFY(Form().CheckBox2->isChecked()); // a sheet layer starts drag-locked
        Drag(At(200, 150), {At(230, 170)});
        QCOMPARE(Layer(0)->Location(), (FloatRect {100, 100, 300, 200}));
        Form().CheckBox2->setChecked(false);
        Drag(At(200, 150), {At(230, 170)});
        QCOMPARE(Layer(0)->Location(), (FloatRect {130, 120, 330, 220}));
    }

    // The opacity box writes to the selected layer and has to be reloaded when a click selects
    // another, or it would show the wrong layer's value.
    void opacityBelongsToTheSelectedLayer()
    {
        BuildPage({{100, 100, 300, 200}, {400, 100, 500, 200}});
        Select(0);
        Form().PSEdit2->SetValue(0);
        auto* first = dynamic_cast<TBitmapLayer*>(Layer(0));
        auto* second = dynamic_cast<TBitmapLayer*>(Layer(1));
        QCOMPARE(first->MasterAlpha(), 0);
        QCOMPARE(second->MasterAlpha(), 255);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(450, 150));
        QCOMPARE(CurrentPage().selectedLayer, Layer(1));
        QCOMPARE(Form().PSEdit2->Value(), 255);
        // Layer 0 is fully transparent by now, yet a click inside it must still select it.
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(150, 150));
        QCOMPARE(CurrentPage().selectedLayer, Layer(0));
        QCOMPARE(Form().PSEdit2->Value(), 0);
    }

    void smoothingAndCroppingStayWithTheLayer()
    {
        BuildPage({{100, 100, 300, 200}, {400, 100, 500, 200}});
        Select(0);
        Form().CheckBox5->setChecked(true);
        Form().CheckBox6->setChecked(true);
        auto* first = dynamic_cast<TBitmapLayer*>(Layer(0));
        auto* second = dynamic_cast<TBitmapLayer*>(Layer(1));
        QCOMPARE(first->Filter(), StretchFilter::Linear);
        QVERIFY(first->Cropped());
        QCOMPARE(second->Filter(), StretchFilter::Nearest);
        QVERIFY(!second->Cropped());
        // Selecting the second layer unticks both boxes. That must only display its settings, not
        // write them back to the first layer, which the last two checks confirm.
        QTest::mouseClick(Port(), Qt::LeftButton, {}, At(450, 150));
        QVERIFY(!Form().CheckBox5->isChecked());
        QVERIFY(!Form().CheckBox6->isChecked());
        QCOMPARE(first->Filter(), StretchFilter::Linear);
        QVERIFY(first->Cropped());
    }

    // A right press starts a drag too, and no release is ever sent here, so the context menu event
    // has to end the drag and give up the mouse capture.
    void contextMenuEndsTheDrag()
    {
        BuildPage({{100, 100, 300, 200}});
        QTest::mousePress(Port(), Qt::RightButton, {}, At(200, 150));
        QVERIFY(PageBand(CurrentPage())->Dragging());
        // The menu takes the release, as on X11 where it opens on the press.
        QTimer::singleShot(0, [] {
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });
        QContextMenuEvent menu(QContextMenuEvent::Mouse, At(200, 150), Port()->mapToGlobal(At(200, 150)));
        QApplication::sendEvent(Port(), &menu);
        QVERIFY(!PageBand(CurrentPage())->Dragging());
        QCOMPARE(CurrentPage().composition.MouseCapture(), nullptr);
        // If the drag were still alive, this move of 30, 30 would carry the layer along.
        Hover(At(230, 180));
        QCOMPARE(Layer(0)->Location(), (FloatRect {100, 100, 300, 200}));
    }

    // The cursor tells what a press would do: diagonal at a corner, horizontal or vertical at a
    // side, and the plain arrow both inside the band and off it.
    void hoverCursors()
    {
        BuildPage({{100, 100, 300, 200}});
        SetLocks(true, false, false);

        Hover(At(97, 97));
        QCOMPARE(Port()->cursor().shape(), Qt::SizeFDiagCursor);
        Hover(At(302, 150));
        QCOMPARE(Port()->cursor().shape(), Qt::SizeHorCursor);
        Hover(At(200, 150));
        QCOMPARE(Port()->cursor().shape(), Qt::ArrowCursor);
        Hover(At(200, 97));
        QCOMPARE(Port()->cursor().shape(), Qt::SizeVerCursor);
        Hover(At(200, 50)); // off the band
        QCOMPARE(Port()->cursor().shape(), Qt::ArrowCursor);
    }
};

// Supplies main with an application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestBandView)
#include "tst_band_view.moc"
