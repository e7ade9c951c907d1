#pragma once

// Photos made in code for the page tests: flat JPEG pictures with an Exif
// segment holding the maker, model and date texts given.

#include "../exif/exif_fixtures.h"
#include "../jpeg/jpeg_fixtures.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstdint>
#include <string_view>
#include <vector>

// An APP1 Exif segment holding IFD0 with the ASCII entries given (tag, text),
// little-endian: IFD0 right after the TIFF header, then the texts longer
// than four bytes (with their zero bytes) one after another; shorter ones sit
// in their entries' value fields.
inline QByteArray ExifSegment(const QList<QPair<int, QByteArray>>& entries)
{
    using namespace fixtures;
    Tiff tiff(Order::Little);
    std::vector<Entry> directory;
    auto dataOffset = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
    for (const auto& [tag, text] : entries) {
        const QByteArray value = text + '\0';
        const auto count = static_cast<std::uint32_t>(value.size());
        if (value.size() <= 4) {
            directory.push_back(InField(
                std::uint16_t(tag), kAscii, count, std::string_view(value.constData(), std::size_t(value.size()))));
            continue;
        }
        directory.push_back(Ascii(std::uint16_t(tag), count, dataOffset));
        tiff.Text(dataOffset, std::string_view(value.constData(), std::size_t(value.size())));
        dataOffset += count;
    }
    tiff.Directory(8, directory);
    return Jpeg().Exif(tiff).bytes.mid(2); // without the start of image
}

using fixtures::kDateTime;
using fixtures::kMake;
using fixtures::kModel;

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
