/*
 * Draws a composition through a bitmap buffer: a change to the canvas, scale, stages or scroll
 * position only requests an update, and the next paint event renders the stages and copies the
 * buffer to the viewport. CanvasOrigin, worked out afresh from the scroll bars, scale and viewport
 * size, is the base of both drawing and mouse mapping, so the two agree on where the canvas lies.
 * The scroll ranges are derived from the same sizes and must be refreshed whenever one of them
 * changes. Mouse events pass through the composition before they leave as signals.
 */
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
    // paintEvent covers the whole viewport with the buffer, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves reach the layers with no button held too.
    viewport()->setMouseTracking(true);
    // Hooks the view's own composition, which m_composition already points to, to Changed.
    SetComposition(nullptr);
}

ImgView::~ImgView()
{
    // A composition that is not owned may outlive the view, and its callback holds `this`.
    m_composition->onChanged = nullptr;
}

void ImgView::SetComposition(Composition* composition)
{
    // The old composition is written to here, so it must still exist when another replaces it.
    // Left hooked, it would go on updating a view that no longer shows it.
    m_composition->onChanged = nullptr;
    m_composition = composition != nullptr ? composition : &m_ownComposition;
    m_composition->onChanged = [this] { Changed(); };
    Changed();
}

void ImgView::SetCanvas(QImage canvas)
{
    m_composition->SetCanvas(std::move(canvas));
}

void ImgView::Changed()
{
    if (m_changeHolds > 0) {
        m_heldChange = true;
        // Stays set once the canvas was empty at any held call, even if it is filled again before
        // the hold ends.
        m_heldEmptyCanvas = m_heldEmptyCanvas || CanvasEmpty();
        return;
    }
    UpdateScrollRanges();
    viewport()->update();
}

ImgView::ChangeHold::ChangeHold(ImgView& view)
    : m_view(view)
{
    ++m_view.m_changeHolds;
}

ImgView::ChangeHold::~ChangeHold()
{
    // With nested holds only the outermost one goes on, and only if a change was noted.
    if (--m_view.m_changeHolds > 0 || !m_view.m_heldChange)
        return;
    // Must come before the ranges are set anew, as setRange only clamps: a value of 300 would
    // survive a new range of 0 to 500.
    if (m_view.m_heldEmptyCanvas) {
        m_view.horizontalScrollBar()->setValue(0);
        m_view.verticalScrollBar()->setValue(0);
    }
    m_view.m_heldChange = false;
    m_view.m_heldEmptyCanvas = false;
    m_view.Changed();
}

void ImgView::SetScale(float scale)
{
    // Written as a negation so that NaN is refused as well. ViewToCanvas divides by the scale and
    // relies on it being above zero.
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
    const QImage& canvas = m_composition->Canvas();
    return {canvas.width() * double(m_scale), canvas.height() * double(m_scale)};
}

QPointF ImgView::CanvasOrigin() const
{
    // Centred along an axis where the scaled canvas fits, scrolled otherwise.
    const QSizeF scaled = ScaledCanvasSize();
    const QSize port = viewport()->size();
    const QPoint scroll = ScrollOffset();
    // A canvas 601 wide at scale 0.5 is 300.5 wide; in a port of 800 it starts at floor(249.75) =
    // 249. Once it is wider than the port, the scroll value moves it left.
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
    const QImage& canvas = m_composition->Canvas();
    return CanvasToView(QRectF(0, 0, canvas.width(), canvas.height()));
}

ViewMapping ImgView::Mapping() const
{
    return ViewMapping::Zoom(double(m_scale), CanvasOrigin());
}

void ImgView::SetStage(int index, StageKind kind)
{
    // An index out of range throws from at().
    m_stages.at(static_cast<std::size_t>(index)) = kind;
    viewport()->update();
}

void ImgView::UpdateScrollRanges()
{
    const QSizeF scaled = ScaledCanvasSize();
    const QSize port = viewport()->size();
    // Rounded up so that a partly covered last pixel can be scrolled to: 1001 at 0.5 gives 501,
    // and a port of 400 then scrolls from 0 to 101.
    const int w = static_cast<int>(std::ceil(scaled.width()));
    const int h = static_cast<int>(std::ceil(scaled.height()));
    horizontalScrollBar()->setRange(0, std::max(0, w - port.width()));
    horizontalScrollBar()->setPageStep(port.width());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setRange(0, std::max(0, h - port.height()));
    verticalScrollBar()->setPageStep(port.height());
    verticalScrollBar()->setSingleStep(16);
}

QSize ImgView::BufferSize() const
{
    const QSize port = viewport()->size();
    const qreal ratio = viewport()->devicePixelRatioF();
    // Rounded up so the buffer leaves no uncovered edge: 801 view pixels at a ratio of 1.5 need
    // 1202.
    return {static_cast<int>(std::ceil(port.width() * ratio)), static_cast<int>(std::ceil(port.height() * ratio))};
}

