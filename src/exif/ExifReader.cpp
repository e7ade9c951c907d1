#include "exif/ExifReader.h"

#include "raster/input_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Input: the opened file, or bytes already in memory, read front to back.

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to dst.size() bytes into dst and returns how many it copied;
    // fewer than asked means the input has ended.
    virtual std::size_t Read(std::span<std::uint8_t> dst) = 0;
    // True once a read failed for a reason other than the end of the input.
    // The source then behaves as if the input had ended there.
    virtual bool Failed() const { return false; }
};

class SpanSource final : public ByteSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes)
        : m_rest(bytes)
    {
    }
    std::size_t Read(std::span<std::uint8_t> dst) override
    {
        const std::size_t n = std::min(dst.size(), m_rest.size());
        std::copy_n(m_rest.begin(), n, dst.begin());
        m_rest = m_rest.subspan(n);
        return n;
    }

private:
    std::span<const std::uint8_t> m_rest;
};

// Reads the file in blocks through InputFile: a FIFO or a device under a
// photo's name is refused at once, and the walk's byte-sized reads cost no
// system call each.
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::filesystem::path& path)
        : m_file(path)
    {
    }
    const InputFile& File() const { return m_file; }
    std::size_t Read(std::span<std::uint8_t> dst) override
    {
        std::size_t done = 0;
        while (done < dst.size()) {
            if (m_next == m_end) {
                if (!m_file.Ok())
                    break;
                m_next = 0;
                m_end = m_file.Read(m_buffer);
                if (m_end == 0)
                    break;
            }
            const std::size_t n = std::min(dst.size() - done, m_end - m_next);
            std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_next), n,
                dst.begin() + static_cast<std::ptrdiff_t>(done));
            m_next += n;
            done += n;
        }
        return done;
    }
    bool Failed() const override { return !m_file.Ok(); }

private:
    InputFile m_file;
    std::array<std::uint8_t, 16 * 1024> m_buffer {};
    std::size_t m_next = 0;
    std::size_t m_end = 0;
};

std::optional<std::uint8_t> ReadByte(ByteSource& source)
{
    std::uint8_t byte = 0;
    if (source.Read(std::span(&byte, 1)) != 1)
        return std::nullopt;
    return byte;
}

// ---------------------------------------------------------------------------
// TIFF structures.

enum class ByteOrder { Little, Big };

// The byte-order mark at the start of a TIFF header.
std::optional<ByteOrder> ByteOrderFromMark(std::uint8_t first, std::uint8_t second)
{
    if (first == 'I' && second == 'I')
        return ByteOrder::Little;
    if (first == 'M' && second == 'M')
        return ByteOrder::Big;
    return std::nullopt;
}

// The tags the walk acts on.
enum class ExifTag : std::uint16_t {
    Make = 0x010F, // camera maker, ASCII
    Model = 0x0110, // camera model, ASCII
    Orientation = 0x0112, // how the stored bitmap turns upright, SHORT, 1 to 8
    DateTime = 0x0132, // date and time the file was last changed, ASCII
    ExifOffset = 0x8769, // TIFF offset of the Exif sub-directory, LONG
    GPSInfo = 0x8825, // TIFF offset of the GPS sub-directory, LONG
    DateTimeOriginal = 0x9003, // date and time of the shot, ASCII
    InteroperabilityOffset = 0xA005, // TIFF offset of the interoperability sub-directory, LONG
};

constexpr std::uint16_t kFormatShort = 3; // TIFF 6.0 field type SHORT, an unsigned 16-bit number

