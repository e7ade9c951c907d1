#pragma once

#include <QByteArray>
#include <QImage>

class QIODevice;

// The widest and the tallest picture a JPEG file can hold (libjpeg's
// JPEG_MAX_DIMENSION).
inline constexpr int kMaxJpegSide = 65500;

// Encodes `image` as a baseline JPEG: 24-bit RGB (alpha is dropped, the
// colour channels are taken as stored), libjpeg's default settings with
// `quality` on the IJG scale (clamped to 1..100), baseline quantisation tables
// forced, floating-point DCT, YCbCr colour, sequential (not progressive).
// Writes the stream to `out` as it is produced. Throws JpegError when libjpeg
// fails, including when `out` refuses the bytes.
void EncodeJpeg(const QImage& image, int quality, QIODevice& out);

// The same encoding into memory.
QByteArray EncodeJpeg(const QImage& image, int quality);

// Writes all `size` bytes to `device`. A short write (a disk that fills up)
// is followed by another for the rest, which fails with the system's reason,
// so that a false return leaves it in device.errorString().
bool WriteWhole(QIODevice& device, const char* data, qint64 size);

// Hands the encoder the rows of a picture one at a time, top to bottom, so a
// picture can be encoded while it is still being made.
class JpegRowSource {
public:
    virtual ~JpegRowSource() = default;
    // Row y of 32-bit QRgb pixels (alpha ignored), valid until the next call;
    // asked for in order y = 0, 1, ... Returns nullptr to abandon the encoding.
    // Must not throw.
    virtual const uchar* Row(int y) noexcept = 0;
};

// Encodes a picture of `size` whose rows come from `rows`, with the settings
// above. Throws JpegError when libjpeg fails or the source gives up.
void EncodeJpeg(QSize size, JpegRowSource& rows, int quality, QIODevice& out);
