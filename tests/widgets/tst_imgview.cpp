// The composition view: placement of the canvas, coordinate mapping,
// scrolling, paint stages and the mouse signals.

#include "widgets/ImgView.h"

#include "test_helpers.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

// Each test begins by calling View() for a fresh view, and the expected numbers are worked out
// from its fixed 300 x 200 viewport. Tests with a matching _data slot run once per table row, so a
// row never starts with the canvas, scale or scroll position of the one before.
class TestImgView : public QObject {
    Q_OBJECT
    std::unique_ptr<ImgView> m_view;

    // A view whose viewport is exactly 300 x 200.
    ImgView& View()
    {
        // The test object owns the view. The returned reference stays valid until cleanup() runs
        // or View() is called again, since either one destroys the old view.
        m_view = std::make_unique<ImgView>();
        // A frame or a visible scroll bar would take pixels from the viewport. Without them the
        // viewport has the full size given to resize(). The bars are only hidden: their ranges and
        // values still work.
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->resize(300, 200);
        m_view->show();
        // QVERIFY cannot be used here because it returns without a value, and this helper must
        // return a reference. qFatal ends the run instead.
        if (!QTest::qWaitForWindowExposed(m_view.get())) {
            qFatal("view not exposed");
        }
        return *m_view;
    }

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed check.
    // Destroying the view ends the PaintStage connections, whose context object, the test itself,
    // lives on.
    void cleanup() { m_view.reset(); }

    void startsEmptyAtScaleThirtyPercent()
    {
        ImgView& v = View();
        QVERIFY(v.CanvasEmpty());
        QCOMPARE(v.Scale(), 0.3f);
        QVERIFY(v.CanvasRectInView().isEmpty());
        QCOMPARE(v.horizontalScrollBar()->maximum(), 0);
    }

    void smallCanvasIsCentred()
    {
        ImgView& v = View();
        QCOMPARE(v.viewport()->size(), QSize(300, 200));
        v.SetCanvas(Filled(100, 50, 0xFF102030));
        // The left edge is (300 - 50) / 2 = 125. The top would be (200 - 25) / 2 = 87.5, and the
        // expected 87 shows that the origin is cut to a whole pixel.
        v.SetScale(0.5f);
        // 50 x 25 in a 300 x 200 viewport.
        QCOMPARE(v.CanvasRectInView(), QRectF(125, 87, 50, 25));
        // The far corner is origin plus point times scale: 125 + 100 * 0.5 = 175 and 87 + 50 * 0.5
        // = 112. The next two checks go the other way, for a point and for a rectangle.
        QCOMPARE(v.CanvasToView(QPointF(100, 50)), QPointF(175, 112));
        QCOMPARE(v.ViewToCanvas(QPointF(125, 87)), QPointF(0, 0));
        QCOMPARE(v.ViewToCanvas(QRectF(125, 87, 50, 25)), QRectF(0, 0, 100, 50));
    }

    void largeCanvasScrolls()
    {
        ImgView& v = View();
        v.SetCanvas(Filled(200, 100, 0xFF000000));
        // The spy is made after SetCanvas(), so it counts just the signal of the scale change.
        QSignalSpy scaled(&v, &ImgView::ScaleChanged);
        v.SetScale(4.0f); // 800 x 400
        QCOMPARE(scaled.count(), 1);
        // A range is the scaled canvas less the viewport: 800 - 300 = 500 across and 400 - 200 =
        // 200 down.
        QCOMPARE(v.horizontalScrollBar()->maximum(), 500);
        QCOMPARE(v.verticalScrollBar()->maximum(), 200);
        v.horizontalScrollBar()->setValue(120);
        v.verticalScrollBar()->setValue(30);
        QCOMPARE(v.ScrollOffset(), QPoint(120, 30));
        // A canvas larger than the viewport is not centred; its origin is the negated scroll
        // offset. Canvas point (50, 10) therefore lands at 50 * 4 - 120 = 80 and 10 * 4 - 30 = 10.
        QCOMPARE(v.CanvasOrigin(), QPointF(-120, -30));
        QCOMPARE(v.CanvasToView(QPointF(50, 10)), QPointF(80, 10));
        QCOMPARE(v.ViewToCanvas(QPointF(80, 10)), QPointF(50, 10));
        // Zooming out far enough centres it again.
        v.SetScale(1.0f);
        // At scale 1 the canvas is 200 x 100 and fits again: (300 - 200) / 2 = 50 and (200 - 100)
        // / 2 = 50. The old scroll offset must leave no trace.
        QCOMPARE(v.CanvasOrigin(), QPointF(50, 50));
        // A scale of zero is ignored and the previous one stays.
        v.SetScale(0.0f);
        QCOMPARE(v.Scale(), 1.0f);
    }

