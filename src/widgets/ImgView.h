#pragma once

#include "raster/composition.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <vector>

class QMenu;

// The composition view: a composition (the canvas bitmap and its layer stack)
// shown at a scale inside a scrollable viewport. Every repaint renders the paint stages, in order, into
// the buffer (a bitmap of the viewport's size in device pixels) and then shows
// the buffer; stages that the canvas would paint over entirely are left out
// (a Custom stage is then not raised). A canvas smaller than the viewport at the current scale is
// centred; a larger one scrolls.
//
// View pixels are the viewport's own coordinates; canvas pixels are the
// canvas bitmap's. CanvasToView and ViewToCanvas convert between them through
// the scale and the scroll position.
// The zoom control's range and start, in percent of the canvas's own size.
inline constexpr int kMinZoomPercent = 10;
inline constexpr int kMaxZoomPercent = 610;
inline constexpr int kStartZoomPercent = 30;
inline constexpr int kFullZoomPercent = 100; // one canvas pixel to one view pixel

class ImgView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // What a paint stage draws.
    enum class StageKind {
        Background, // clears the buffer to the view's background colour
        Custom, // raises PaintStage, whose handler draws into the buffer
        Canvas, // the canvas, opaque, and the visible layers over it (RenderComposition)
    };

    static constexpr float kInitialScale = 0.3f;

    explicit ImgView(QWidget* parent = nullptr);
    ~ImgView() override;

    // The composition shown: the view's own until SetComposition gives it
    // another one (not owned; nullptr returns to the view's own). The view
    // repaints whenever the composition reports a change.
    Composition& Layers() { return *m_composition; }
    const Composition& Layers() const { return *m_composition; }
    void SetComposition(Composition* composition);

    // The composition's canvas. It is empty (null) until a page exists.
    const QImage& Canvas() const { return m_composition->Canvas(); }
    // Write access: marks the canvas changed, so the canvas as drawn is made
    // again on the next repaint. After changing its pixels or its size
    // through it, call Changed(). Reading goes through Canvas().
    QImage& MutableCanvas() { return m_composition->MutableCanvas(); }
    void SetCanvas(QImage canvas);
    bool CanvasEmpty() const
    {
        const QImage& canvas = m_composition->Canvas();
        return canvas.isNull() || canvas.width() <= 0 || canvas.height() <= 0;
    }
    // Recomputes the scroll ranges and repaints.
    void Changed();

    // While a ChangeHold lives, Changed() only takes note; when the last hold
    // ends, it runs once for the composition as it is then. A page rebuilt in
    // place passes through an empty canvas, whose scroll ranges would reset
    // the scroll bars and repaint them on the way, for a page of the same
    // size as before. A canvas emptied under the hold still brings the
    // scroll bars back to the start, as it would have without the hold.
    class ChangeHold {
    public:
        explicit ChangeHold(ImgView& view);
        ~ChangeHold();
        ChangeHold(const ChangeHold&) = delete;
        ChangeHold& operator=(const ChangeHold&) = delete;

    private:
        ImgView& m_view;
    };

    float Scale() const { return m_scale; }
    // Scales at or below zero are ignored.
    void SetScale(float scale);

    // The scroll bars' positions: how far the scaled canvas is scrolled.
    QPoint ScrollOffset() const;
    // Where canvas pixel (0, 0) lies in view pixels.
    QPointF CanvasOrigin() const;
    QPointF CanvasToView(QPointF canvasPoint) const;
    QPointF ViewToCanvas(QPointF viewPoint) const;
    QRectF CanvasToView(const QRectF& canvasRect) const;
    QRectF ViewToCanvas(const QRectF& viewRect) const;
    // The canvas rectangle in view pixels (empty when there is no canvas).
    QRectF CanvasRectInView() const;
    // Canvas pixels to view pixels, as the layers and RenderComposition take it.
    ViewMapping Mapping() const;

    // The paint buffer: valid during PaintStage and after a repaint. It has
    // the viewport's size in device pixels and the screen's device pixel
    // ratio, so a painter on it draws in view pixels; at a ratio of 1 (an
    // ordinary screen) device pixels are view pixels.
    QImage& Buffer() { return m_buffer; }
    // The font that custom stages draw text in.
    QFont& BufferFont() { return m_bufferFont; }

    int StageCount() const { return static_cast<int>(m_stages.size()); }
    StageKind Stage(int index) const { return m_stages.at(static_cast<std::size_t>(index)); }
    void SetStage(int index, StageKind kind);

    // Renders every stage into the buffer now, at the viewport's size,
    // without showing it (what a repaint does before it shows the buffer).
    void RenderBuffer();

    // The menu shown on a right click in the view; not owned.
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    QMenu* PopupMenu() const { return m_popupMenu; }

signals:
    // Raised by a Custom stage while rendering; stage is its index.
    void PaintStage(QImage& buffer, int stage);
    // Presses, moves and releases in view pixels. The layers have them first:
    // a press goes to the topmost layer hit (Composition::MouseDown), which
    // then receives the moves and the release; the view's signals follow.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // The wheel, in eighths of a degree (one notch is 120). The view itself
    // does not scroll on the wheel.
    void MouseWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint viewPos);
    void ScaleChanged(float scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QSizeF ScaledCanvasSize() const;
    QSize BufferSize() const;
    // Canvas pixels to the buffer's device pixels.
    ViewMapping DeviceMapping() const;
    void UpdateScrollRanges();
    // The stages before the last Canvas stage are painted over wherever the
    // canvas, drawn opaque, covers the buffer: when it covers all of it, a
    // repaint starts at that stage. Otherwise 0.
    int FirstShownStage() const;
    void DrawCanvas();
    LayerMouseEvent LayerEvent(const QMouseEvent* event) const;

    int m_changeHolds = 0;
    bool m_heldChange = false; // Changed() was called under a hold
    bool m_heldEmptyCanvas = false; // ... and the canvas was empty at one of those calls

    Composition m_ownComposition;
    Composition* m_composition = &m_ownComposition;
    QImage m_buffer;
    QFont m_bufferFont;
    float m_scale = kInitialScale;
    std::vector<StageKind> m_stages {StageKind::Background, StageKind::Canvas};
    QMenu* m_popupMenu = nullptr;
};
