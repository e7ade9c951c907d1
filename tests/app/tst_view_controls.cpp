// The view and layer controls of the main window: zoom through the slider
// edit, its presets and the wheel, the focus rules and the read-out.

#include "form_fixture.h"

#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"

#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Turns the wheel over the middle of the view's viewport.
void Wheel(ImgView* view, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
    // The pixel delta stays empty, so the turn is carried by the vertical angle delta alone, where
    // 120 is one notch. Positive turns away from the user and lowers the zoom; negative raises it.
    QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
}

} // namespace

// Every test gets its own form: init builds a fresh FormFixture and cleanup destroys it, so zoom
// and focus never leak from one test to the next. The directory is shared by all tests and is
// declared before the fixture, so it is destroyed after it.
class TestViewControls : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<FormFixture> m_fixture;

    // Valid only between init and cleanup; outside them m_fixture is null.
    TForm1& Form() { return *m_fixture->form; }

    // The view at a fixed size with a canvas of `canvas` pixels.
    void ShowPage(QSize view, QSize canvas)
    {
        Form().ImgView->setFixedSize(view);
        // Applies the new fixed size now rather than at the next layout pass. The fit presets
        // compute from the view's real size, so the canvas is set only once that size is reached.
        // A failed wait returns from this helper alone, not from the calling test.
        Form().layout()->activate();
        QTRY_COMPARE(Form().ImgView->size(), view);
        QImage page(canvas, QImage::Format_ARGB32);
        page.fill(Qt::white);
        Form().ImgView->SetCanvas(page);
    }

