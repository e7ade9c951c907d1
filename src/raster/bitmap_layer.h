#pragma once

#include "raster/color32.h"
#include "raster/positioned_layer.h"

#include <QImage>

#include <cstdint>
#include <memory>

// How a bitmap is drawn over what lies below it.
enum class DrawMode {
    Opaque, // the pixels replace what is below; alpha and master alpha are ignored
    Blend, // per-pixel alpha times master alpha / 255, source over
};

// How a bitmap is resampled when drawn larger or smaller than it is.
enum class StretchFilter {
    Nearest, // repeats or drops pixels
    Linear, // bilinear smoothing
};

// What makes a layer's picture again from far fewer bytes than the picture
// holds, as a photo's file and the way it was decoded: the very pixels the
// layer was given, every time.
class BitmapSource {
public:
    virtual ~BitmapSource() = default;
    // The picture again; null when it cannot be made (out of memory).
    virtual QImage Make() const = 0;
    // The bytes the source itself holds.
    virtual std::int64_t SizeInBytes() const = 0;
};

// A page layer: a Color32 bitmap stretched into its location. A new layer is
// visible, receives mouse events, lies at 0, 0, 64, 64, has an empty opaque
// bitmap with master alpha 255 and the nearest filter, tag 0, and is not
// cropped.
class TBitmapLayer : public PositionedLayer {
public:
    TBitmapLayer() = default;

    // The picture, always of kBitmapFormat (ARGB32, Color32 pixels).
    const QImage& Bitmap() const { return m_bitmap; }
    // Replaces the picture; it is converted to kBitmapFormat when needed.
    void SetBitmap(QImage bitmap);
    // SetBitmap for a kBitmapFormat picture known to have alpha 255 in every
    // pixel (a decoded JPEG photo): drawing it then needs no look at every
    // pixel to find that out. A picture that is not opaque draws wrongly.
    void SetOpaqueBitmap(QImage bitmap);
    // SetBitmap for a picture known to have alpha 0 in every pixel (the
    // calendar's "Blank" frame): blended, the layer then draws nothing, and
    // its pixels are never looked at or copied for drawing.
    void SetClearBitmap(QImage bitmap);

    // A source that makes the bitmap again, for a layer kept off the page
    // (a page kept for undo): its pixels can go meanwhile. Any new picture
    // (SetBitmap and its kin) drops the source, which does not make it.
    void SetBitmapSource(std::shared_ptr<const BitmapSource> source) { m_source = std::move(source); }
    const BitmapSource* Source() const { return m_source.get(); }
    // Lets the bitmap go when the source can make it again (the layer then
    // has a null bitmap until RemakeBitmap); returns whether it did.
    bool ReleaseBitmap();
    // Makes a released bitmap again, as it was given; false when the source
    // could not make it (the bitmap stays null).
    bool RemakeBitmap();
    bool BitmapReleased() const { return m_released; }

    DrawMode Mode() const { return m_drawMode; }
    void SetDrawMode(DrawMode mode);

    // The layer's opacity, 0..255; only blended layers show it.
    int MasterAlpha() const { return m_masterAlpha; }
    void SetMasterAlpha(int alpha);

    StretchFilter Filter() const { return m_filter; }
    void SetFilter(StretchFilter filter);

    // True: on screen the layer is drawn only inside the canvas rectangle.
    bool Cropped() const { return m_cropped; }
    void SetCropped(bool cropped);

    // Frees the converted copy drawing keeps (a premultiplied picture as large
    // as the bitmap for a blended layer); the next paint makes it again. For
    // a layer kept off screen.
    void ReleaseDrawCache() const;

    void Paint(QPainter& painter, const LayerPaintContext& context) const override;
    QRegion OpaqueRegion(const LayerPaintContext& context) const override;
    // For a blended layer: the part of the target that shows the largest
    // fully transparent rectangle of the bitmap (the middle of a frame); all
    // it may paint (PaintBounds) when every pixel is transparent.
    QRegion TransparentRegion(const LayerPaintContext& context) const override;

private:
    // The picture in the format QPainter draws fastest: RGB32 for opaque
    // layers (alpha dropped), premultiplied ARGB for blended ones. Built on
    // the first paint after a change.
    const QImage& DrawCache() const;
    // The largest rectangle of the bitmap, in whole tiles, whose pixels all
    // have alpha 0; empty when there is none. Computed with the draw cache.
    const QRect& ClearRect() const;

    QImage m_bitmap;
    DrawMode m_drawMode = DrawMode::Opaque;
    int m_masterAlpha = 255;
    StretchFilter m_filter = StretchFilter::Nearest;
    bool m_cropped = false;

    std::shared_ptr<const BitmapSource> m_source;
    bool m_released = false; // the bitmap is null until the source makes it again
    bool m_knownOpaque = false; // set by SetOpaqueBitmap until the picture changes
    bool m_knownClear = false; // set by SetClearBitmap until the picture changes
    mutable QImage m_cache;
    mutable bool m_cacheValid = false;
    mutable QRect m_clearRect;
    mutable bool m_clearValid = false;
};

// Draws an image stretched onto a pixel rectangle of the target with the
// given filter. Shared by the canvas and the bitmap layers.
void DrawStretched(QPainter& painter, const QRect& target, const QImage& image, StretchFilter filter);

// A kBitmapFormat picture in a format QPainter draws fast: Format_RGB32
// (alpha set to 255) or Format_ARGB32_Premultiplied. When every pixel is
// already opaque both hold the very same bytes, so the result is a read-only
// view of the picture's own pixels (no copy; it keeps them alive, and writing
// to the picture while the view lives copies the picture); otherwise a
// converted copy. `knownOpaque` vouches for the opacity, saving the look at
// every pixel.
QImage DrawImageOf(const QImage& bitmap, QImage::Format format, bool knownOpaque = false);

// True when every pixel of the picture has alpha 255 (formats without alpha
// always); false for a null picture.
bool IsOpaque(const QImage& picture);
