#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

// An image control: a widget that holds a bitmap and shows it. Hidden
// instances serve only as holders of built-in pictures. A click raises
// Clicked, as do the click keys when it has the focus (click_keys.h).
class ImageControl : public QWidget {
    Q_OBJECT
public:
    enum class Placement {
        TopLeft, // drawn at 0, 0 at its own size, clipped by the control
        Center, // at its own size, centred
        Fit, // scaled to fit inside the control, proportions kept, centred
        Tiled, // repeated from the top-left corner over the whole control
    };

    explicit ImageControl(QWidget* parent = nullptr);

    QImage& Bitmap() { return m_bitmap; }
    const QImage& Bitmap() const { return m_bitmap; }
    // Takes the picture as a 32-bit ARGB bitmap and repaints.
    void SetBitmap(const QImage& bitmap);
    Placement BitmapPlacement() const { return m_placement; }
    void SetPlacement(Placement placement);

signals:
    void Clicked();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DrawBitmap(QPainter& painter);

    QImage m_bitmap;
    Placement m_placement = Placement::TopLeft;
};
