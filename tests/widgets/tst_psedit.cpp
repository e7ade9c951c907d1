/*
 * Checks a number edit with a drop-down slider: how values are clamped, truncated and formatted,
 * which keys are accepted, and how slider positions map to values through a curve. The popup tests
 * prepare an edit, show it, open the form through OpenPopup() and send mouse events to it, then
 * compare the value with the pointer's position. Expected positions and colours are worked out by
 * hand from the range, the slider width and the curve. The tests share the beep counter and the
 * application's active popup, which init() and cleanup() reset around each run.
 */
#include "widgets/PSEdit.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The ui library's beep comes from its platform object; this definition takes
// its place in the test executable so that refused keys can be counted.
static int g_beeps = 0;
void PlatformBeep()
{
    ++g_beeps;
}

// Test table columns hold their values as QVariant, which needs these declarations for the two
// enums used in curves_data().
Q_DECLARE_METATYPE(TPSCurveType)
Q_DECLARE_METATYPE(TPSCurveDepth)

namespace {

// The two instances of the main window.
void MakeZoomEdit(TPSEdit& edit)
{
    // The slider width of 140 gives a track from x 10 to 130. With the low concave curve the value
    // at fraction f of the track is 10 + 600 * f^2, the formula behind the expected numbers in the
    // popup tests.
    edit.SetMin(10);
    edit.SetMax(610);
    edit.SetValue(30);
    edit.SetSliderWidth(140);
    edit.SetCurveType(TPSCurveType::ctConcave);
    edit.SetCurveDepth(TPSCurveDepth::cdLow);
    edit.setReadOnly(true);
}

void MakeOpacityEdit(TPSEdit& edit)
{
    // The range has to come before the value: a new edit has a maximum of 100, and 255 would not
    // fit in it.
    edit.SetMin(0);
    edit.SetMax(255);
    edit.SetValue(255);
    edit.SetSliderWidth(120);
    edit.setReadOnly(true);
}

// Opens the popup the way a user does, by a click on the drop button. The result is null when no
// popup is active or the active one is of another type, so callers check it before use.
TPSEditForm* OpenPopup(TPSEdit& edit)
{
    QTest::mouseClick(edit.ButtonControl()->DropButton(), Qt::LeftButton);
    auto* form = qobject_cast<TPSEditForm*>(QApplication::activePopupWidget());
    if (form)
        form->grab(); // paints: lays out the track and places the pointer
    return form;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row. init() and cleanup() run around each row as well.
class TestPSEdit : public QObject {
    Q_OBJECT
private slots:
    void init() { g_beeps = 0; }
    void cleanup();

    void newEditHasItsDefaults();
    void writingExactValueClamps_data();
    void writingExactValueClamps();
    void integerTextRereadsTheTruncatedValue();
    void valueTruncatesTowardZero();
    void floatValuesUseTheFormat();
    void formatStringThatIsRefused_data();
    void formatStringThatIsRefused();
    void rangeChangesLeaveTheText();
    void keyFilter_data();
    void keyFilter();
    void leavingTheEditClamps();
    void curves_data();
    void curves();

    void popupLiesUnderTheEdit();
    void pointerShowsTheValue_data();
    void pointerShowsTheValue();
    void draggingThePointerSetsTheValue_data();
    void draggingThePointerSetsTheValue();
    void popupPaintsGrooveAndPointer();
    void clickAwayFromThePointerJumps();
    void convexHighScale();
    void clickOutsideClosesThePopup();
    void dropButtonRaisesOnButtonClickFirst();
    void layoutKeepsTheButtonInside();
};

// A popup left by a failed test would stay active and take the mouse input of the next one. The
// loop closes popups until none is active.
void TestPSEdit::cleanup()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Deferred deletes normally wait for the event loop. Naming the event type delivers them at
    // once, so a closed form does not live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPSEdit::newEditHasItsDefaults()
{
    TPSEdit edit;
    QCOMPARE(edit.text(), QStringLiteral("0"));
    QCOMPARE(edit.Min(), 0.0);
    QCOMPARE(edit.Max(), 100.0);
    QCOMPARE(edit.SliderWidth(), 120);
    QCOMPARE(edit.ExactValue(), 0.0);
    // The format is %f from the start, but the text above is "0" and not "0.000000": the format
    // has no effect while the type is vtInteger.
    QCOMPARE(edit.FormatString(), QStringLiteral("%f"));
    QCOMPARE(edit.ValueType(), TPSValueType::vtInteger);
    QCOMPARE(edit.CurveType(), TPSCurveType::ctLinear);
    QCOMPARE(edit.CurveDepth(), TPSCurveDepth::cdLow);
    QCOMPARE(edit.width(), 66);
    QVERIFY(edit.height() >= 22);
    QVERIFY(!edit.ButtonControl()->DropButton()->isChecked());
}

void TestPSEdit::writingExactValueClamps_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("above max") << 10.0 << 610.0 << 700.0 << 610.0 << "610";
    QTest::newRow("below min") << 10.0 << 610.0 << -5.0 << 10.0 << "10";
    QTest::newRow("inside") << 0.0 << 255.0 << 128.0 << 128.0 << "128";
    QTest::newRow("at max") << 0.0 << 255.0 << 255.0 << 255.0 << "255";
}

void TestPSEdit::writingExactValueClamps()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, written);
    TPSEdit edit;
    // Raising the minimum to 10 while the edit holds 0 does not clamp by itself, as
    // rangeChangesLeaveTheText() shows. The stored value is thus the work of SetExactValue().
    edit.SetMin(min);
    edit.SetMax(max);
    edit.SetExactValue(written);
    QTEST(edit.ExactValue(), "stored");
    QTEST(edit.text(), "shown");
}

