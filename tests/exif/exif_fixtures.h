#pragma once

// Builders for the EXIF reader's test fixtures: TIFF blocks written field by
// field at fixed offsets in either byte order, and JPEG files made of marker
// segments. Offsets are given by the tests, so each fixture reads like its
// byte layout.

#include <QByteArray>

#include <cstdint>
#include <string_view>
#include <vector>

namespace fixtures {

enum class Order { Little, Big };

// TIFF field types and tags, numbered as in TIFF 6.0 and Exif 2.2.
constexpr std::uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kUndefined = 7, kDouble = 12;
constexpr std::uint16_t kMake = 0x010F, kModel = 0x0110, kOrientation = 0x0112, kDateTime = 0x0132,
                        kExifOffset = 0x8769, kGpsInfo = 0x8825, kDateTimeOriginal = 0x9003, kInteropOffset = 0xA005;

inline QByteArray Bytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// One directory entry: the value field holds `value` as a number, or
// `inField` as raw bytes when that is set.
struct Entry {
    std::uint16_t tag;
    std::uint16_t format;
    std::uint32_t count;
    std::uint32_t value = 0;
    QByteArray inField = {};
};

// An entry whose value lies at TIFF offset `offset`.
inline Entry At(std::uint16_t tag, std::uint16_t format, std::uint32_t count, std::uint32_t offset)
{
    return {tag, format, count, offset};
}
inline Entry Ascii(std::uint16_t tag, std::uint32_t count, std::uint32_t offset)
{
    return At(tag, kAscii, count, offset);
}
// An entry whose value bytes lie in its value field.
inline Entry InField(std::uint16_t tag, std::uint16_t format, std::uint32_t count, std::string_view bytes)
{
    return {tag, format, count, 0, Bytes(bytes)};
}
// A sub-directory pointer.
inline Entry Pointer(std::uint16_t tag, std::uint32_t offset)
{
    return At(tag, kLong, 1, offset);
}

class Tiff {
public:
    // The 8-byte header: byte-order mark, 42, the offset of IFD0.
    explicit Tiff(Order order, std::uint32_t ifd0 = 8)
        : m_order(order)
    {
        Text(0, order == Order::Little ? "II" : "MM");
        Put16(2, 42);
        Put32(4, ifd0);
    }

    Tiff& Put16(qsizetype at, std::uint16_t value) { return PutNumber(at, value, 2); }
    Tiff& Put32(qsizetype at, std::uint32_t value) { return PutNumber(at, value, 4); }

    // Raw bytes at `at`, in the order given.
    Tiff& Text(qsizetype at, std::string_view text)
    {
        Grow(at + static_cast<qsizetype>(text.size()));
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes[at + static_cast<qsizetype>(i)] = text[i];
        return *this;
    }

    // A directory at `at`: the entry count, the entries, the next offset.
    Tiff& Directory(qsizetype at, const std::vector<Entry>& entries, std::uint32_t next = 0)
    {
        Put16(at, static_cast<std::uint16_t>(entries.size()));
        qsizetype e = at + 2;
        for (const Entry& entry : entries) {
            Put16(e, entry.tag).Put16(e + 2, entry.format).Put32(e + 4, entry.count);
            if (entry.inField.isNull())
                Put32(e + 8, entry.value);
            else
                Text(e + 8, std::string_view(entry.inField.leftJustified(4, '\0').constData(), 4));
            e += 12;
        }
        return Put32(e, next);
    }

    // Pads with zero bytes, or cuts, to `size` bytes.
    Tiff& Resize(qsizetype size)
    {
        bytes.resize(size, '\0');
        return *this;
    }

    QByteArray bytes;

private:
    Tiff& PutNumber(qsizetype at, std::uint32_t value, int width)
    {
        Grow(at + width);
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (m_order == Order::Big ? width - 1 - i : i);
            bytes[at + i] = static_cast<char>(value >> shift & 0xFF);
        }
        return *this;
    }
    void Grow(qsizetype size)
    {
        if (bytes.size() < size)
            bytes.resize(size, '\0');
    }

    Order m_order;
};

// JPEG marker codes.
constexpr std::uint8_t kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kApp13 = 0xED, kCom = 0xFE;

class Jpeg {
public:
    Jpeg()
        : bytes("\xFF\xD8", 2)
    {
    }
    // 0xFF, the code, the length (high byte first, counting its two bytes), the body.
    Jpeg& Segment(std::uint8_t code, const QByteArray& body)
    {
        return SegmentWithLength(code, static_cast<int>(body.size()) + 2, body);
    }
    Jpeg& SegmentWithLength(std::uint8_t code, int length, const QByteArray& body)
    {
        bytes += '\xFF';
        bytes += static_cast<char>(code);
        bytes += static_cast<char>(length >> 8 & 0xFF);
        bytes += static_cast<char>(length & 0xFF);
        bytes += body;
        return *this;
    }
    Jpeg& Raw(std::string_view raw)
    {
        bytes += Bytes(raw);
        return *this;
    }
    // An APP1 segment holding "Exif", two zero bytes and a TIFF block.
    Jpeg& Exif(const Tiff& tiff) { return Segment(kApp1, Bytes(std::string_view("Exif\0\0", 6)) + tiff.bytes); }
    // The start of scan, then bytes that a reader going past it would take for
    // a comment segment.
    Jpeg& Scan() { return Raw(std::string_view("\xFF\xDA\x00\x02\xFF\xFE\x00\x02", 8)); }

    QByteArray bytes;
};

} // namespace fixtures
