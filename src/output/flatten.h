#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class Composition;
class PositionedLayer;

// The page as one bitmap: a new kBitmapFormat image of `size` with every pixel
// 0 (transparent black), into which the canvas is drawn stretched onto
// `destRect` and then every visible layer, bottom to top, with the same
// mapping, through the view's own rendering routine. Nothing is drawn outside
// `destRect`: a layer moved beyond the canvas is cut at its edge. For the page
// at its own resolution pass the canvas size and (0, 0, width, height). An
// empty canvas gives the cleared bitmap.
QImage FlattenComposition(const Composition& composition, QSize size, const QRect& destRect);

// Hides a layer (the selection band) for as long as it lives and then gives
// it back the visibility it had. A null layer is left alone.
class HiddenLayer {
public:
    explicit HiddenLayer(PositionedLayer* layer);
    ~HiddenLayer();
    HiddenLayer(const HiddenLayer&) = delete;
    HiddenLayer& operator=(const HiddenLayer&) = delete;

private:
    PositionedLayer* m_layer;
    bool m_wasVisible;
};