// The value is read back from the text only when the text changes. The two blocks write the same
// 30.7, once over a text that is already "30" and once over "0".
void TestPSEdit::integerTextRereadsTheTruncatedValue()
{
    {
        TPSEdit edit;
        edit.SetExactValue(30);
        QSignalSpy changes(&edit, &TPSEdit::changed);
        edit.SetExactValue(30.7);
        QCOMPARE(edit.text(), QStringLiteral("30"));
        // The text was "30" before and stays "30", so no signal is sent, nothing is read back and
        // the fraction survives in ExactValue().
        QCOMPARE(changes.count(), 0);
        QCOMPARE(edit.ExactValue(), 30.7);
        QCOMPARE(edit.Value(), 30);
    }
    {
        TPSEdit edit;
        double seenByHandler = -1;
        // The handler notes the exact value while the signal is being sent. It sees 30.7;
        // afterwards the text "30" is read back and the stored value becomes 30.
        QObject::connect(&edit, &TPSEdit::changed, [&] { seenByHandler = edit.ExactValue(); });
        QSignalSpy changes(&edit, &TPSEdit::changed);
        edit.SetExactValue(30.7);
        QCOMPARE(edit.text(), QStringLiteral("30"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(seenByHandler, 30.7); // the handler runs before the re-read
        QCOMPARE(edit.ExactValue(), 30.0);
    }
}

void TestPSEdit::valueTruncatesTowardZero()
{
    TPSEdit edit;
    // The default minimum of 0 would clamp -2.5. The float type matters too, because an integer
    // text would lose the fraction on being read back.
    edit.SetMin(-10);
    edit.SetValueType(TPSValueType::vtFloat);
    edit.SetExactValue(-2.5);
    QCOMPARE(edit.ExactValue(), -2.5);
    // Rounding down would give -3; cutting the fraction off gives -2.
    QCOMPARE(edit.Value(), -2);
    edit.SetExactValue(2.99);
    QCOMPARE(edit.Value(), 2);
}

void TestPSEdit::floatValuesUseTheFormat()
{
    TPSEdit edit;
    edit.SetValueType(TPSValueType::vtFloat);
    edit.SetExactValue(3.14159);
    QCOMPARE(edit.text(), QStringLiteral("3.141590"));
    edit.SetFormatString(QStringLiteral("%.1f"));
    QCOMPARE(edit.FormatString(), QStringLiteral("%.1f"));
    // A new format rewrites the text at once, and the value is read back from it: 3.14159 becomes
    // "3.1" and then 3.1. Shortening the format therefore loses digits for good.
    QCOMPARE(edit.text(), QStringLiteral("3.1"));
    QCOMPARE(edit.ExactValue(), 3.1);
    edit.SetValueType(TPSValueType::vtInteger);
    QCOMPARE(edit.text(), QStringLiteral("3"));
}

// There are two kinds of refusal. A format without a conversion, or with text around it, is
// ignored silently; a wrong, doubled, starred or unfinished conversion throws FormatError.
void TestPSEdit::formatStringThatIsRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("throws");
    QTest::newRow("no conversion") << "abc" << false;
    QTest::newRow("number and text") << "%f mm" << false;
    QTest::newRow("integer conversion") << "%d" << true;
    QTest::newRow("two conversions") << "%f%f" << true;
    QTest::newRow("star width") << "%*f" << true;
    QTest::newRow("dangling percent") << "%" << true;
}

void TestPSEdit::formatStringThatIsRefused()
{
    QFETCH(QString, format);
    QFETCH(bool, throws);
    TPSEdit edit;
    edit.SetValueType(TPSValueType::vtFloat);
    edit.SetExactValue(3.14159);
    if (throws)
        QVERIFY_THROWS_EXCEPTION(FormatError, edit.SetFormatString(format));
    else
        edit.SetFormatString(format);
    // Either way the old format and text must remain, so a throwing call may not leave the edit
    // half changed.
    QCOMPARE(edit.FormatString(), QStringLiteral("%f"));
    QCOMPARE(edit.text(), QStringLiteral("3.141590"));
}

void TestPSEdit::rangeChangesLeaveTheText()
{
    TPSEdit edit;
    edit.SetValue(50);
    QSignalSpy changes(&edit, &TPSEdit::changed);
    // The calls put the maximum below the value and then ask for a minimum above that maximum.
    // Neither touches the text or the value, so 50 stays until something else clamps it.
    edit.SetMax(20);
    edit.SetMin(30);
    QCOMPARE(edit.text(), QStringLiteral("50"));
    QCOMPARE(edit.ExactValue(), 50.0);
    QCOMPARE(changes.count(), 0);
}

// The filter judges the single key, not the resulting number: "12-" and "12+" are let through. A
// refused key leaves the text alone and beeps once, and Return counts as refused.
void TestPSEdit::keyFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("beeps");
    QTest::newRow("letter") << int(Qt::Key_A) << "12" << 1;
    QTest::newRow("digit") << int(Qt::Key_7) << "127" << 0;
    QTest::newRow("minus") << int(Qt::Key_Minus) << "12-" << 0;
    QTest::newRow("plus") << int(Qt::Key_Plus) << "12+" << 0;
    QTest::newRow("decimal point") << int(Qt::Key_Period) << "12." << 0;
    QTest::newRow("space") << int(Qt::Key_Space) << "12" << 1;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "1" << 0;
    QTest::newRow("enter") << int(Qt::Key_Return) << "12" << 1;
}

