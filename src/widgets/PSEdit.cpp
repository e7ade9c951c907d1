/*
 * Keeps typed text, a stored double and a slider pointer in step with one another. A value set by
 * code or by dragging goes through SetExactValue, which clamps it and writes the text if that
 * differs; the text's change signal then runs Change, which reads the text back, so the value
 * takes on the rounding of its display. Typed text reaches Change as well, but is not clamped
 * until the edit loses the focus. A popup is made for each showing; it reads the value when it
 * paints, writes it during a drag and deletes itself once hidden.
 */
#include "widgets/PSEdit.h"

#include "platform/beep.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The value as the text reads in the default locale; group separators and
// non-finite results are refused.
bool ReadNumber(const QString& text, double& number)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double read = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(read))
        return false;
    number = read;
    return true;
}

// Relies on the order of the enumerators: cdLow is 0 and gives 1, cdHigh is 2 and gives 3.
// Reordering them would change the curves.
int Repeats(TPSCurveDepth depth)
{
    return static_cast<int>(depth) + 1;
}

// The small arrow of the drop button, pointing right like a menu arrow.
QIcon DropArrowIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPointF arrow[] = {{2, 0}, {6, 4}, {2, 8}};
    painter.drawPolygon(arrow, 3);
    return QIcon(pixmap);
}

} // namespace

// Copies plain characters and hands the conversion, cut out with its flags, width and precision,
// to asprintf. A format without a conversion comes back as plain text. "%.2f%%" with 12.5 gives
// "12.50%".
QString FormatFloat(const QString& format, double value)
{
    const QString decimalPoint = QLocale().decimalPoint();
    QString result;
    bool converted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            result += c;
            continue;
        }
        // This test comes before the flag scan, where the second '%' would count as a bad
        // conversion letter and throw.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        // %[flags][width][.precision]conversion
        qsizetype j = i + 1;
        while (j < format.size() && QStringView(u"-+ #0").contains(format[j]))
            ++j;
        while (j < format.size() && format[j].isDigit())
            ++j;
        if (j < format.size() && format[j] == u'.') {
            ++j;
            while (j < format.size() && format[j].isDigit())
                ++j;
        }
        if (j >= format.size() || !QStringView(u"eEfFgG").contains(format[j]))
            throw FormatError("Format '" + format.toStdString() + "' invalid or incompatible with argument");
        if (converted)
            throw FormatError("No argument for format '" + format.toStdString() + "'");
        converted = true;
        const QString conversion = format.mid(i, j - i + 1);
        // asprintf writes a '.' whatever the locale, so the point is swapped afterwards, and only
        // in this piece. With a decimal comma, "v. %.1f" and 2.5 give "v. 2,5".
        QString piece = QString::asprintf(conversion.toLatin1().constData(), value);
        if (decimalPoint != u".")
            piece.replace(u'.', decimalPoint);
        result += piece;
        i = j;
    }
    return result;
}

// Squares the fraction or takes its root once per depth step; ctLinear leaves it alone. With
// ctConcave and cdMid, 0.5 becomes 0.25 and then 0.0625, so low values get more of the track. A
// negative input would make sqrt return NaN; the clamp in TrackMouse keeps it out during a drag.
double CurveFraction(double pointerFraction, TPSCurveType type, TPSCurveDepth depth)
{
    double f = pointerFraction;
    if (f == 0)
        return f;
    for (int i = 0; i < Repeats(depth); ++i) {
        if (type == TPSCurveType::ctConcave)
            f = f * f;
        else if (type == TPSCurveType::ctConvex)
            f = std::sqrt(f);
    }
    return f;
}

// Undoes CurveFraction by applying the opposite operation just as often: with ctConcave and cdMid,
// 0.0625 goes to 0.25 and back to 0.5. Change both functions together, or the pointer would jump
// after a drag.
double CurvePointerFraction(double valueFraction, TPSCurveType type, TPSCurveDepth depth)
{
    double x = valueFraction;
    if (x == 0)
        return x;
    for (int i = 0; i < Repeats(depth); ++i) {
        if (type == TPSCurveType::ctConcave)
            x = std::sqrt(x);
        else if (type == TPSCurveType::ctConvex)
            x = x * x;
    }
    return x;
}