// Bytes per element of the TIFF 6.0 field types 1 to 12; 0 for any other
// format, whose entries the walk passes over.
int FieldTypeSize(std::uint16_t format)
{
    // BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE
    static constexpr std::array<int, 12> kSizes = {1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    if (format < 1 || format > kSizes.size())
        return 0;
    return kSizes[format - 1];
}

// The bytes a directory walk addresses, and the TIFF offset of their first
// byte: -8 for an APP1 segment (its TIFF header starts at segment offset 8),
// 8 for the block that follows a TIFF file's header. Every read of the walk
// goes through here and stays inside these bytes.
class Window {
public:
    Window(std::span<const std::uint8_t> bytes, std::int64_t firstOffset, ByteOrder order)
        : m_bytes(bytes)
        , m_first(firstOffset)
        , m_order(order)
    {
    }

    // The n bytes at TIFF offset t, or nothing unless all of them lie inside.
    std::optional<std::span<const std::uint8_t>> Bytes(std::int64_t t, std::size_t n) const
    {
        const std::int64_t index = t - m_first;
        if (index < 0 || index > Size() || static_cast<std::size_t>(Size() - index) < n)
            return std::nullopt;
        return m_bytes.subspan(static_cast<std::size_t>(index), n);
    }

    std::optional<std::uint16_t> U16(std::int64_t t) const
    {
        const auto b = Bytes(t, 2);
        if (!b)
            return std::nullopt;
        return U16Of(b->data());
    }

    // The numbers in bytes already known to lie inside, in the window's order.
    std::uint16_t U16Of(const std::uint8_t* b) const
    {
        return static_cast<std::uint16_t>(m_order == ByteOrder::Big ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
    }
    std::uint32_t U32Of(const std::uint8_t* b) const
    {
        const std::uint32_t high = U16Of(m_order == ByteOrder::Big ? b : b + 2);
        const std::uint32_t low = U16Of(m_order == ByteOrder::Big ? b + 2 : b);
        return high << 16 | low;
    }

    std::optional<std::uint32_t> U32(std::int64_t t) const
    {
        const auto b = Bytes(t, 4);
        if (!b)
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | (*b)[m_order == ByteOrder::Big ? i : 3 - i];
        return value;
    }

    // The value of `size` bytes starting at TIFF offset `start`, as far as it
    // lies inside: a start before the first byte counts as the first byte, a
    // start past the last byte or a size of 0 or less gives nothing, and a
    // value running past the end is cut there. `start` becomes the TIFF
    // offset where the returned bytes begin.
    std::span<const std::uint8_t> Clip(std::int64_t& start, std::int64_t size) const
    {
        start = std::max(start, m_first);
        const std::int64_t index = start - m_first;
        if (size <= 0 || index >= Size())
            return {};
        return m_bytes.subspan(
            static_cast<std::size_t>(index), static_cast<std::size_t>(std::min(size, Size() - index)));
    }

    // The TIFF offset of the first byte, and the number of bytes.
    std::int64_t First() const { return m_first; }
    std::int64_t Size() const { return static_cast<std::int64_t>(m_bytes.size()); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::int64_t m_first;
    ByteOrder m_order;
};

// A text value: the first B - 1 bytes, which drops the terminating zero of
// a well-formed text, or all of it when the window cut it shorter than B.
std::span<const std::uint8_t> TextOfValue(std::span<const std::uint8_t> value, std::int32_t byteCount)
{
    if (value.empty())
        return {};
    return value.first(value.size() == static_cast<std::size_t>(byteCount) ? value.size() - 1 : value.size());
}

// The first `limit` bytes of a text, or all of it.
std::string Cut(std::span<const std::uint8_t> text, std::size_t limit)
{
    text = text.first(std::min(text.size(), limit));
    return std::string(text.begin(), text.end());
}

// A date text: stripped of bytes <= 0x20 at both ends, then cut to 20 bytes.
std::string DateTimeOfValue(std::span<const std::uint8_t> value, std::int32_t byteCount)
{
    const std::span<const std::uint8_t> text = TextOfValue(value, byteCount);
    const auto blank = [](std::uint8_t c) { return c <= 0x20; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), blank).base();
    return Cut(std::span(first, last), kDateTimeTextMax);
}

// One directory walk over one window: IFD0 and the sub-directories it leads
// to, filling the texts of `info`.
//
// A directory (IFD) at TIFF offset d, numbers in the window's byte order:
//
//   offset          width  field
//   d               2      entry count N (unsigned)
//   d + 2 + 12 i    12     entry i, 0 <= i < N:
//     + 0           2        tag
//     + 2           2        format (TIFF 6.0 field type, 1 to 12)
//     + 4           4        count of elements
//     + 8           4        the value itself when it takes at most 4 bytes,
//                            otherwise the value's TIFF offset (signed)
//   d + 2 + 12 N    4      offset of the next directory (never followed)
//
// An entry count or an entry that does not lie wholly inside the window is a
// failure of that directory's walk: its entries up to there have acted.
//
// The cost is bounded by the window's size whatever the directories hold:
// a directory is walked once at most, at most kMaxDirectories of them, and
// an entry shared by several directories acts once, in the first one walked.
// An entry's work is a few reads of its own 12 bytes: a text entry only
// notes where its value lies, and the texts are made once, after the walk,
// from the last entry of each tag, so a value shared by thousands of entries
// is still read once.
class DirectoryWalk {
public:
    DirectoryWalk(const Window& window, PhotoInfo& info)
        : m_window(window)
        , m_info(info)
        , m_walked(window.Size())
        , m_acted(window.Size())
    {
    }

    // Walks the directory at TIFF offset d and those it leads to, then fills
    // the texts of `info`. False when the directory at d does not lie inside
    // the window.
    bool Walk(std::int64_t d)
    {
        const bool whole = WalkDirectory(d);
        if (m_maker.seen)
            m_info.MakerText = Cut(TextOfValue(m_maker.value, m_maker.byteCount), kMakerTextMax);
        if (m_model.seen)
            m_info.ModelText = Cut(TextOfValue(m_model.value, m_model.byteCount), kModelTextMax);
        if (m_dateTime.seen)
            m_info.DateTimeText = DateTimeOfValue(m_dateTime.value, m_dateTime.byteCount);
        return whole;
    }

private:
    // Real files have four directories at most (IFD0, Exif, GPS,
    // interoperability).
    static constexpr int kMaxDirectories = 64;

    // Where the last entry of a text tag found its value.
    struct TextValue {
        std::span<const std::uint8_t> value;
        std::int32_t byteCount = 0;
        bool seen = false;
    };

    // False when the directory at TIFF offset d does not lie inside the window.
    bool WalkDirectory(std::int64_t d)
    {
        const auto count = m_window.U16(d);
        if (!count)
            return false;
        ++m_walks;
        m_walked[static_cast<std::size_t>(d - m_window.First())] = true;
        ++m_depth;
        bool whole = true;
        for (std::int64_t i = 0; i < *count; ++i) {
            const std::int64_t entry = d + 2 + 12 * i;
            const auto bytes = m_window.Bytes(entry, 12);
            if (!bytes) {
                whole = false;
                break;
            }
            const auto index = static_cast<std::size_t>(entry - m_window.First());
            if (!m_acted[index]) {
                m_acted[index] = true;
                ActOnEntry(entry, bytes->data());
            }
        }
        --m_depth;
        return whole;
    }

    // The entry at TIFF offset `entry`, whose 12 bytes are `bytes`.
    void ActOnEntry(std::int64_t entry, const std::uint8_t* bytes)
    {
        const std::uint16_t tag = m_window.U16Of(bytes);
        const std::uint16_t format = m_window.U16Of(bytes + 2);
        const std::uint32_t count = m_window.U32Of(bytes + 4);
        const int size = FieldTypeSize(format);
        if (size == 0)
            return;
        // count x size in 32-bit arithmetic: wraps around, and a result with
        // the top bit set is negative and gives an empty value.
        const auto byteCount = static_cast<std::int32_t>(count * static_cast<std::uint32_t>(size));
        std::int64_t start = byteCount <= 4
            ? entry + 8
            : static_cast<std::int64_t>(static_cast<std::int32_t>(m_window.U32Of(bytes + 8)));
        const std::span<const std::uint8_t> value = m_window.Clip(start, byteCount);

        switch (static_cast<ExifTag>(tag)) {
        case ExifTag::Make:
            m_maker = {value, byteCount, true};
            break;
        case ExifTag::Model:
            m_model = {value, byteCount, true};
            break;
        case ExifTag::Orientation:
            if (m_depth == 1)
                m_info.Orientation = OrientationOfValue(format, value, start);
            break;
        case ExifTag::DateTime:
        case ExifTag::DateTimeOriginal:
            m_dateTime = {value, byteCount, true};
            break;
        case ExifTag::ExifOffset:
        case ExifTag::InteroperabilityOffset:
        case ExifTag::GPSInfo:
            if (!value.empty())
                WalkSubDirectory(start);
            break;
        }
    }

    // The first SHORT of an Orientation value, when it is one of 1 to 8.
    // The value only counts in IFD0, where Exif puts it for the main image.
    int OrientationOfValue(std::uint16_t format, std::span<const std::uint8_t> value, std::int64_t start) const
    {
        const auto orientation = format == kFormatShort ? m_window.U16(start) : std::nullopt;
        if (value.size() < 2 || !orientation || *orientation < kOrientationUpright || *orientation > kOrientationMax)
            return kOrientationUpright;
        return *orientation;
    }

    // Walks the sub-directory whose TIFF offset is held in the four bytes at
    // TIFF offset `pointer`. A failure inside it ends that walk only. A
    // directory walked before is not walked again, which breaks loops and
    // keeps directories that share their entries from reading them again.
    void WalkSubDirectory(std::int64_t pointer)
    {
        const auto offset = m_window.U32(pointer);
        if (!offset || m_walks >= kMaxDirectories)
            return;
        const auto d = static_cast<std::int64_t>(static_cast<std::int32_t>(*offset));
        const std::int64_t index = d - m_window.First();
        if (index >= 0 && index < m_window.Size() && m_walked[static_cast<std::size_t>(index)])
            return;
        WalkDirectory(d);
    }

    const Window& m_window;
    PhotoInfo& m_info;
    std::vector<bool> m_walked; // by window index: a directory starts there and was walked
    std::vector<bool> m_acted; // by window index: an entry starts there and has acted
    int m_depth = 0; // directories being walked; 1 in IFD0
    int m_walks = 0;
    TextValue m_maker;
    TextValue m_model;
    TextValue m_dateTime;
};

// ---------------------------------------------------------------------------
// The two roads.

enum class ReadOutcome {
    NoMetadata, // nothing found: "Not an EXIF file"
    Metadata, // a metadata segment or a TIFF header found
    Illegal, // a failure that ends the read: "Illegal Exif construction"
};

// An Exif APP1 segment, segment offsets counted from its first length byte:
//
//   offset  width  field
//   0       2      segment length L, high byte first, counting these two bytes
//   2       5      "Exif" and a zero byte
//   7       1      padding, not examined
//   8       2      byte order: "II" little-endian, "MM" big-endian
//   10      2      42 (not read)
//   12      4      TIFF offset of IFD0 (not read: IFD0 is taken at TIFF offset 8)
//   16      ...    IFD0 and the rest of the TIFF data, up to offset L
//
// TIFF offset t is segment offset 8 + t. The whole segment is the window.
// Returns false when IFD0's own walk fails.
bool ProcessExifSegment(std::span<const std::uint8_t> segment, PhotoInfo& info)
{
    static constexpr std::array<std::uint8_t, 5> kExifHeader = {'E', 'x', 'i', 'f', 0};
    if (segment.size() < 10 || !std::equal(kExifHeader.begin(), kExifHeader.end(), segment.begin() + 2))
        return true;
    const auto order = ByteOrderFromMark(segment[8], segment[9]);
    if (!order)
        return true;
    const Window window(segment, -8, *order);
    return DirectoryWalk(window, info).Walk(8);
}

// A JPEG file up to its scan:
//
//   0xFF 0xD8                       SOI, the first two bytes
//   then segments, each:
//     0xFF ...                      any number of fill bytes, also none
//     code                          marker code, a byte other than 0xFF
//     L high, L low                 segment length, counting these two bytes
//     L - 2 bytes                   segment body
//   until 0xD9 (EOI) or 0xDA (SOS), which carry no length here
//
// Codes acted on: 0xE1 APP1 (Exif), 0xED APP13 (Photoshop, IPTC), 0xFE COM.
// Segments are numbered from 1; only the first 20 are looked at. An APP1
// segment is taken only as the first or second segment; a later one is
// dropped and does not count toward the limit. A file that ends inside a
// segment leaves it with the bytes it supplied, and the walk ends there.
ReadOutcome ReadJpegSegments(ByteSource& source, PhotoInfo& info)
{
    constexpr std::uint8_t kFill = 0xFF;
    constexpr std::uint8_t kSoi1 = 0xFF, kSoi2 = 0xD8;
    constexpr std::uint8_t kEoi = 0xD9, kSos = 0xDA, kApp1 = 0xE1, kApp13 = 0xED, kCom = 0xFE;
    constexpr int kMaxSegments = 20;
    constexpr int kMaxExifPosition = 2;

    std::array<std::uint8_t, 2> soi {};
    if (source.Read(soi) != soi.size() || soi[0] != kSoi1 || soi[1] != kSoi2)
        return ReadOutcome::NoMetadata;

    int exifSegment = -1;
    int app13Segment = -1;
    int commentSegment = -1;
    std::vector<std::uint8_t> segment;
    for (int n = 0;;) {
        std::optional<std::uint8_t> code = ReadByte(source);
        while (code == kFill)
            code = ReadByte(source);
        if (!code)
            break;
        ++n;
        if (*code == kEoi || *code == kSos)
            break;

        std::array<std::uint8_t, 2> length {};
        if (source.Read(length) != length.size())
            break;
        const std::size_t l = static_cast<std::size_t>(length[0]) << 8 | length[1];
        if (l < 2)
            return ReadOutcome::Illegal;
        segment.resize(l);
        std::copy(length.begin(), length.end(), segment.begin());
        segment.resize(2 + source.Read(std::span(segment).subspan(2)));

        switch (*code) {
        case kApp1:
            if (n <= kMaxExifPosition) {
                exifSegment = n;
                if (!ProcessExifSegment(segment, info))
                    return ReadOutcome::Illegal;
            } else {
                --n;
            }
            break;
        case kApp13:
            app13Segment = n;
            break;
        case kCom:
            commentSegment = n;
            break;
        default:
            break;
        }
        if (n >= kMaxSegments)
            break;
    }
    const bool found = exifSegment != -1 || app13Segment != -1 || commentSegment != -1;
    return found ? ReadOutcome::Metadata : ReadOutcome::NoMetadata;
}

// A TIFF file, file offsets equal to TIFF offsets:
//
//   offset  width  field
//   0       2      byte order: "II" little-endian, "MM" big-endian
//   2       2      42 (not examined)
//   4       4      offset of IFD0 (not examined: IFD0 is taken at offset 8)
//   8       2042   the window, as far as the file supplies it
//
// Nothing past file offset 2049 is read.
ReadOutcome ReadTiffFile(ByteSource& source, PhotoInfo& info)
{
    constexpr std::size_t kHeaderRest = 6;
    constexpr std::size_t kWindowSize = 2042;
    constexpr std::int64_t kWindowOffset = 8;

    std::array<std::uint8_t, 2> mark {};
    if (source.Read(mark) != mark.size())
        return ReadOutcome::NoMetadata;
    const auto order = ByteOrderFromMark(mark[0], mark[1]);
    if (!order)
        return ReadOutcome::NoMetadata;
    std::array<std::uint8_t, kHeaderRest> headerRest {};
    source.Read(headerRest);
    std::vector<std::uint8_t> bytes(kWindowSize);
    bytes.resize(source.Read(bytes));

    const Window window(bytes, kWindowOffset, *order);
    if (!DirectoryWalk(window, info).Walk(kWindowOffset))
        return ReadOutcome::Illegal;
    return ReadOutcome::Metadata;
}

// Steps 3 to 6 of a read, once the file is open.
bool ReadOpened(ByteSource& source, PhotoFileKind kind, PhotoInfo& info)
{
    info.StatusText = kStatusNotExif;
    ReadOutcome outcome = ReadOutcome::Illegal;
    try {
        outcome = kind == PhotoFileKind::Jpeg ? ReadJpegSegments(source, info) : ReadTiffFile(source, info);
    } catch (...) { // out of memory: the read ends like any other failure
    }
    if (source.Failed())
        outcome = ReadOutcome::Illegal;
    switch (outcome) {
    case ReadOutcome::NoMetadata:
        return false;
    case ReadOutcome::Metadata:
        info.StatusText = kStatusNone;
        return true;
    case ReadOutcome::Illegal:
        break;
    }
    info.StatusText = kStatusIllegal;
    return false;
}

// The road a file name's extension picks: the text from its last dot on,
// ASCII letters in lower case.
std::optional<PhotoFileKind> KindFromFileName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe")
        return PhotoFileKind::Jpeg;
    if (extension == ".tif" || extension == ".tiff")
        return PhotoFileKind::Tiff;
    return std::nullopt;
}

} // namespace

bool ReadPhotoInfo(const std::filesystem::path& path, PhotoInfo& info)
{
    std::string fileError;
    return ReadPhotoInfo(path, info, fileError);
}

bool ReadPhotoInfo(const std::filesystem::path& path, PhotoInfo& info, std::string& fileError)
{
    info = PhotoInfo {};
    fileError.clear();
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found)
        return false;
    info.StatusText = kStatusNotExif;
    try {
        const std::optional<PhotoFileKind> kind = KindFromFileName(path.filename().string());
        if (!kind)
            return false;
        FileSource source(path);
        if (source.File().Ok()) {
            const bool found = ReadOpened(source, *kind, info);
            fileError = source.File().Error();
            return found;
        }
        fileError = source.File().Error();
    } catch (...) { // out of memory while handling the name
    }
    info.StatusText = kStatusIllegal;
    return false;
}

bool ReadPhotoInfo(std::span<const std::uint8_t> bytes, PhotoFileKind kind, PhotoInfo& info)
{
    info = PhotoInfo {};
    SpanSource source(bytes);
    return ReadOpened(source, kind, info);
}