void TestPSEdit::keyFilter()
{
    QFETCH(int, key);
    TPSEdit edit;
    edit.SetValue(12);
    edit.show();
    edit.setFocus();
    // Moves the cursor behind "12" without selecting, so an accepted key is appended and Backspace
    // removes just the 2.
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key(key));
    QTEST(edit.text(), "expectedText");
    QTEST(g_beeps, "beeps");
}

void TestPSEdit::leavingTheEditClamps()
{
    // Focus has to move between two widgets of one window, so the edit gets a sibling. The window
    // owns both as its children.
    QWidget window;
    auto* edit = new TPSEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    edit->SetMin(10);
    edit->SetMax(610);
    edit->SetValue(30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus events reach a widget only while its window is active; without this the clamp on
    // leaving would not be triggered.
    window.activateWindow();

    edit->setFocus();
    // The selection makes the typed digits replace "30" instead of joining it.
    edit->selectAll();
    QTest::keyClicks(edit, "700");
    QCOMPARE(edit->ExactValue(), 700.0); // typing does not clamp
    other->setFocus();
    QCOMPARE(edit->ExactValue(), 610.0);
    QCOMPARE(edit->text(), QStringLiteral("610"));

    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
    // The emptied text does not change the stored 610, and this is what the edit shows again once
    // it loses the focus.
    QCOMPARE(edit->ExactValue(), 610.0); // an empty text is no number
    other->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("610"));
}