    void stagesRenderInOrder()
    {
        ImgView& v = View();
        v.SetCanvas(Filled(10, 10, 0x00FF0000)); // alpha 0: still drawn opaque
        v.SetScale(1.0f);
        QList<int> stages;
        // The handler gets the buffer by reference and runs inside RenderBuffer(), so its fill is
        // part of the picture before later stages draw.
        connect(&v, &ImgView::PaintStage, this, [&stages](QImage& buffer, int stage) {
            stages << stage;
            buffer.fill(Qt::blue);
        });
        v.RenderBuffer();
        // PaintStage is not raised while no stage is set to Custom. Pixel (0, 0) lies outside the
        // 10 x 10 canvas, which is centred at (145, 95), and so shows the window colour.
        QVERIFY(stages.isEmpty());
        QCOMPARE(v.Buffer().pixel(0, 0), v.palette().color(QPalette::Window).rgb());

        v.SetStage(0, ImgView::StageKind::Custom);
        v.RenderBuffer();
        QCOMPARE(stages, QList<int> {0});
        QCOMPARE(v.Buffer().size(), QSize(300, 200));
        QCOMPARE(v.Buffer().pixel(0, 0), 0xFF0000FFu);
        // The handler fills the whole buffer blue, so red at the centre proves that the canvas is
        // drawn after stage 0. The expected alpha of FF shows that the canvas's own alpha of 0 is
        // disregarded.
        const QPoint inside = v.CanvasRectInView().center().toPoint();
        QCOMPARE(v.Buffer().pixel(inside), 0xFFFF0000u);
    }

