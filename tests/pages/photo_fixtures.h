#pragma once

// Photos made in code for the page tests: flat JPEG pictures with an Exif
// segment holding the maker, model and date texts given.

#include "../raster/jpeg_fixtures.h"

#include <QByteArray>
#include <QList>
#include <QPair>

inline void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, qint64 v)
{
    Put16(b, int(v & 0xFFFF));
    Put16(b, int((v >> 16) & 0xFFFF));
}

// An APP1 Exif segment holding IFD0 with the ASCII entries given (tag, text),
// little-endian:
//   FF E1, length, "Exif\0\0", TIFF header "II" 42 offset 8,
//   IFD0: count, 12-byte entries (tag, type 2, count, offset or the value
//   itself when it fits in 4 bytes), next 0,
//   then the longer texts with their zero bytes.
inline QByteArray ExifSegment(const QList<QPair<int, QByteArray>>& entries)
{
    QByteArray tiff("II", 2);
    Put16(tiff, 42);
    Put32(tiff, 8);
    Put16(tiff, int(entries.size()));
    qint64 dataOffset = 8 + 2 + 12 * entries.size() + 4;
    QByteArray data;
    for (const auto& [tag, text] : entries) {
        const QByteArray value = text + '\0';
        Put16(tiff, tag);
        Put16(tiff, 2);
        Put32(tiff, value.size());
        if (value.size() <= 4) { // short values sit in the offset field itself
            tiff += value.leftJustified(4, '\0');
            continue;
        }
        Put32(tiff, dataOffset + data.size());
        data += value;
    }
    Put32(tiff, 0);
    tiff += data;
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(((body.size() + 2) >> 8) & 0xFF)).append(char((body.size() + 2) & 0xFF));
    return segment + body;
}

constexpr int kMake = 0x010F;
constexpr int kModel = 0x0110;
constexpr int kDateTime = 0x0132;

// A flat-coloured JPEG with the EXIF texts given, the Exif segment first.
inline QByteArray PhotoJpeg(int width, int height, const QList<QPair<int, QByteArray>>& exif = {})
{
    const QByteArray jpeg = EncodeFlat(width, height, FixtureSpace::Rgb, 40, 90, 160, 0);
    if (exif.isEmpty())
        return jpeg;
    return jpeg.left(2) + ExifSegment(exif) + jpeg.mid(2);
}

inline const QList<QPair<int, QByteArray>> kFullExif
    = {{kMake, "  Canon  "}, {kModel, "Canon EOS 5D\t"}, {kDateTime, "2024:05:17 09:41:03"}};