void TestPSEdit::curves_data()
{
    // g(0.5) by hand: 0.5^2, 0.5^4, 0.5^8, 0.5^(1/2), 0.5^(1/4), 0.5^(1/8).
    QTest::addColumn<TPSCurveType>("type");
    QTest::addColumn<TPSCurveDepth>("depth");
    QTest::addColumn<double>("atHalf");
    // The linear row uses the high depth on purpose: the result is still 0.5, so depth has no
    // effect on a linear curve.
    QTest::newRow("linear") << TPSCurveType::ctLinear << TPSCurveDepth::cdHigh << 0.5;
    QTest::newRow("concave low") << TPSCurveType::ctConcave << TPSCurveDepth::cdLow << 0.25;
    QTest::newRow("concave mid") << TPSCurveType::ctConcave << TPSCurveDepth::cdMid << 0.0625;
    QTest::newRow("concave high") << TPSCurveType::ctConcave << TPSCurveDepth::cdHigh << 0.00390625;
    QTest::newRow("convex low") << TPSCurveType::ctConvex << TPSCurveDepth::cdLow << 0.70710678;
    QTest::newRow("convex mid") << TPSCurveType::ctConvex << TPSCurveDepth::cdMid << 0.84089642;
    QTest::newRow("convex high") << TPSCurveType::ctConvex << TPSCurveDepth::cdHigh << 0.91700404;
}

void TestPSEdit::curves()
{
    QFETCH(TPSCurveType, type);
    QFETCH(TPSCurveDepth, depth);
    QFETCH(double, atHalf);
    // CurvePointerFraction() must undo CurveFraction(): concave low takes 0.5 to 0.25 and back to
    // 0.5. The tolerance is there because the table gives the roots to eight decimals.
    QVERIFY(qAbs(CurveFraction(0.5, type, depth) - atHalf) < 1e-7);
    QVERIFY(qAbs(CurvePointerFraction(atHalf, type, depth) - 0.5) < 1e-7);
    // All curves keep the ends of the track fixed, so the minimum and maximum can be reached with
    // the slider whatever the type and depth.
    QCOMPARE(CurveFraction(0, type, depth), 0.0);
    QCOMPARE(CurveFraction(1, type, depth), 1.0);
}

void TestPSEdit::popupLiesUnderTheEdit()
{
    QWidget window;
    auto* edit = new TPSEdit(&window);
    // With the edit away from the window's corner, a popup placed by local instead of parent or
    // screen coordinates would miss its expected place.
    edit->move(40, 4);
    MakeZoomEdit(*edit);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TPSEditForm* form = OpenPopup(*edit);
    QVERIFY(form);
    QCOMPARE(form->OwnerEdit(), edit);
    QVERIFY(edit->ButtonControl()->DropButton()->isChecked());
    QCOMPARE(form->size(), QSize(140, 20));
    const QRect editOnScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    QCOMPARE(form->geometry().right(), editOnScreen.right());
    // QRect::bottom() is the last row inside the rectangle, so the popup's first row lies on the
    // edit's last row. The right edges line up in the same way.
    QCOMPARE(form->geometry().top(), editOnScreen.bottom());
    // The track leaves 10 pixels free at both ends: a form 140 wide has 120 usable pixels, from 10
    // to 130.
    QCOMPARE(form->TrackLeft(), 10);
    QCOMPARE(form->TrackRight(), 130);
    QCOMPARE(form->RulerRect().top(), 10);
    QVERIFY(!form->Dragging());
}

