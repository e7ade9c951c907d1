#pragma once

#include <QImage>

class QIODevice;

// Writes `image` as a Windows bitmap file of 32 bits per pixel: the bytes of
// each pixel as stored (blue, green, red, alpha), rows bottom-up, no
// compression. Other formats are converted to ARGB32 first. Returns false
// when the device refuses the bytes or the image is empty.
bool WriteBmp32(const QImage& image, QIODevice& out);