private slots:
    void init() { m_fixture = std::make_unique<FormFixture>(m_dir.path(), true); }
    void cleanup() { m_fixture.reset(); }

    void zoomSetsTheScale()
    {
        // A new form starts at 30 percent, and the scale is the edit's value divided by 100.
        // Setting 700 shows the upper bound: the edit holds 610 and the view follows with 6.1, not
        // 7.
        QCOMPARE(Form().PSEdit1->Value(), 30);
        QCOMPARE(Form().ImgView->Scale(), 0.3f);
        Form().PSEdit1->SetValue(250);
        QCOMPARE(Form().ImgView->Scale(), 2.5f);
        Form().PSEdit1->SetValue(700);
        QCOMPARE(Form().PSEdit1->Value(), 610);
        QCOMPARE(Form().ImgView->Scale(), 6.1f);
    }

    void presetsWithoutAPageDoNothing()
    {
        // No canvas has been set here, so there is no size to fit to. Even the 100 percent button,
        // which needs no canvas size, must leave the zoom at 30.
        for (QToolButton* preset : {Form().SpeedButton5, Form().SpeedButton7, Form().SpeedButton18})
            QTest::mouseClick(preset, Qt::LeftButton);
        QCOMPARE(Form().PSEdit1->Value(), 30);
        QCOMPARE(Form().ImgView->Scale(), 0.3f);
    }

    void presets_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("zoom");
        // round(600 / 2000 * 97) = round(29.1); round(547 / 50 * 97) = 1061 -> 610.
        QTest::newRow("fit width") << QSize(600, 400) << QSize(2000, 1000) << "SpeedButton7" << 29;
        QTest::newRow("fit height") << QSize(700, 547) << QSize(60, 50) << "SpeedButton18" << 610;
        // 126 / 28 * 97 = 436.5 exactly: the tie goes to the even 436.
        QTest::newRow("fit height tie") << QSize(700, 126) << QSize(100, 28) << "SpeedButton18" << 436;
        // The same sizes as the first row, but the result is 100 whatever the view and canvas
        // measure.
        QTest::newRow("100 percent") << QSize(600, 400) << QSize(2000, 1000) << "SpeedButton5" << 100;
    }

    void presets()
    {
        QFETCH(QSize, view);
        QFETCH(QSize, canvas);
        QFETCH(QString, button);
        QFETCH(int, zoom);
        ShowPage(view, canvas);
        // A preset only reads the canvas's size: the canvas as drawn, made on
        // the first draw, is kept, not made again for the new scale.
        Form().ImgView->RenderBuffer();
        // A QImage's cache key changes when its pixels are modified or another image takes its
        // place, so an equal key after the second draw proves that the image was reused.
        const qint64 drawn = Form().ImgView->Layers().CanvasDrawCache().cacheKey();
        // The row holds the button's name as text, because the form, and with it the button, does
        // not exist yet when the data table is filled.
        QTest::mouseClick(m_fixture->Control<QToolButton>(qPrintable(button)), Qt::LeftButton);
        QCOMPARE(Form().PSEdit1->Value(), zoom);
        QCOMPARE(Form().ImgView->Scale(), zoom / 100.0f);
        Form().ImgView->RenderBuffer();
        QCOMPARE(Form().ImgView->Layers().CanvasDrawCache().cacheKey(), drawn);
    }

    void wheelZooms()
    {
        ::ImgView* view = Form().ImgView;
        // Each notch towards the user adds one percent: 30, 31, 32.
        Wheel(view, -120);
        Wheel(view, -120);
        QCOMPARE(Form().PSEdit1->Value(), 32);
        QCOMPARE(view->Scale(), 0.32f);
        // Half a notch back is too little for a step, so the value stays at 32.
        Wheel(view, 60);
        QCOMPARE(Form().PSEdit1->Value(), 32);
        Wheel(view, 240); // two notches at once
        QCOMPARE(Form().PSEdit1->Value(), 30);
        Form().PSEdit1->SetValue(10);
        // The notch would go down to 9, but 10 is the lower bound and the scale stays at 0.1.
        Wheel(view, 120);
        QCOMPARE(Form().PSEdit1->Value(), 10);
        QCOMPARE(view->Scale(), 0.1f);
    }

    // Parts of a notch, as touchpads and high-resolution wheels send them.
    void wheelPartsAddUp_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("zoom");
        QTest::newRow("eight eighths of a notch")
            << QList<int> {15, 15, 15, 15, 15, 15, 15, 15} << Qt::KeyboardModifiers() << 29;
        // 7 x 15 = 105, short of the 120 that make a step.
        QTest::newRow("seven eighths") << QList<int> {15, 15, 15, 15, 15, 15, 15} << Qt::KeyboardModifiers() << 30;
        // The first -180 gives one step and leaves -60; with the second that makes -240, two more
        // steps, so 30 becomes 33. Dropping the remainder would end at 32.
        QTest::newRow("a notch and a half twice") << QList<int> {-180, -180} << Qt::KeyboardModifiers() << 33;
        // Without the fresh start -60 would be left and nothing would change.
        QTest::newRow("a turn back starts afresh") << QList<int> {60, -60, -60} << Qt::KeyboardModifiers() << 31;
        // Ctrl changes nothing: one whole notch, then three thirds that add up to another, give
        // two steps.
        QTest::newRow("with Ctrl") << QList<int> {-120, -40, -40, -40} << Qt::KeyboardModifiers(Qt::ControlModifier)
                                   << 32;
    }
    void wheelPartsAddUp()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, zoom);
        for (const int delta : deltas)
            Wheel(Form().ImgView, delta, modifiers);
        QCOMPARE(Form().PSEdit1->Value(), zoom);
        QCOMPARE(Form().ImgView->Scale(), zoom / 100.0f);
    }

    void doubleClickGivesFullSize()
    {
        QTest::mouseDClick(Form().PSEdit1, Qt::LeftButton);
        QCOMPARE(Form().PSEdit1->Value(), 100);
        QCOMPARE(Form().ImgView->Scale(), 1.0f);
        // A second double click must not toggle back to the earlier zoom.
        QTest::mouseDClick(Form().PSEdit1, Qt::LeftButton);
        QCOMPARE(Form().PSEdit1->Value(), 100);
    }

    void focusGoesToTheView()
    {
        Form().activateWindow();
        // Qt gives a widget keyboard focus only in the active window, so hasFocus would stay false
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        Form().PSEdit2->setFocus();
        QTRY_VERIFY(Form().PSEdit2->hasFocus());
        QTest::mouseClick(Form().PSEdit1, Qt::LeftButton);
        QTRY_VERIFY(Form().ImgView->hasFocus());

        Form().PSEdit2->setFocus();
        QTRY_VERIFY(Form().PSEdit2->hasFocus());
        QTest::mousePress(Form().ImgView->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        // Checked between press and release, since the focus has to move on the press already.
        QVERIFY(Form().ImgView->hasFocus());
        QTest::mouseRelease(Form().ImgView->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    }

    void releaseHidesTheReadout()
    {
        Form().Label1->show();
        QTest::mouseClick(Form().ImgView->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        // isHidden reports the label's own hidden state, not whether its parents are on screen;
        // the show above makes sure that it is the click that sets it.
        QVERIFY(Form().Label1->isHidden());
    }
};

QTEST_MAIN(TestViewControls)
#include "tst_view_controls.moc"
