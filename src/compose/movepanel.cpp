/*
 * Re-emits the widget's mouse presses, moves and releases as signals, with positions rounded to
 * whole pixels of the row; presses and releases carry the button that changed, moves the set of
 * buttons held.
 */
#include "compose/movepanel.h"

#include <QMouseEvent>

TMovePanel::TMovePanel(QWidget* parent)
    : Panel(QString(), parent)
{
}

void TMovePanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TMovePanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TMovePanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}
