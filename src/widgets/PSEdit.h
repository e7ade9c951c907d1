#pragma once

// TPSEdit: a numeric line edit with a small drop button at its right end. The
// button opens TPSEditForm, a borderless popup under the edit with a groove and
// a pointer; dragging the pointer sets the value along a linear, concave or
// convex scale between Min and Max. The popup closes when it loses activation.

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <stdexcept>

class QToolButton;

enum class TPSCurveType { ctLinear, ctConcave, ctConvex };
// How often the curve is applied: once, twice or three times.
enum class TPSCurveDepth { cdLow, cdMid, cdHigh };
enum class TPSValueType { vtInteger, vtFloat };

// A printf-style format that does not fit one floating-point argument.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Formats value with a printf-style format holding at most one floating-point
// conversion (e, E, f, F, g, G with flags, width and precision; "%%" for a
// percent sign). Any other conversion, a '*' or a second conversion throws
// FormatError. The decimal separator is the one of the default locale.
QString FormatFloat(const QString& format, double value);

// Maps the pointer's fraction of the track to the fraction of the value range
// (the scale g of the slider), and back. Both keep 0 at 0.
double CurveFraction(double pointerFraction, TPSCurveType type, TPSCurveDepth depth);
double CurvePointerFraction(double valueFraction, TPSCurveType type, TPSCurveDepth depth);

// The container at the right end of the edit; DropButton always fills it.
class TPSButtonControl : public QWidget {
    Q_OBJECT
public:
    explicit TPSButtonControl(QWidget* parent);
    QToolButton* DropButton() const { return m_dropButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_dropButton;
};

class TPSEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 66;
    static constexpr int kDefaultHeight = 22;
    static constexpr int kButtonWidth = 16;
    static constexpr int kButtonHeight = 17;

    explicit TPSEdit(QWidget* parent = nullptr);

    double Min() const { return m_min; }
    void SetMin(double min) { m_min = min; }
    double Max() const { return m_max; }
    void SetMax(double max) { m_max = max; }
    // ExactValue truncated toward zero (saturated at the ends of int).
    int Value() const;
    void SetValue(int value) { SetExactValue(value); }
    double ExactValue() const { return m_exactValue; }
    // Stores, clamps into [Min, Max] and shows the value.
    void SetExactValue(double value);
    int SliderWidth() const { return m_sliderWidth; }
    void SetSliderWidth(int width) { m_sliderWidth = width; }
    TPSCurveType CurveType() const { return m_curveType; }
    void SetCurveType(TPSCurveType type) { m_curveType = type; }
    TPSCurveDepth CurveDepth() const { return m_curveDepth; }
    void SetCurveDepth(TPSCurveDepth depth) { m_curveDepth = depth; }
    TPSValueType ValueType() const { return m_valueType; }
    void SetValueType(TPSValueType type);
    QString FormatString() const { return m_formatString; }
    // Throws FormatError when the format cannot take the value; a format whose
    // output does not read back as a number is dropped silently.
    void SetFormatString(const QString& format);
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool on) { m_autoSelect = on; }

    TPSButtonControl* ButtonControl() const { return m_buttonControl; }

    // 4 border lines + the font's text height + a quarter of the smaller of the
    // default font's and this font's text heights + 2.
    int MinimumHeight() const;
    // The key filter: '+', '-', digits, the locale's decimal separator and
    // control characters other than carriage return.
    virtual bool AcceptsKey(QChar key) const;
    // Creates and shows a new popup under the edit.
    virtual void ShowSlider();
    void ButtonClick();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every change of the shown text, raised before ExactValue re-reads it.
    void changed();
    void clicked();
    void doubleClicked();
    // The drop button was clicked; raised before the popup opens.
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdateText();
    void Change();
    void PlaceButton();
    void FitTextArea();

    double m_min = 0;
    double m_max = 100;
    double m_exactValue = 0;
    int m_sliderWidth = 120;
    TPSCurveType m_curveType = TPSCurveType::ctLinear;
    TPSCurveDepth m_curveDepth = TPSCurveDepth::cdLow;
    TPSValueType m_valueType = TPSValueType::vtInteger;
    QString m_formatString = QStringLiteral("%f");
    bool m_autoSelect = true;
    bool m_pressed = false;
    TPSButtonControl* m_buttonControl;
};

// The popup: a raised panel with a groove and a pointer hanging under it. The
// pointer (the Ruler image, 16 x 16 with its tip at column 7) is painted by the
// form; RulerRect() is where that image lies.
class TPSEditForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;
    static constexpr int kRulerSize = 16;
    static constexpr int kRulerTipColumn = 7;

    explicit TPSEditForm(TPSEdit* ownerEdit);

    TPSEdit* OwnerEdit() const { return m_ownerEdit; }
    bool Dragging() const { return m_dragging; }
    int TrackLeft() const { return m_trackLeft; }
    int TrackRight() const { return m_trackRight; }
    QRect RulerRect() const { return m_ruler; }
    // The x of the pointer's tip in popup coordinates.
    int PointerX() const { return m_ruler.left() + m_ruler.width() - 9; }

    void SetPointerX(int p);
    // Puts the pointer where the value fraction x lies on the scale.
    void PlacePointer(double x);
    double PointerFraction() const;
    // Moves the pointer under the mouse (screen x) and writes the value.
    void TrackMouse(int globalX);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void LayoutTrack();
    void FormMouseDown(QMouseEvent* event);
    void RulerMouseDown(QMouseEvent* event);
    void FormMouseMove(QMouseEvent* event);
    void RulerMouseUp();
    void FormDeactivate();

    QPointer<TPSEdit> m_ownerEdit;
    bool m_dragging = false;
    bool m_closing = false;
    int m_trackLeft = 0;
    int m_trackRight = 0;
    QRect m_ruler {0, 0, kRulerSize, kRulerSize};
};
