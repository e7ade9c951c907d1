/*
 * Keeps a text label at a fixed gap from its parent's bottom-left corner by filtering the parent's
 * resize events; the parent must not be null.
 */
#include "widgets/corner_note.h"

#include <QEvent>

namespace {

constexpr int kCornerGap = 8; // pixels from the parent's left and bottom edges

} // namespace

CornerNote::CornerNote(QWidget* parent)
    : QLabel(parent)
{
    parent->installEventFilter(this);
    hide();
}

void CornerNote::Show(const QString& text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(text);
    // Place computes from the label's height, so the label takes the new text's size first.
    adjustSize();
    Place();
    show();
    raise();
}

bool CornerNote::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        Place();
    return QLabel::eventFilter(watched, event);
}

void CornerNote::Place()
{
    move(kCornerGap, parentWidget()->height() - height() - kCornerGap);
}