// The canvas starts on a whole device pixel (at a ratio of 1.5 a view pixel
// may fall on half of one), so a canvas at one device pixel per canvas pixel
// is not stretched by the rounding of its edges.
ViewMapping ImgView::DeviceMapping() const
{
    const double ratio = m_buffer.devicePixelRatio();
    const QPointF origin = CanvasOrigin() * ratio;
    // An origin of 249 at a ratio of 1.5 is 373.5 and becomes 374. Mapping keeps the unrounded
    // origin, so the two can differ by up to half a device pixel.
    return ViewMapping::Zoom(double(m_scale) * ratio, QPointF(std::round(origin.x()), std::round(origin.y())));
}

void ImgView::RenderBuffer()
{
    const QSize size = BufferSize();
    const qreal ratio = viewport()->devicePixelRatioF();
    // The bitmap is kept between repaints while size and ratio stay the same. A new one starts
    // with undefined pixels, which the stages have to cover.
    if (m_buffer.size() != size || m_buffer.devicePixelRatio() != ratio) {
        m_buffer = QImage(size, QImage::Format_RGB32);
        // 96 / 0.0254 is about 3779.5 dots per metre, rounded up.
        m_buffer.setDotsPerMeterX(kBufferDotsPerMeter);
        m_buffer.setDotsPerMeterY(kBufferDotsPerMeter);
        m_buffer.setDevicePixelRatio(ratio);
    }
    // Null for a viewport without area or when memory ran out.
    if (m_buffer.isNull()) {
        return;
    }
    for (int i = FirstShownStage(); i < StageCount(); ++i) {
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

int ImgView::FirstShownStage() const
{
    for (int i = StageCount() - 1; i >= 0; --i) {
        // Searching from the end finds the last Canvas stage, and the search stops there either
        // way: if that canvas leaves part of the buffer bare, every stage is drawn.
        if (m_stages[static_cast<std::size_t>(i)] == StageKind::Canvas)
            return !CanvasEmpty() && CanvasPixelRect(*m_composition, DeviceMapping()).contains(m_buffer.rect()) ? i : 0;
    }
    return 0;
}

// The canvas and the layers are drawn in device pixels, so on a screen of
// two device pixels per view pixel a canvas at 50 % shows every one of its
// pixels. The painter must not scale by the ratio again: the buffer is
// painted on as a plain bitmap meanwhile.
void ImgView::DrawCanvas()
{
    const ViewMapping mapping = DeviceMapping();
    const qreal ratio = m_buffer.devicePixelRatio();
    m_buffer.setDevicePixelRatio(1);
    {
        // The inner scope ends the painter before the ratio is put back.
        QPainter painter(&m_buffer);
        RenderComposition(painter, *m_composition, mapping, m_buffer.rect(), ratio);
    }
    m_buffer.setDevicePixelRatio(ratio);
}

void ImgView::paintEvent(QPaintEvent*)
{
    RenderBuffer();
    QPainter painter(viewport());
    // The buffer carries its device pixel ratio, so it is drawn at the viewport's size in view
    // pixels.
    painter.drawImage(0, 0, m_buffer);
}

void ImgView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void ImgView::scrollContentsBy(int, int)
{
    // The contents are not shifted; CanvasOrigin reads the new scroll values at the repaint.
    viewport()->update();
}

LayerMouseEvent ImgView::LayerEvent(const QMouseEvent* event) const
{
    const QPoint p = event->position().toPoint();
    return {event->button(), event->buttons(), event->modifiers(), p.x(), p.y(), Mapping()};
}

void ImgView::mousePressEvent(QMouseEvent* event)
{
    // Taken once, before the layers act, so the signal reports the same position even if a layer
    // scrolls or rescales the view.
    const LayerMouseEvent e = LayerEvent(event);
    m_composition->MouseDown(e);
    emit MouseDown(e.button, e.modifiers, e.x, e.y);
}

void ImgView::mouseMoveEvent(QMouseEvent* event)
{
    const LayerMouseEvent e = LayerEvent(event);
    m_composition->MouseMove(e);
    emit MouseMove(e.buttons, e.modifiers, e.x, e.y);
}

void ImgView::mouseReleaseEvent(QMouseEvent* event)
{
    const LayerMouseEvent e = LayerEvent(event);
    m_composition->MouseUp(e);
    emit MouseUp(e.button, e.modifiers, e.x, e.y);
}

void ImgView::wheelEvent(QWheelEvent* event)
{
    emit MouseWheel(event->angleDelta().y(), event->modifiers(), event->position().toPoint());
    // Accepted so that the wheel does not go on to the parent widget.
    event->accept();
}

void ImgView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_popupMenu == nullptr) {
        return;
    }
    // Where the menu opens on the press (X11), its loop takes the release:
    // end the press here, so that no layer (the band) stays in a drag.
    if (m_composition->MouseCapture() != nullptr) {
        const QPoint p = event->pos();
        // The release is passed on in the same order as a real one, layers first and then the
        // signal, with no button left held.
        m_composition->MouseUp({Qt::RightButton, Qt::NoButton, event->modifiers(), p.x(), p.y(), Mapping()});
        emit MouseUp(Qt::RightButton, event->modifiers(), p.x(), p.y());
    }
    m_popupMenu->exec(event->globalPos());
}
