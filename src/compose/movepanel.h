#pragma once

#include "widgets/panel.h"

// A row of the layers panel: a panel (its caption is the QLabel text) that
// stores the three lock flags its layer's selection band takes and its tab
// order among the rows (the index of its layer in the stack). The setters only store; the row
// forwards its mouse presses, moves and releases in its own coordinates.
class TMovePanel : public Panel {
    Q_OBJECT
public:
    explicit TMovePanel(QWidget* parent = nullptr);

    // True: the layer may be resized (the band shows its handles).
    bool resizelock() const { return m_resizelock; }
    void setResizelock(bool value) { m_resizelock = value; }
    // True: the layer cannot be moved.
    bool draglock() const { return m_draglock; }
    void setDraglock(bool value) { m_draglock = value; }
    // True: corner drags may change the aspect ratio; false: they keep it.
    bool freeresize() const { return m_freeresize; }
    void setFreeresize(bool value) { m_freeresize = value; }
    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int order) { m_tabOrder = order; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_resizelock = false;
    bool m_draglock = false;
    bool m_freeresize = false;
    int m_tabOrder = 0;
};
