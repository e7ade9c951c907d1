#pragma once

// APP1 segments of the largest size a JPEG segment may have (65535 bytes),
// for the EXIF reader's benchmarks and tests: one a camera might write, and
// the costliest one we know how to craft.

#include <cstdint>
#include <vector>

namespace exif_crafted {

inline constexpr std::size_t kSegmentLength = 65535; // the length field's largest value
inline constexpr std::size_t kTiffSize = kSegmentLength - 8; // TIFF data after "..Exif\0\0"
inline constexpr std::uint16_t kMake = 0x010F;
inline constexpr std::uint16_t kModel = 0x0110;
inline constexpr std::uint16_t kDateTime = 0x0132;
inline constexpr std::uint16_t kExifOffset = 0x8769;
inline constexpr std::uint16_t kAscii = 2;
inline constexpr std::uint16_t kLong = 4;

class Segment {
public:
    Segment()
        : m_bytes(2 + kSegmentLength, 0)
    {
        // FF D8, then FF E1 and the segment: length, "Exif\0\0", "MM", 42, 8.
        const std::uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xE1, std::uint8_t(kSegmentLength >> 8),
            std::uint8_t(kSegmentLength & 0xFF), 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8};
        std::copy(std::begin(head), std::end(head), m_bytes.begin());
        m_bytes.insert(m_bytes.end(), {0xFF, 0xD9});
    }

    // Big-endian numbers at TIFF offset t.
    void Put16(std::size_t t, std::uint16_t v)
    {
        m_bytes[kTiff + t] = std::uint8_t(v >> 8);
        m_bytes[kTiff + t + 1] = std::uint8_t(v);
    }
    void Put32(std::size_t t, std::uint32_t v)
    {
        Put16(t, std::uint16_t(v >> 16));
        Put16(t + 2, std::uint16_t(v));
    }
    void Entry(std::size_t t, std::uint16_t tag, std::uint16_t format, std::uint32_t count, std::uint32_t value)
    {
        Put16(t, tag);
        Put16(t + 2, format);
        Put32(t + 4, count);
        Put32(t + 8, value);
    }
    void Text(std::size_t t, const char* text)
    {
        for (; *text != '\0'; ++text)
            m_bytes[kTiff + t++] = std::uint8_t(*text);
    }

    // The whole JPEG file up to its end marker: SOI, the APP1, EOI.
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    static constexpr std::size_t kTiff = 12; // file offset of TIFF offset 0
    std::vector<std::uint8_t> m_bytes;
};

// A camera's segment: IFD0 with maker, model, date and the Exif pointer, an
// Exif directory with the date of the shot, and the rest of the 64 KB taken
// by a maker note no tag of ours reads.
inline std::vector<std::uint8_t> Plain()
{
    Segment s;
    s.Put16(8, 5);
    s.Entry(10, kMake, kAscii, 6, 200);
    s.Entry(22, kModel, kAscii, 8, 210);
    s.Entry(34, kDateTime, kAscii, 20, 220);
    s.Entry(46, kExifOffset, kLong, 1, 100);
    s.Entry(58, 0x927C, 7, kTiffSize - 300, 300); // MakerNote, UNDEFINED
    s.Put16(100, 1);
    s.Entry(102, 0x9003, kAscii, 20, 240); // DateTimeOriginal
    s.Text(200, "Canon");
    s.Text(210, "EOS 20D");
    s.Text(220, "2005:01:01 10:00:00");
    s.Text(240, "2005:01:01 10:00:00");
    return s.Bytes();
}

// Directories that share their entries. IFD0 at TIFF offset 8 fills the
// segment with 5459 twelve-byte entries. Entry 2k (k < 63) points at the
// directory whose entries begin at entry 2k + 2; that directory's entry
// count is read from the last two bytes of entry 2k + 1, a Make entry whose
// value offset is 5300, so the count is 5300 too. Every other entry is a Make
// entry of 65000 bytes from offset 5300: about 60 KB of text each time it is
// read. Walking every directory in full reads the shared entries again for
// each directory, 64 x 5300 times 60 KB.
inline std::vector<std::uint8_t> SharedDirectories()
{
    constexpr std::uint32_t kEntries = (kTiffSize - 10) / 12;
    constexpr std::uint32_t kShared = 5300;
    constexpr std::uint32_t kPointers = 63;
    Segment s;
    s.Put16(8, std::uint16_t(kEntries));
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        const std::size_t at = 10 + 12 * std::size_t(i);
        if (i % 2 == 0 && i / 2 < kPointers)
            s.Entry(at, kExifOffset, kLong, 1, 8 + 12 * (i + 2));
        else
            s.Entry(at, kMake, kAscii, 65000, kShared);
    }
    return s.Bytes();
}

} // namespace exif_crafted
