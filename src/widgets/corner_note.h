#pragma once

#include <QLabel>

// A short note in the bottom-left corner of its parent (a view's viewport),
// kept there as the parent changes size, as when scroll bars come and go.
class CornerNote : public QLabel {
public:
    explicit CornerNote(QWidget* parent);

    // Shows `text` in the corner; an empty text hides the note.
    void Show(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
};
