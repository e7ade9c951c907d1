#include "widgets/panel.h"

#include "widgets/click_keys.h"

#include <QMouseEvent>

Panel::Panel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    SetColor(m_color);
}

void Panel::SetColor(const QColor& color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void Panel::SetFontColor(const QColor& color)
{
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
