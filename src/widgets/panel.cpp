/*
 * Shows a caption on a coloured ground by way of the widget's palette, and acts as a button.
 * SetColor derives the caption's colour from the background until SetFontColor is called, which
 * ends that for good. A left release inside the panel or a click key raises Clicked; the focus
 * frame goes over the label's own painting.
 */
#include "widgets/panel.h"

#include "widgets/click_keys.h"

#include <QMouseEvent>

#include <cmath>

Panel::Panel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    // Without this a label leaves its background unpainted, and the Window colour set by SetColor
    // would not show.
    setAutoFillBackground(true);
    SetColor(m_color);
}

namespace {

// WCAG 2's relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const QColor& color)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

QColor ReadableTextOn(const QColor& background)
{
    // Contrast (L1 + 0.05) / (L2 + 0.05): with black (L + 0.05) / 0.05, with
    // white 1.05 / (L + 0.05); the two are equal where L + 0.05 = sqrt(0.0525).
    const double luminance = RelativeLuminance(background);
    // The comparison is squared to spare the root: luminance 0.18 gives 0.0529, so black text;
    // 0.17 gives 0.0484, so white.
    return (luminance + 0.05) * (luminance + 0.05) > 0.0525 ? QColor(Qt::black) : QColor(Qt::white);
}

void Panel::SetColor(const QColor& color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    if (!m_fontColorChosen)
        p.setColor(QPalette::WindowText, ReadableTextOn(color));
    setPalette(p);
}

void Panel::SetFontColor(const QColor& color)
{
    m_fontColorChosen = true;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Clicked();
    }
}

void Panel::keyPressEvent(QKeyEvent* event)
{
    if (IsClickKey(event))
        emit Clicked();
    else
        QLabel::keyPressEvent(event);
}

void Panel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    DrawFocusFrame(this);
}