void TestPSEdit::pointerShowsTheValue_data()
{
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("pointerX");
    // trunc(120 * sqrt(0.15) + 10) = trunc(56.47); 128 / 255 * 100 + 10 = 60.2.
    QTest::newRow("zoom 100") << true << 100 << 56;
    // At the ends the root is 0 or 1, which gives x 10 for the minimum and 120 + 10 = 130 for the
    // maximum.
    QTest::newRow("zoom 10") << true << 10 << 10;
    QTest::newRow("zoom 610") << true << 610 << 130;
    QTest::newRow("opacity 128") << false << 128 << 60;
    QTest::newRow("opacity 0") << false << 0 << 10;
}

void TestPSEdit::pointerShowsTheValue()
{
    QFETCH(bool, zoom);
    QFETCH(int, value);
    TPSEdit edit;
    zoom ? MakeZoomEdit(edit) : MakeOpacityEdit(edit);
    edit.SetValue(value);
    edit.show();
    TPSEditForm* form = OpenPopup(edit);
    QVERIFY(form);
    QTEST(form->PointerX(), "pointerX");
    // The pointer's rectangle is shifted left by its tip column, so the tip and not the left edge
    // stands at PointerX().
    QCOMPARE(form->RulerRect().left(), form->PointerX() - TPSEditForm::kRulerTipColumn);
}

void TestPSEdit::draggingThePointerSetsTheValue_data()
{
    QTest::addColumn<int>("dragToX");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("pointerX");
    // x 70 is the middle of the track 10..130: 10 + 600 * 0.5^2.
    QTest::newRow("middle") << 70 << 160 << 70;
    QTest::newRow("left end") << 10 << 10 << 10;
    // Positions beyond the track are held at its ends: x -40 gives the minimum and x 400 the
    // maximum, with the pointer stopping at 10 or 130.
    QTest::newRow("left of the popup") << -40 << 10 << 10;
    QTest::newRow("past the right end") << 400 << 610 << 130;
}

void TestPSEdit::draggingThePointerSetsTheValue()
{
    QFETCH(int, dragToX);
    TPSEdit edit;
    MakeZoomEdit(edit);
    edit.show();
    TPSEditForm* form = OpenPopup(edit);
    QVERIFY(form);
    // Three rows below the pointer's top is on the pointer itself, so the press takes hold of it.
    const QPoint onPointer(form->PointerX(), form->RulerRect().top() + 3);
    QTest::mousePress(form, Qt::LeftButton, {}, onPointer);
    QVERIFY(form->Dragging());
    // 30 puts the pointer at x trunc(120 * sqrt(20 / 600) + 10) = 31; the press
    // reads it back as 10 + 600 * (21 / 120)^2 = 28.4.
    QCOMPARE(onPointer.x(), 31);
    // A press alone can change the value, as 30 becomes 28 here: pointer positions are whole
    // pixels, and 31 stands for 28.4, which is truncated.
    QCOMPARE(edit.Value(), 28);
    // The move goes to row 5, above the pointer's top row. During a drag the value follows x even
    // when the mouse is off the pointer.
    QTest::mouseMove(form, QPoint(dragToX, 5));
    QTEST(edit.Value(), "value");
    QCOMPARE(edit.text(), QString::number(edit.Value()));
    QTEST(form->PointerX(), "pointerX");
    QTest::mouseRelease(form, Qt::LeftButton, {}, QPoint(dragToX, 5));
    QVERIFY(!form->Dragging());
    QCOMPARE(QApplication::activePopupWidget(), form); // stays open
}

