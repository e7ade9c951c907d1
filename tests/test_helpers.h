#pragma once

// Small helpers shared by the tests: pictures of one colour, bitmap layers
// added to a composition, and files read back whole.

#include "raster/color32.h"
#include "raster/composition.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <memory>
#include <utility>

// A bitmap of one colour in the bitmap format.
inline QImage Filled(int width, int height, Color32 colour)
{
    QImage image(width, height, kBitmapFormat);
    image.fill(colour);
    return image;
}

// Adds a scaled bitmap layer over `location` and returns it.
inline TBitmapLayer* AddLayer(Composition& composition, QImage bitmap, FloatRect location,
    DrawMode mode = DrawMode::Opaque, StretchFilter filter = StretchFilter::Nearest)
{
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetBitmap(std::move(bitmap));
    layer->SetLocation(location);
    layer->SetDrawMode(mode);
    layer->SetFilter(filter);
    layer->SetScaled(true);
    return composition.Add(std::move(layer));
}

// The file's bytes, empty when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