TPSButtonControl::TPSButtonControl(QWidget* parent)
    : QWidget(parent)
    , m_dropButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("ButtonControl"));
    m_dropButton->setObjectName(QStringLiteral("DropButton"));
    m_dropButton->setIcon(DropArrowIcon());
    m_dropButton->setIconSize(QSize(8, 8));
    m_dropButton->setCheckable(true);
    // A click on the button must not take the focus from the edit, or focusOutEvent would commit
    // half-typed text.
    m_dropButton->setFocusPolicy(Qt::NoFocus);
    m_dropButton->setCursor(Qt::ArrowCursor);
    resize(TPSEdit::kButtonWidth, TPSEdit::kButtonHeight);
}

void TPSButtonControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_dropButton->setGeometry(0, 0, width(), height());
}

TPSEdit::TPSEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_buttonControl(new TPSButtonControl(this))
{
    // Set before the connect, so changed is not raised; "0" matches the initial m_exactValue.
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, &TPSEdit::Change);
    connect(m_buttonControl->DropButton(), &QToolButton::clicked, this, &TPSEdit::ButtonClick);
    setMinimumHeight(MinimumHeight());
    resize(kDefaultWidth, std::max(kDefaultHeight, MinimumHeight()));
    PlaceButton();
}

int TPSEdit::Value() const
{
    const double truncated = std::trunc(m_exactValue);
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    // The clamp is needed because casting a double outside int's range is undefined. 3e9 gives
    // 2147483647, and -2.7 gives -2.
    return static_cast<int>(std::clamp(truncated, kLowest, kHighest));
}

void TPSEdit::SetExactValue(double value)
{
    m_exactValue = value;
    if (m_exactValue < m_min)
        m_exactValue = m_min;
    if (m_exactValue > m_max)
        m_exactValue = m_max;
    // If this changes the text, Change has re-read it before the call returns: in vtInteger mode
    // 3.7 is shown as "3" and then stored as 3.
    UpdateText();
}

void TPSEdit::SetValueType(TPSValueType type)
{
    m_valueType = type;
    UpdateText();
}

void TPSEdit::SetFormatString(const QString& format)
{
    // Tries the format out on the current value. A FormatError leaves before m_formatString is
    // touched, and "%.1f mm" is dropped because "5.0 mm" is no number, which Change could not read
    // back.
    const QString shown = FormatFloat(format, m_exactValue);
    double number = 0;
    if (!ReadNumber(shown, number))
        return;
    m_formatString = format;
    UpdateText();
}

void TPSEdit::UpdateText()
{
    const QString shown
        = m_valueType == TPSValueType::vtInteger ? QString::number(Value()) : FormatFloat(m_formatString, m_exactValue);
    if (shown != text())
        setText(shown);
}

// Runs for typing and for setText alike. Text that is no number yet, such as a lone "-", leaves
// the last readable value in place. Nothing is clamped here, since "5" on the way to "50" may lie
// below Min; focusOutEvent does that.
void TPSEdit::Change()
{
    emit changed();
    double number = 0;
    if (ReadNumber(text(), number))
        m_exactValue = number;
}

int TPSEdit::MinimumHeight() const
{
    constexpr int kBorderLines = 4; // four system borders of one pixel
    const int own = fontMetrics().height();
    const int screen = QFontMetrics(QApplication::font()).height();
    return kBorderLines + own + std::min(screen, own) / 4 + 2;
}

bool TPSEdit::AcceptsKey(QChar key) const
{
    constexpr char16_t kCarriageReturn = 13;
    if (key == u'+' || key == u'-' || (key >= u'0' && key <= u'9'))
        return true;
    if (QLocale().decimalPoint() == QString(key))
        return true;
    return key.unicode() < 32 && key.unicode() != kCarriageReturn;
}

void TPSEdit::ShowSlider()
{
    auto* form = new TPSEditForm(this);
    form->show();
}

void TPSEdit::ButtonClick()
{
    emit buttonClicked();
    // The click has already toggled the checkable button, so it is set down explicitly until
    // FormDeactivate releases it. setChecked does not raise clicked, so this slot does not run
    // again.
    m_buttonControl->DropButton()->setChecked(true);
    ShowSlider();
}

QSize TPSEdit::sizeHint() const
{
    return {kDefaultWidth, std::max(kDefaultHeight, MinimumHeight())};
}

QSize TPSEdit::minimumSizeHint() const
{
    return {kButtonWidth + 8, MinimumHeight()};
}

