#include "raster/bmp_writer.h"

#include <QIODevice>
#include <QtEndian>

#include <array>

namespace {

// The two headers, little-endian, 54 bytes in all:
//
//   offset size  BITMAPFILEHEADER
//        0    2  "BM"
//        2    4  file size in bytes
//        6    4  reserved, 0
//       10    4  offset of the pixel data (54)
//          BITMAPINFOHEADER
//       14    4  header size (40)
//       18    4  width
//       22    4  height; positive means the rows are stored bottom-up
//       26    2  planes (1)
//       28    2  bits per pixel (32)
//       30    4  compression (0, BI_RGB)
//       34    4  size of the pixel data
//       38    4  horizontal resolution, pixels per metre
//       42    4  vertical resolution, pixels per metre
//       46    4  palette colours used (0)
//       50    4  important colours (0)
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr int kPixelsPerMetre = 3780; // 96 dots per inch

template <typename T> void Put(std::array<uchar, kHeadersSize>& h, int offset, T value)
{
    qToLittleEndian(value, h.data() + offset);
}

} // namespace

bool WriteBmp32(const QImage& image, QIODevice& out)
{
    if (image.isNull())
        return false;
    const QImage pixels = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    const quint32 rowBytes = static_cast<quint32>(pixels.width()) * 4;
    const quint64 dataBytes = quint64(rowBytes) * static_cast<quint32>(pixels.height());
    if (dataBytes + kHeadersSize > 0xFFFFFFFFu)
        return false;

    std::array<uchar, kHeadersSize> h {};
    h[0] = 'B';
    h[1] = 'M';
    Put<quint32>(h, 2, static_cast<quint32>(dataBytes + kHeadersSize));
    Put<quint32>(h, 10, kHeadersSize);
    Put<quint32>(h, 14, kInfoHeaderSize);
    Put<qint32>(h, 18, pixels.width());
    Put<qint32>(h, 22, pixels.height());
    Put<quint16>(h, 26, 1);
    Put<quint16>(h, 28, 32);
    Put<quint32>(h, 34, static_cast<quint32>(dataBytes));
    Put<qint32>(h, 38, kPixelsPerMetre);
    Put<qint32>(h, 42, kPixelsPerMetre);
    if (out.write(reinterpret_cast<const char*>(h.data()), kHeadersSize) != kHeadersSize)
        return false;

    // Each row as little-endian BGRA, which is QRgb's layout in memory on a
    // little-endian machine; elsewhere the row is swapped into a buffer.
    QByteArray swapped;
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        swapped.resize(rowBytes);
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const char* row = reinterpret_cast<const char*>(pixels.constScanLine(y));
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
            qToLittleEndian<quint32>(row, pixels.width(), swapped.data());
            row = swapped.constData();
        }
        if (out.write(row, rowBytes) != qint64(rowBytes))
            return false;
    }
    return true;
}
