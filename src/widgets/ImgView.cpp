#include "widgets/ImgView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// 96 dots per inch, so that point sizes of buffer fonts come out as on a
// classic desktop whatever the screen reports.
constexpr int kBufferDotsPerMeter = 3780;

} // namespace

ImgView::ImgView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    UpdateScrollRanges();
}

void ImgView::SetCanvas(QImage canvas)
{
    m_canvas = std::move(canvas);
    Changed();
}

void ImgView::Changed()
{
    UpdateScrollRanges();
    viewport()->update();
}

void ImgView::SetScale(float scale)
{
    if (!(scale > 0.0f) || scale == m_scale) {
        return;
    }
    m_scale = scale;
    UpdateScrollRanges();
    viewport()->update();
    emit ScaleChanged(m_scale);
}

QPoint ImgView::ScrollOffset() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QSizeF ImgView::ScaledCanvasSize() const
{
    if (CanvasEmpty()) {
        return {0.0, 0.0};
    }
    return {m_canvas.width() * double(m_scale), m_canvas.height() * double(m_scale)};
}

QPointF ImgView::CanvasOrigin() const
{
    // Centred along an axis where the scaled canvas fits, scrolled otherwise.
    const QSizeF scaled = ScaledCanvasSize();
    const QSize port = viewport()->size();
    const QPoint scroll = ScrollOffset();
    const double x = scaled.width() <= port.width() ? std::floor((port.width() - scaled.width()) / 2) : -scroll.x();
    const double y = scaled.height() <= port.height() ? std::floor((port.height() - scaled.height()) / 2) : -scroll.y();
    return {x, y};
}

QPointF ImgView::CanvasToView(QPointF canvasPoint) const
{
    return CanvasOrigin() + canvasPoint * double(m_scale);
}

QPointF ImgView::ViewToCanvas(QPointF viewPoint) const
{
    return (viewPoint - CanvasOrigin()) / double(m_scale);
}

QRectF ImgView::CanvasToView(const QRectF& canvasRect) const
{
    return {CanvasToView(canvasRect.topLeft()), CanvasToView(canvasRect.bottomRight())};
}

QRectF ImgView::ViewToCanvas(const QRectF& viewRect) const
{
    return {ViewToCanvas(viewRect.topLeft()), ViewToCanvas(viewRect.bottomRight())};
}

QRectF ImgView::CanvasRectInView() const
{
    if (CanvasEmpty()) {
        return {};
    }
    return CanvasToView(QRectF(0, 0, m_canvas.width(), m_canvas.height()));
}

void ImgView::SetStage(int index, StageKind kind)
{
    m_stages.at(static_cast<std::size_t>(index)) = kind;
    viewport()->update();
}

void ImgView::UpdateScrollRanges()
{
    const QSizeF scaled = ScaledCanvasSize();
    const QSize port = viewport()->size();
    const int w = static_cast<int>(std::ceil(scaled.width()));
    const int h = static_cast<int>(std::ceil(scaled.height()));
    horizontalScrollBar()->setRange(0, std::max(0, w - port.width()));
    horizontalScrollBar()->setPageStep(port.width());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setRange(0, std::max(0, h - port.height()));
    verticalScrollBar()->setPageStep(port.height());
    verticalScrollBar()->setSingleStep(16);
}

void ImgView::RenderBuffer()
{
    const QSize size = viewport()->size();
    if (m_buffer.size() != size) {
        m_buffer = QImage(size, QImage::Format_RGB32);
        m_buffer.setDotsPerMeterX(kBufferDotsPerMeter);
        m_buffer.setDotsPerMeterY(kBufferDotsPerMeter);
    }
    if (m_buffer.isNull()) {
        return;
    }
    for (int i = 0; i < StageCount(); ++i) {
        switch (m_stages[static_cast<std::size_t>(i)]) {
        case StageKind::Background:
            m_buffer.fill(palette().color(QPalette::Window));
            break;
        case StageKind::Custom:
            emit PaintStage(m_buffer, i);
            break;
        case StageKind::Canvas:
            DrawCanvas();
            break;
        }
    }
}

void ImgView::DrawCanvas()
{
    if (CanvasEmpty()) {
        return;
    }
    // The canvas is always drawn opaque: the same pixels read as RGB32 ignore
    // whatever alpha a pattern left in them, without a copy.
    const QImage opaque(
        m_canvas.constBits(), m_canvas.width(), m_canvas.height(), m_canvas.bytesPerLine(), QImage::Format_RGB32);
    QPainter painter(&m_buffer);
    painter.drawImage(CanvasRectInView(), opaque);
}

void ImgView::paintEvent(QPaintEvent*)
{
    RenderBuffer();
    QPainter painter(viewport());
    painter.drawImage(0, 0, m_buffer);
}

void ImgView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void ImgView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ImgView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void ImgView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void ImgView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void ImgView::wheelEvent(QWheelEvent* event)
{
    emit MouseWheel(event->angleDelta().y(), event->modifiers(), event->position().toPoint());
    event->accept();
}

void ImgView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_popupMenu != nullptr) {
        m_popupMenu->exec(event->globalPos());
    }
}