void TPSEdit::keyPressEvent(QKeyEvent* event)
{
    // Only keys that type a character go through the filter; shortcuts with
    // Ctrl type control characters, which the filter accepts anyway.
    const QString typed = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!typed.isEmpty() && !shortcut && !AcceptsKey(typed.front())) {
        PlatformBeep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TPSEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Returning from the popup or another window is no new entry.
    const bool reentry = event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
    if (m_autoSelect && !reentry && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TPSEdit::focusOutEvent(QFocusEvent* event)
{
    const bool leaving = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    // Commits the text: with Max 100, "250" becomes 100. Unreadable text gives way to the last
    // value Change could read, so typing "-" over 12 brings 12 back. A switch to a popup or
    // another window leaves the text as typed.
    if (leaving) {
        double number = 0;
        SetExactValue(ReadNumber(text(), number) ? number : m_exactValue);
    }
    QLineEdit::focusOutEvent(event);
}

void TPSEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setMinimumHeight(MinimumHeight());
        PlaceButton();
    }
}

void TPSEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TPSEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton;
}

void TPSEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // In a double click Qt sends mouseDoubleClickEvent in place of the second press, so m_pressed
    // stays false and the second release raises no further clicked.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

void TPSEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

// The button takes the right end of the area inside the frame, full height,
// one pixel wider than the button control's native 16 pixels.
void TPSEdit::PlaceButton()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int buttonWidth = kButtonWidth + 1;
    // An edit of 66 by 22 with a frame of 2 puts the button at x 47, 17 wide and 18 high.
    // FitTextArea reads this new width, so it has to come after.
    m_buttonControl->setGeometry(width() - frame - buttonWidth, frame, buttonWidth, height() - 2 * frame);
    FitTextArea();
}

// The text ends 2 pixels before the button.
void TPSEdit::FitTextArea()
{
    setTextMargins(0, 0, m_buttonControl->width() + 2, 0);
}

// The popup has no parent, so the edit does not delete it. m_ownerEdit is a QPointer that turns
// null if the edit goes first, hence the null checks.
TPSEditForm::TPSEditForm(TPSEdit* ownerEdit)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_ownerEdit(ownerEdit)
{
    setObjectName(QStringLiteral("PSEditForm"));
    setFocusPolicy(Qt::NoFocus);
}

void TPSEditForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

// The right edge lines up with the edit's right edge; the top overlaps the
// edit's lower edge by one pixel.
void TPSEditForm::FormShow()
{
    const int sliderWidth = m_ownerEdit ? m_ownerEdit->SliderWidth() : 120;
    QPoint origin;
    if (m_ownerEdit) {
        const QPoint edit = m_ownerEdit->mapToGlobal(QPoint(0, 0));
        // An edit of 66 by 22 at screen (200, 100) with a 120-pixel slider puts the popup at (146,
        // 121).
        origin = QPoint(edit.x() + m_ownerEdit->width() - sliderWidth, edit.y() + m_ownerEdit->height() - 1);
    }
    setGeometry(origin.x(), origin.y(), sliderWidth, kHeight);
    LayoutTrack();
}

// The groove lies 7 pixels inside the bevel; the track runs from 2 pixels
// inside the groove's left end to 1 pixel inside its right end.
void TPSEditForm::LayoutTrack()
{
    // A width of 120 gives a groove from 8 up to 111 and a track from 10 to 110. Ten pixels go at
    // each end, so the slider must be wider than 20, or PointerFraction has no length to divide
    // by. paintEvent works out the same groove on its own and has to agree.
    const QRect bevel(QPoint(1, 1), QPoint(width() - 3, height() - 3));
    const int grooveLeft = bevel.left() + 7;
    const int grooveRight = bevel.right() + 1 - 7; // exclusive
    m_trackLeft = grooveLeft + 2;
    m_trackRight = grooveRight - 1;
    m_ruler.moveTop(height() / 2);
}

void TPSEditForm::SetPointerX(int p)
{
    // The inverse of PointerX: the tip lies 16 - 9 = 7 columns into the image, so p = 60 puts its
    // left edge at 53.
    m_ruler.moveLeft(p - m_ruler.width() + 9);
    update();
}

// The stored value may be typed text that is not clamped yet, so the fraction is clamped before
// the curve. On a track from 10 to 110 with ctConcave and cdLow, 0.25 becomes 0.5 and the tip goes
// to 60.
void TPSEditForm::PlacePointer(double x)
{
    const TPSEdit* edit = m_ownerEdit;
    if (edit)
        x = CurvePointerFraction(std::clamp(x, 0.0, 1.0), edit->CurveType(), edit->CurveDepth());
    SetPointerX(static_cast<int>(std::trunc((m_trackRight - m_trackLeft) * x + m_trackLeft)));
}