void TestPSEdit::popupPaintsGrooveAndPointer()
{
    TPSEdit edit;
    MakeOpacityEdit(edit);
    edit.SetValue(128);
    edit.show();
    TPSEditForm* form = OpenPopup(edit);
    QVERIFY(form);
    const QImage shown = form->grab().toImage();
    const int w = shown.width();
    // The checks below address single pixels. On a screen with a higher pixel ratio the grabbed
    // image would be larger and the coordinates would not fit, which this comparison catches
    // first.
    QCOMPARE(shown.size(), QSize(120, 20));
    const QPalette& p = form->palette();
    const auto at = [&](int x, int y) { return shown.pixel(x, y); };
    const auto c = [&](QPalette::ColorRole role) { return p.color(role).rgb(); };
    // Black frame, then a raised bevel on (1, 1, w - 2, 18).
    QCOMPARE(at(0, 0), qRgb(0, 0, 0));
    QCOMPARE(at(w - 1, 19), qRgb(0, 0, 0));
    QCOMPARE(at(1, 10), c(QPalette::Light));
    QCOMPARE(at(50, 1), c(QPalette::Light));
    QCOMPARE(at(w - 2, 10), c(QPalette::Dark));
    QCOMPARE(at(50, 18), c(QPalette::Dark));
    // The groove: rows 8 and 9 from x 8 to w - 10, a black line on row 9
    // from x 9 to w - 12.
    QCOMPARE(at(8, 8), c(QPalette::Dark));
    // With w = 120 the groove's upper row ends at x 110; x 111 already shows the button colour.
    QCOMPARE(at(w - 10, 8), c(QPalette::Dark));
    QCOMPARE(at(w - 9, 8), c(QPalette::Button));
    QCOMPARE(at(8, 9), c(QPalette::Dark));
    QCOMPARE(at(9, 9), qRgb(0, 0, 0));
    QCOMPARE(at(w - 12, 9), qRgb(0, 0, 0));
    QCOMPARE(at(w - 11, 9), c(QPalette::Dark));
    QCOMPARE(at(50, 7), c(QPalette::Button));
    // The pointer at x 60: tip on row 10, base of 11 pixels on row 15, shadow
    // on row 16.
    const int x = form->PointerX();
    QCOMPARE(x, 60);
    QCOMPARE(at(x, 10), c(QPalette::WindowText));
    // The tip is one pixel wide, so its neighbour still has the button colour. The base runs from
    // x 55 to 65, and x 66 is outside it.
    QCOMPARE(at(x - 1, 10), c(QPalette::Button));
    QCOMPARE(at(x - 5, 15), c(QPalette::WindowText));
    QCOMPARE(at(x + 5, 15), c(QPalette::WindowText));
    QCOMPARE(at(x + 6, 15), c(QPalette::Button));
    QCOMPARE(at(x, 16), c(QPalette::Mid));
    QCOMPARE(at(x, 17), c(QPalette::Button));
}

void TestPSEdit::clickAwayFromThePointerJumps()
{
    TPSEdit edit;
    MakeOpacityEdit(edit);
    edit.show();
    TPSEditForm* form = OpenPopup(edit);
    QVERIFY(form);
    // The value 255 is the maximum, so the pointer starts at the track's end, 75 pixels from the
    // click at x 35.
    QCOMPARE(form->PointerX(), 110);
    QSignalSpy changes(&edit, &TPSEdit::changed);
    QTest::mousePress(form, Qt::LeftButton, {}, QPoint(35, 4));
    QCOMPARE(form->PointerX(), 35);
    // The click at x 35 is (35 - 10) / (110 - 10) = 0.25 along the track. The integer type drops
    // the fraction of 63.75.
    QCOMPARE(edit.Value(), 63); // 25 / 100 * 255 = 63.75
    // Reading the truncated text back must not send a second signal.
    QCOMPARE(changes.count(), 1);
    QTest::mouseRelease(form, Qt::LeftButton, {}, QPoint(35, 4));
}

