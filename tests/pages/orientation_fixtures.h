#pragma once

// Photos stored as cameras store a turned shot: the bitmap lying on its side
// or mirrored, and an Exif Orientation (1 to 8) saying how to turn it
// upright. Each is made from one upright picture, turned the other way by
// Qt's own transforms, so a page that turns it back shows the upright
// picture again.

#include "exif/exif_fixtures.h"
#include "jpeg/jpeg_encoder.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTransform>

#include <cmath>
#include <limits>
#include <string>

// Four quadrants of distinct colours: every one of the eight orientations
// puts them in another order. Sides are multiples of 32, so the quadrants'
// edges fall on JPEG blocks also at 1/2 scale.
inline QImage UprightQuadrants(QSize size = {96, 64})
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2, h = size.height() / 2;
    image.fill(Qt::black);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            static const QRgb kColours[4]
                = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 220), qRgb(240, 230, 40)};
            image.setPixel(x, y, kColours[(y < h ? 0 : 2) + (x < w ? 0 : 1)]);
        }
    }
    return image;
}

// The bitmap a camera stores for `upright` with the given orientation: the
// turn that the orientation undoes (a quarter turn counter-clockwise for 6,
// clockwise for 8; the mirrors, the half turn, the transposition and the
// transversion undo themselves).
inline QImage StoredForOrientation(const QImage& upright, int orientation)
{
    const auto rotated = [&](int degrees) { return upright.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return rotated(180);
    case 4:
        return upright.mirrored(false, true);
    case 5:
        return rotated(90).mirrored(true, false);
    case 6:
        return rotated(270);
    case 7:
        return rotated(270).mirrored(true, false);
    case 8:
        return rotated(90);
    default:
        return upright;
    }
}

// A JPEG of `upright` stored for `orientation`, its Exif IFD0 holding the
// Orientation as a SHORT: big-endian for even orientations, little-endian
// for odd ones, so both byte orders are read. Orientation 0 writes no Exif
// segment at all.
inline QByteArray OrientedPhotoJpeg(const QImage& upright, int orientation, int quality = 95)
{
    using namespace fixtures;
    QByteArray jpeg = EncodeJpeg(StoredForOrientation(upright, orientation), quality);
    if (orientation == 0)
        return jpeg;
    const Order order = orientation % 2 == 0 ? Order::Big : Order::Little;
    const char value = static_cast<char>(orientation);
    const std::string field = order == Order::Big ? std::string {'\0', value} : std::string {value, '\0'};
    const Tiff tiff = Tiff(order).Directory(8, {InField(kOrientation, kShort, 1, field)});
    jpeg.insert(2, Jpeg().Exif(tiff).bytes.mid(2));
    return jpeg;
}

inline bool WriteOrientedPhoto(const QString& path, const QImage& upright, int orientation)
{
    const QByteArray bytes = OrientedPhotoJpeg(upright, orientation);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The mean difference of two pictures over every channel of every pixel,
// 0 to 255; infinite when their sizes differ. A picture and its JPEG copy
// differ by a few levels; a quadrant in the wrong place by some 50 or more.
inline double MeanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return std::numeric_limits<double>::infinity();
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// How close a JPEG copy of a picture stays to it, in MeanDifference.
inline constexpr double kJpegTolerance = 6.0;