double TPSEditForm::PointerFraction() const
{
    const double f = double(PointerX() - m_trackLeft) / (m_trackRight - m_trackLeft);
    if (!m_ownerEdit)
        return f;
    return CurveFraction(f, m_ownerEdit->CurveType(), m_ownerEdit->CurveDepth());
}

void TPSEditForm::TrackMouse(int globalX)
{
    // Dragging past an end of the track keeps the tip there, which holds the value at Min or Max.
    const int x = std::clamp(globalX - mapToGlobal(QPoint(0, 0)).x(), m_trackLeft, m_trackRight);
    SetPointerX(x);
    if (m_ownerEdit) {
        TPSEdit* edit = m_ownerEdit;
        edit->SetExactValue(edit->Min() + PointerFraction() * (edit->Max() - edit->Min()));
    }
}

void TPSEditForm::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());

    painter.setPen(Qt::black);
    painter.drawRect(0, 0, w - 1, h - 1);

    // A raised bevel on (1, 1, w - 2, h - 2); each stroke leaves out its end
    // point, so the corners go to the stroke that starts there.
    const int left = 1;
    const int top = 1;
    const int right = w - 2;
    const int bottom = h - 2;
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(left, bottom, left, top + 1);
    painter.drawLine(left, top, right - 1, top);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(right, top, right, bottom - 1);
    painter.drawLine(right, bottom, left + 1, bottom);

    LayoutTrack();
    const int middle = h / 2;
    const int grooveLeft = left + 7;
    const int grooveRight = right - 7; // exclusive
    painter.fillRect(QRect(grooveLeft, middle - 2, grooveRight - grooveLeft, 2), palette().color(QPalette::Dark));
    painter.setPen(Qt::black);
    painter.drawLine(grooveLeft + 1, middle - 1, grooveRight - 3, middle - 1);

    // During a drag the pointer stays under the mouse; otherwise it follows the stored value,
    // which may have lost its fraction. On a linear track from 10 to 110 with limits 0 and 10, x =
    // 45 means 3.5; stored as 3, it belongs at x = 40.
    if (!m_dragging && m_ownerEdit) {
        const TPSEdit* edit = m_ownerEdit;
        PlacePointer((edit->ExactValue() - edit->Min()) / (edit->Max() - edit->Min()));
    }

    // The pointer: an upward triangle, tip at column 7 of row 0, base on row 5
    // from column 2 to 12, a grey shadow row under it.
    const QPoint at = m_ruler.topLeft();
    for (int row = 0; row <= 5; ++row) {
        painter.fillRect(
            QRect(at.x() + kRulerTipColumn - row, at.y() + row, 2 * row + 1, 1), palette().color(QPalette::WindowText));
    }
    painter.fillRect(QRect(at.x() + 2, at.y() + 6, 11, 1), palette().color(QPalette::Mid));
}

void TPSEditForm::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // An open popup also receives presses made outside it. Closing hides it, and hideEvent does
    // the cleanup.
    if (!rect().contains(at)) {
        close();
        return;
    }
    if (m_ruler.contains(at))
        RulerMouseDown(event);
    else
        FormMouseDown(event);
}

void TPSEditForm::mouseMoveEvent(QMouseEvent* event)
{
    FormMouseMove(event);
}

void TPSEditForm::mouseReleaseEvent(QMouseEvent*)
{
    RulerMouseUp();
}

void TPSEditForm::FormMouseDown(QMouseEvent* event)
{
    SetPointerX(event->position().toPoint().x());
    m_dragging = true;
    TrackMouse(qRound(event->globalPosition().x()));
}

void TPSEditForm::RulerMouseDown(QMouseEvent* event)
{
    m_dragging = true;
    TrackMouse(qRound(event->globalPosition().x()));
}

void TPSEditForm::FormMouseMove(QMouseEvent* event)
{
    if (m_dragging)
        TrackMouse(qRound(event->globalPosition().x()));
}

void TPSEditForm::RulerMouseUp()
{
    m_dragging = false;
}

void TPSEditForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    FormDeactivate();
}

// A popup closes on any press outside it, on Escape and when the program
// loses the focus; then the drop button rises and the popup goes away.
void TPSEditForm::FormDeactivate()
{
    // The popup may be hidden again before the deferred deletion runs; the flag limits the cleanup
    // to one pass.
    if (m_closing)
        return;
    m_closing = true;
    if (m_ownerEdit)
        m_ownerEdit->ButtonControl()->DropButton()->setChecked(false);
    // Deferred, because this runs inside the popup's own hideEvent.
    deleteLater();
}
