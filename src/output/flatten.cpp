#include "output/flatten.h"

#include "raster/color32.h"
#include "raster/composition.h"

#include <QPainter>

QImage FlattenComposition(const Composition& composition, QSize size, const QRect& destRect)
{
    // Premultiplied is the format QPainter composes fastest; inside destRect
    // the opaque canvas makes every pixel opaque and outside it every pixel
    // is 0, so converting to straight alpha at the end changes no value.
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage(size, kBitmapFormat);
    out.fill(0);
    const QRect area = destRect & out.rect();
    if (!composition.CanvasEmpty() && !area.isEmpty()) {
        QPainter painter(&out);
        RenderComposition(painter, composition, ViewMapping::Fit(composition.CanvasSize(), destRect), area);
    }
    out.reinterpretAsFormat(kBitmapFormat);
    return out;
}

HiddenLayer::HiddenLayer(PositionedLayer* layer)
    : m_layer(layer)
    , m_wasVisible(layer && layer->Visible())
{
    if (m_layer)
        m_layer->SetVisible(false);
}

HiddenLayer::~HiddenLayer()
{
    if (m_layer)
        m_layer->SetVisible(m_wasVisible);
}