void TestPSEdit::convexHighScale()
{
    TPSEdit edit;
    edit.SetValueType(TPSValueType::vtFloat);
    edit.SetCurveType(TPSCurveType::ctConvex);
    edit.SetCurveDepth(TPSCurveDepth::cdHigh);
    edit.show();
    TPSEditForm* form = OpenPopup(edit);
    QVERIFY(form);
    QTest::mousePress(form, Qt::LeftButton, {}, QPoint(60, 4)); // middle of 10..110
    // The middle of the track gives 0.5^(1/8) = 0.917004, times 100. The float type keeps the
    // fraction, and the tolerance absorbs the rounding to the six decimals of the text.
    QVERIFY(qAbs(edit.ExactValue() - 91.7004) < 1e-3);
    QTest::mouseRelease(form, Qt::LeftButton, {}, QPoint(60, 4));
}

void TestPSEdit::clickOutsideClosesThePopup()
{
    TPSEdit edit;
    MakeZoomEdit(edit);
    edit.show();
    // QPointer turns null when the form is destroyed, so the test can tell a deleted form from a
    // hidden one.
    QPointer<TPSEditForm> form = OpenPopup(edit);
    QVERIFY(form);
    // The point is given relative to the form and lies left of it and below its 20 rows. An open
    // popup receives such outside clicks itself.
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(-30, 60));
    // The form does not have to be gone when the click returns; this check keeps processing events
    // until it is deleted or the time runs out.
    QTRY_VERIFY(form.isNull());
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!edit.ButtonControl()->DropButton()->isChecked());
    QCOMPARE(edit.Value(), 30);

    // Every click of the button makes a new popup.
    QPointer<TPSEditForm> second = OpenPopup(edit);
    QVERIFY(second);
    QVERIFY(edit.ButtonControl()->DropButton()->isChecked());
}

void TestPSEdit::dropButtonRaisesOnButtonClickFirst()
{
    TPSEdit edit;
    edit.show();
    // Starts as true so that the test also fails if the handler never runs. It turns false only
    // when the signal comes while no popup is active yet.
    bool popupOpenAtSignal = true;
    QObject::connect(
        &edit, &TPSEdit::buttonClicked, [&] { popupOpenAtSignal = QApplication::activePopupWidget() != nullptr; });
    QSignalSpy clicks(&edit, &TPSEdit::buttonClicked);
    QVERIFY(OpenPopup(edit));
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!popupOpenAtSignal);
}

void TestPSEdit::layoutKeepsTheButtonInside()
{
    TPSEdit edit;
    edit.show();
    // A height of 5 is raised to MinimumHeight(), so the later checks of the button start from a
    // usable layout.
    edit.resize(44, 5);
    QCOMPARE(edit.height(), edit.MinimumHeight());
    edit.resize(80, 30);
    const QRect button = edit.ButtonControl()->geometry();
    QCOMPARE(button.width(), TPSEdit::kButtonWidth + 1);
    QVERIFY(edit.rect().contains(button));
    // The button's last column may be at most three pixels short of the edit's last one: at width
    // 80 it is 76 or more, where 79 is the last.
    QVERIFY(button.right() >= edit.width() - 4);
    QCOMPARE(edit.ButtonControl()->DropButton()->geometry(), QRect(QPoint(0, 0), button.size()));
    // The right text margin is the button's width plus 2, which keeps long text from running under
    // the button.
    QCOMPARE(edit.textMargins().right(), button.width() + 2);
    edit.resize(90, 30);
    // A wider edit gives the extra room to the text; the button keeps its width.
    QCOMPARE(edit.ButtonControl()->width(), TPSEdit::kButtonWidth + 1);
}

QTEST_MAIN(TestPSEdit)
#include "tst_psedit.moc"