    // The canvas is drawn opaque: where it covers the whole buffer, the
    // stages before it are not run, and the buffer is the canvas's alone, to
    // its last row and column.
    void stagesUnderACoveringCanvasAreLeftOut_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<bool>("covers");
        // The viewport is 300 x 200.
        QTest::newRow("exactly the viewport") << QSize(300, 200) << 1.0f << QPoint() << true;
        // 268 * 0.75 = 201 rows, one more than the viewport needs, so the canvas covers it. In the
        // next row 264 * 0.75 = 198 leaves two rows bare.
        QTest::newRow("scaled to 300 x 201") << QSize(400, 268) << 0.75f << QPoint() << true;
        QTest::newRow("scaled to 300 x 198") << QSize(400, 264) << 0.75f << QPoint() << false;
        // The canvas becomes 800 x 400 and both bars stand at their maximum, so its last column
        // and row must reach the edge of the buffer.
        QTest::newRow("scrolled to the far corner") << QSize(200, 100) << 4.0f << QPoint(500, 200) << true;
        QTest::newRow("one column short") << QSize(299, 200) << 1.0f << QPoint() << false;
    }

    void stagesUnderACoveringCanvasAreLeftOut()
    {
        QFETCH(QSize, canvas);
        QFETCH(float, scale);
        QFETCH(QPoint, scroll);
        QFETCH(bool, covers);
        ImgView& v = View();
        v.SetStage(0, ImgView::StageKind::Custom);
        int raised = 0;
        connect(&v, &ImgView::PaintStage, this, [&raised](QImage& buffer, int) {
            ++raised;
            buffer.fill(Qt::blue);
        });
        v.SetCanvas(Filled(canvas.width(), canvas.height(), 0xFFFF0000));
        v.SetScale(scale);
        v.horizontalScrollBar()->setValue(scroll.x());
        v.verticalScrollBar()->setValue(scroll.y());
        // QScrollBar clamps a value to its range. Reading the offset back makes sure that the row
        // really tests the position it names.
        QCOMPARE(v.ScrollOffset(), scroll);
        v.RenderBuffer();
        QCOMPARE(raised, covers ? 0 : 1);
        // QImage equality also compares size and format, so the reference takes the buffer's size
        // and RGB32. A single blue row or column left by stage 0 makes the images differ.
        QImage red(v.Buffer().size(), QImage::Format_RGB32);
        red.fill(0xFFFF0000);
        QCOMPARE(v.Buffer() == red, covers);
        // The middle of the viewport lies on the canvas in all the rows, covering or not.
        QCOMPARE(v.Buffer().pixel(150, 100), 0xFFFF0000u);
    }

    // Under a hold the view ends as it would without one, but the scroll
    // bars hear only of the final ranges: a canvas emptied and made again at
    // its old size does not change them at all.
    void changesUnderAHoldEndAsWithout_data()
    {
        QTest::addColumn<QList<QSize>>("canvases"); // set in turn; empty: an empty canvas
        QTest::newRow("rebuilt at the same size") << QList<QSize> {QSize(), QSize(500, 300)};
        QTest::newRow("rebuilt larger") << QList<QSize> {QSize(), QSize(700, 400)};
        QTest::newRow("replaced, larger") << QList<QSize> {QSize(700, 400)};
        QTest::newRow("replaced, same size") << QList<QSize> {QSize(500, 300)};
        QTest::newRow("emptied") << QList<QSize> {QSize()};
    }

    void changesUnderAHoldEndAsWithout()
    {
        QFETCH(QList<QSize>, canvases);
        ImgView& v = View();
        v.SetScale(1.0f);
        // The order is horizontal maximum and value, then vertical maximum and value; index 0 is
        // used below as the horizontal maximum.
        auto state = [&v] {
            const QScrollBar* h = v.horizontalScrollBar();
            const QScrollBar* w = v.verticalScrollBar();
            return QList<int> {h->maximum(), h->value(), w->maximum(), w->value()};
        };
        auto start = [&] {
            v.SetCanvas(Filled(500, 300, 0xFF000000)); // ranges 200 and 100
            v.horizontalScrollBar()->setValue(150);
            v.verticalScrollBar()->setValue(60);
        };
        auto setCanvases = [&] {
            for (const QSize& size : canvases)
                v.SetCanvas(size.isEmpty() ? QImage() : Filled(size.width(), size.height(), 0xFF000000));
        };
        // The first pass runs without a hold and records the result to match. The second start()
        // puts back the same canvas and scroll values before the hold is taken.
        start();
        setCanvases();
        const QList<int> unheld = state();

        start();
        const QList<int> before = state();
        QSignalSpy ranges(v.horizontalScrollBar(), &QScrollBar::rangeChanged);
        {
            // The hold ends with this block, when its destructor runs. Inside, the bars must still
            // show the old state; the final state can be checked only after the closing brace.
            const ImgView::ChangeHold hold(v);
            setCanvases();
            QCOMPARE(state(), before);
        }
        QCOMPARE(state(), unheld);
        // Going from 500 to 700 wide moves the horizontal maximum from 200 to 400 and gives one
        // signal. Rebuilding at 500 gives none, although the canvas was empty in between.
        QCOMPARE(ranges.count(), unheld[0] == before[0] ? 0 : 1);
    }

    void mouseSignalsCarryViewPixels()
    {
        ImgView& v = View();
        QSignalSpy down(&v, &ImgView::MouseDown);
        QSignalSpy up(&v, &ImgView::MouseUp);
        // Press and release use different points and modifiers, so a signal that carried the other
        // event's data would be noticed. The arguments are button, modifiers, x and y.
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(31, 41));
        QCOMPARE(down.count(), 1);
        QCOMPARE(down[0][0].value<Qt::MouseButton>(), Qt::LeftButton);
        QCOMPARE(down[0][1].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        QCOMPARE(down[0][2].toInt(), 30);
        QCOMPARE(down[0][3].toInt(), 40);
        QCOMPARE(up.count(), 1);
        QCOMPARE(up[0][2].toInt(), 31);
    }

    void wheelIsReportedAndDoesNotScroll()
    {
        ImgView& v = View();
        v.SetCanvas(Filled(1000, 1000, 0xFF000000));
        v.SetScale(1.0f);
        QSignalSpy wheel(&v, &ImgView::MouseWheel);
        // The angle delta of -120 is one notch downwards. The canvas leaves a vertical range of
        // 1000 - 200 = 800, so an offset still at 0 proves that the view did not scroll, not that
        // it had no room to.
        QWheelEvent event(QPointF(10, 10), v.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.viewport(), &event);
        QCOMPARE(wheel.count(), 1);
        QCOMPARE(wheel[0][0].toInt(), -120);
        QCOMPARE(v.ScrollOffset(), QPoint(0, 0));
    }
};

QTEST_MAIN(TestImgView)
#include "tst_imgview.moc"
