/*
 * Paints a stored picture by the placement in force and turns mouse and keyboard input into
 * signals. SetBitmap and SetPlacement store a value and ask for a repaint; the drawing follows
 * later, in paintEvent through DrawBitmap. Clicked comes from a left release or a click key,
 * MouseDown from a press.
 */
#include "widgets/image_control.h"

#include "raster/color32.h"
#include "widgets/click_keys.h"

#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent)
{
}

void ImageControl::SetBitmap(const QImage& bitmap)
{
    // A null picture stays null, which is what paintEvent tests to draw nothing.
    m_bitmap = bitmap.isNull() ? QImage() : bitmap.convertToFormat(kBitmapFormat);
    update();
}

void ImageControl::SetPlacement(Placement placement)
{
    m_placement = placement;
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (m_bitmap.isNull()) {
        return;
    }
    {
        // The inner block ends this painter before DrawFocusFrame gets the widget, as a paint
        // device takes one active painter at a time.
        QPainter painter(this);
        DrawBitmap(painter);
    }
    DrawFocusFrame(this);
}

void ImageControl::DrawBitmap(QPainter& painter)
{
    switch (m_placement) {
    case Placement::TopLeft:
        painter.drawImage(0, 0, m_bitmap);
        break;
    case Placement::Center:
        painter.drawImage((width() - m_bitmap.width()) / 2, (height() - m_bitmap.height()) / 2, m_bitmap);
        break;
    case Placement::Fit: {
        // A 400 x 200 picture in a 100 x 100 control becomes 100 x 50, drawn at 0, 25.
        const QSize fitted = m_bitmap.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_bitmap);
        break;
    }
    case Placement::Tiled:
        painter.drawTiledPixmap(rect(), QPixmap::fromImage(m_bitmap));
        break;
    }
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Clicked();
    }
}

void ImageControl::keyPressEvent(QKeyEvent* event)
{
    if (IsClickKey(event))
        emit Clicked();
    else
        QWidget::keyPressEvent(event);
}
