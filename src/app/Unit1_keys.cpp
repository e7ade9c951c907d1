// The window's keyboard shortcuts, all in one table. Each does what its
// control does, through the control, so the control's value follows (the
// zoom keys move the zoom edit) and a disabled control's key does nothing.

#include "app/Unit1.h"

#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

#include <functional>

namespace {

// Percentage points of zoom a key press adds or takes away.
constexpr int kZoomKeyStep = 10;

} // namespace

void TForm1::CreateShortcuts()
{
    struct Key {
        QKeySequence keys;
        QWidget* scope; // the shortcut works while focus is inside it
        std::function<void()> run;
    };
    const Key keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { SpeedButton3->click(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ImgView, [this] { Setwallpaper1->trigger(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), this, [this] { PSEdit1->SetValue(PSEdit1->Value() + kZoomKeyStep); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), this, [this] { PSEdit1->SetValue(PSEdit1->Value() + kZoomKeyStep); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), this, [this] { PSEdit1->SetValue(PSEdit1->Value() - kZoomKeyStep); }},
        {QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { SpeedButton5->click(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_9), this, [this] { SpeedButton7->click(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { close(); }},
        {QKeySequence(Qt::Key_F11), this, [this] { isFullScreen() ? showNormal() : showFullScreen(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), this, [this] { Undo1->trigger(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this, [this] { Redo1->trigger(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), this, [this] { Redo1->trigger(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_P), this, [this] { Print1->trigger(); }},
    };
    for (const Key& key : keys) {
        auto* shortcut = new QShortcut(key.keys, key.scope);
        shortcut->setContext(key.scope == this ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, key.run);
    }
}
