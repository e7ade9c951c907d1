#include "raster/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a file that is not a regular file is, for the message.
const char* KindOfNonRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a pipe (FIFO), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}

std::string LimitText(std::int64_t bytes)
{
    constexpr std::int64_t kMiB = std::int64_t(1) << 20;
    constexpr std::int64_t kGiB = std::int64_t(1) << 30;
    if (bytes % kGiB == 0)
        return std::to_string(bytes / kGiB) + " GiB";
    if (bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

InputFile::InputFile(const std::filesystem::path& path, std::int64_t maxBytes)
    : m_name(path.string())
    , m_maxBytes(maxBytes)
{
    // O_NONBLOCK: opening a FIFO without a writer, or some devices, would
    // otherwise wait for ever. It has no effect on reading a regular file.
    do {
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_error = "Cannot open " + m_name + ": " + std::strerror(errno);
        return;
    }
    struct stat status { };
    if (::fstat(m_fd, &status) != 0) {
        m_error = "Cannot read " + m_name + ": " + std::strerror(errno);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        m_error = "Cannot read " + m_name + ": " + KindOfNonRegular(status.st_mode);
        return;
    }
    m_size = status.st_size;
    if (m_size > m_maxBytes) {
        m_error = "Cannot read " + m_name + ": it holds " + std::to_string(m_size) + " bytes, more than the "
            + LimitText(m_maxBytes) + " a picture may take";
    }
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t InputFile::Read(std::span<std::uint8_t> dst)
{
    std::size_t done = 0;
    while (Ok() && done < dst.size()) {
        const ssize_t n = ::read(m_fd, dst.data() + done, dst.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = "Cannot read " + m_name + ": " + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        m_position += n;
        // A file that grows while it is read (or one whose size the system
        // does not know) is still bounded.
        if (m_position > m_maxBytes) {
            m_error
                = "Cannot read " + m_name + ": it holds more than the " + LimitText(m_maxBytes) + " a picture may take";
        }
    }
    return done;
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

FileBytes ReadFileBytes(const std::filesystem::path& path, std::int64_t maxBytes)
{
    InputFile file(path, maxBytes);
    return ReadFileBytes(file);
}

FileBytes ReadFileBytes(InputFile& file)
{
    FileBytes bytes;
    const auto fail = [&bytes](std::string error) {
        bytes = FileBytes {};
        bytes.error = std::move(error);
        return std::move(bytes);
    };
    if (!file.Ok())
        return fail(file.Error());
    // The size fstat gave, in one piece; then one byte more tells the end of
    // the file from a file that grew (or whose size the system does not know,
    // as in /proc), which is read on in doubling steps up to the limit.
    std::size_t capacity = static_cast<std::size_t>(std::max<std::int64_t>(0, file.Size() - file.Position()));
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    bytes.size = file.Read(std::span(bytes.data.get(), capacity));
    if (!file.Ok())
        return fail(file.Error());
    if (bytes.size < capacity) {
        return fail("Cannot read " + file.Name() + ": it shrank from " + std::to_string(file.Size()) + " to "
            + std::to_string(file.Position()) + " bytes while it was read");
    }
    std::uint8_t extra = 0;
    while (file.Read(std::span(&extra, 1)) == 1) {
        if (bytes.size == capacity) {
            capacity = std::max<std::size_t>(capacity * 2, 64 * 1024);
            auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
            std::memcpy(grown.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(grown);
        }
        bytes.data[bytes.size++] = extra;
        bytes.size += file.Read(std::span(bytes.data.get() + bytes.size, capacity - bytes.size));
    }
    if (!file.Ok())
        return fail(file.Error());
    return bytes;
}
