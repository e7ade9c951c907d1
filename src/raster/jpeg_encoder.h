#pragma once

#include <QByteArray>
#include <QImage>

class QIODevice;

// The bounds of the IJG quality scale as the save command offers it.
inline constexpr int kMinJpegQuality = 50;
inline constexpr int kMaxJpegQuality = 100;

// Encodes `image` as a baseline JPEG: 24-bit RGB (alpha is dropped, the
// colour channels are taken as stored), libjpeg's default settings with
// `quality` on the IJG scale (clamped to 1..100), baseline quantisation tables
// forced, floating-point DCT, YCbCr colour, sequential (not progressive).
// Writes the stream to `out` as it is produced. Throws JpegError when libjpeg
// fails, including when `out` refuses the bytes.
void EncodeJpeg(const QImage& image, int quality, QIODevice& out);

// The same encoding into memory.
QByteArray EncodeJpeg(const QImage& image, int quality);
