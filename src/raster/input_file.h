#pragma once

// Reading the files a user names (photos, frames, titles, patterns), which
// may be anything: a FIFO or a device under a photo's name, a link to
// /dev/zero, a file another program truncates while it is read.
//
// A file is opened without blocking and the type of what was opened (not of
// the name) is checked: only a regular file is read, anything else is refused
// at once. A file above kMaxInputFileBytes is refused before any byte is
// read. Bytes come through read() into memory owned here, never through a
// mapping, so a file that shrinks underneath gives an error for that file
// instead of a signal.
//
// Standard C++ and POSIX only: the EXIF reader reads through it too.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

// The largest file read as a picture: 1 GiB, far above any photo.
inline constexpr std::int64_t kMaxInputFileBytes = std::int64_t(1) << 30;

// One opened input file, read front to back.
class InputFile {
public:
    // Opens `path` for reading. On failure Ok() is false and Error() says why,
    // naming the file.
    explicit InputFile(const std::filesystem::path& path, std::int64_t maxBytes = kMaxInputFileBytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // The size the file had when it was opened, and the bytes read so far.
    std::int64_t Size() const { return m_size; }
    std::int64_t Position() const { return m_position; }
    const std::string& Name() const { return m_name; }

    // Copies up to dst.size() next bytes into dst; returns how many. Fewer
    // than asked means the end of the file or a failure (Ok() false then). A
    // file read past the byte limit fails.
    std::size_t Read(std::span<std::uint8_t> dst);

private:
    std::string m_name; // the path as given, for messages
    std::string m_error;
    std::int64_t m_size = 0;
    std::int64_t m_maxBytes;
    std::int64_t m_position = 0;
    int m_fd = -1;
};

// What names one file whatever the path to it (links, hard links, letter
// case on FAT and exFAT cards): its device and inode.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file `path` names (links followed), or nothing when
// there is no such file.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// A whole file in memory, or the reason it is not.
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::string error; // empty when read; names the file otherwise

    bool Ok() const { return error.empty(); }
    std::span<const std::uint8_t> Span() const { return {data.get(), size}; }
};

// Reads the rest of an opened file. A file that ends before the size it had
// when opened (it shrank while it was read) is an error.
FileBytes ReadFileBytes(InputFile& file);

// Opens and reads the whole file at `path`.
FileBytes ReadFileBytes(const std::filesystem::path& path, std::int64_t maxBytes = kMaxInputFileBytes);
