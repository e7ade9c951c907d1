#include "raster/bitmap_memory.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifdef __linux__
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kSmallest = kHugePage; // smaller images gain little
constexpr size_t kDefaultReuseBlocks = 8;
constexpr size_t kDefaultReuseBytes = size_t(256) << 20;

std::atomic<bool> g_hugePageHint = true;

// Mapped blocks of whole huge pages that images have let go, kept for the
// next image of about the same size: a page builder makes the same few
// large images for page after page.
class BlockCache {
public:
    void* Take(size_t bytes)
    {
        {
            const std::lock_guard lock(m_mutex);
            // The smallest free block that fits without wasting much.
            auto best = m_free.end();
            for (auto it = m_free.begin(); it != m_free.end(); ++it)
                if (it->bytes >= bytes && it->bytes <= bytes + bytes / 4
                    && (best == m_free.end() || it->bytes < best->bytes))
                    best = it;
            if (best != m_free.end()) {
                void* memory = best->memory;
                m_freeBytes -= best->bytes;
                m_free.erase(best);
                return memory;
            }
        }
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return nullptr;
        if (g_hugePageHint.load(std::memory_order_relaxed))
            madvise(memory, bytes, MADV_HUGEPAGE);
        return memory;
    }

    void Give(void* memory, size_t bytes)
    {
        std::vector<Block> dropped;
        {
            const std::lock_guard lock(m_mutex);
            m_free.push_back({memory, bytes});
            m_freeBytes += bytes;
            DropBeyondLimitLocked(dropped);
        }
        Unmap(dropped);
    }

    void SetLimit(size_t blocks, size_t bytes)
    {
        std::vector<Block> dropped;
        {
            const std::lock_guard lock(m_mutex);
            m_maxBlocks = blocks;
            m_maxBytes = bytes;
            DropBeyondLimitLocked(dropped);
        }
        Unmap(dropped);
    }

    void Empty()
    {
        std::vector<Block> dropped;
        {
            const std::lock_guard lock(m_mutex);
            dropped.swap(m_free);
            m_freeBytes = 0;
        }
        Unmap(dropped);
    }

    size_t FreeBytes()
    {
        const std::lock_guard lock(m_mutex);
        return m_freeBytes;
    }

private:
    struct Block {
        void* memory;
        size_t bytes;
    };

    // The oldest free blocks beyond the limit leave the list; the caller
    // unmaps them once the lock is released.
    void DropBeyondLimitLocked(std::vector<Block>& dropped)
    {
        while (!m_free.empty() && (m_free.size() > m_maxBlocks || m_freeBytes > m_maxBytes)) {
            dropped.push_back(m_free.front());
            m_freeBytes -= m_free.front().bytes;
            m_free.erase(m_free.begin());
        }
    }

    static void Unmap(const std::vector<Block>& blocks)
    {
        for (const Block& block : blocks)
            munmap(block.memory, block.bytes);
    }
    std::mutex m_mutex;
    std::vector<Block> m_free;
    size_t m_freeBytes = 0;
    size_t m_maxBlocks = kDefaultReuseBlocks;
    size_t m_maxBytes = kDefaultReuseBytes;
};

BlockCache& Blocks()
{
    static BlockCache* cache = new BlockCache; // outlives every image, even static ones
    return *cache;
}

// Row rings (NewRowRingBitmap): one memory file of `ringBytes` mapped again
// and again over an address range of `bytes`.
struct Ring {
    void* memory;
    size_t bytes;
    size_t ringBytes;
    size_t stride;
};

// Freed rings, kept for the next picture of the same width and ring: a
// batch of pages makes the same ring page after page, and a kept one has its
// memory and its page tables in place already.
class RingCache {
public:
    static constexpr size_t kKept = 64;

    std::optional<Ring> Take(size_t stride, size_t ringBytes, size_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->stride == stride && it->ringBytes == ringBytes && it->bytes >= bytes) {
                const Ring ring = *it;
                m_free.erase(it);
                return ring;
            }
        }
        return std::nullopt;
    }

    void Give(const Ring& ring)
    {
        std::optional<Ring> dropped;
        {
            const std::lock_guard lock(m_mutex);
            m_free.push_back(ring);
            if (m_free.size() > kKept) {
                dropped = m_free.front();
                m_free.erase(m_free.begin());
            }
        }
        if (dropped)
            munmap(dropped->memory, dropped->bytes);
    }

    void Empty()
    {
        std::vector<Ring> dropped;
        {
            const std::lock_guard lock(m_mutex);
            dropped.swap(m_free);
        }
        for (const Ring& ring : dropped)
            munmap(ring.memory, ring.bytes);
    }

private:
    std::mutex m_mutex;
    std::vector<Ring> m_free;
};

RingCache& Rings()
{
    static RingCache* cache = new RingCache; // outlives every image
    return *cache;
}

// Maps a new ring: the memory file's pages are shared by every repetition.
std::optional<Ring> MapRing(size_t stride, size_t ringBytes, size_t bytes)
{
    const int fd = memfd_create("fotavel-rows", MFD_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    void* range = MAP_FAILED;
    if (ftruncate(fd, off_t(ringBytes)) == 0)
        range = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    bool mapped = range != MAP_FAILED;
    for (size_t offset = 0; mapped && offset < bytes; offset += ringBytes)
        mapped = mmap(static_cast<uchar*>(range) + offset, ringBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED,
                     fd, 0)
            != MAP_FAILED;
    close(fd);
    if (!mapped) {
        if (range != MAP_FAILED)
            munmap(range, bytes);
        return std::nullopt;
    }
    return Ring {range, bytes, ringBytes, stride};
}

struct BlockInfo {
    void* memory;
    size_t bytes;
};

// The bytes of a width x height image in a 32-bit format, rows packed, when
// it is large enough for a mapping of its own; 0 otherwise.
size_t MappedImageBytes(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0 || QImage::toPixelFormat(format).bitsPerPixel() != 32
        || width > std::numeric_limits<int>::max() / 4)
        return 0;
    const size_t bytes = size_t(width) * 4 * size_t(height);
    return bytes >= kSmallest && bytes <= size_t(std::numeric_limits<qsizetype>::max()) / 2 ? bytes : 0;
}

} // namespace
#endif

QImage NewBitmap(int width, int height, QImage::Format format)
{
#ifdef __linux__
    if (const size_t bytes = MappedImageBytes(width, height, format)) {
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (void* memory = Blocks().Take(rounded)) {
            auto* info = new BlockInfo {memory, rounded};
            QImage image(
                static_cast<uchar*>(memory), width, height, qsizetype(width) * 4, format,
                [](void* block) {
                    const auto* held = static_cast<BlockInfo*>(block);
                    Blocks().Give(held->memory, held->bytes);
                    delete held;
                },
                info);
            if (!image.isNull())
                return image;
            Blocks().Give(memory, rounded);
            delete info;
        }
    }
#endif
    return QImage(width, height, format);
}

QImage NewClearBitmap(int width, int height, QImage::Format format)
{
#ifdef __linux__
    if (const size_t bytes = MappedImageBytes(width, height, format)) {
        // Never written, so never kept for reuse: the mapping goes with the
        // image.
        void* memory = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return {};
        auto* info = new BlockInfo {memory, bytes};
        QImage image(
            static_cast<const uchar*>(memory), width, height, qsizetype(width) * 4, format,
            [](void* block) {
                const auto* held = static_cast<BlockInfo*>(block);
                munmap(held->memory, held->bytes);
                delete held;
            },
            info);
        if (!image.isNull())
            return image;
        munmap(memory, bytes);
        delete info;
        return {};
    }
#endif
    QImage image(width, height, format);
    if (!image.isNull())
        image.fill(0);
    return image;
}

QImage NewRowRingBitmap(int width, int height, int ring, QImage::Format format)
{
#ifdef __linux__
    if (width <= 0 || height <= 0 || ring <= 0 || QImage::toPixelFormat(format).bitsPerPixel() != 32
        || width > std::numeric_limits<int>::max() / 4)
        return {};
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t stride = size_t(width) * 4;
    // The fewest rows from `ring` on that fill whole memory pages.
    const size_t rowsPerPage = page / std::gcd(page, stride);
    const size_t rows = (size_t(ring) + rowsPerPage - 1) / rowsPerPage * rowsPerPage;
    if (rows >= size_t(height))
        return {};
    const size_t ringBytes = rows * stride;
    const size_t bytes = (size_t(height) + rows - 1) / rows * ringBytes;
    std::optional<Ring> taken = Rings().Take(stride, ringBytes, bytes);
    if (!taken)
        taken = MapRing(stride, ringBytes, bytes);
    if (!taken)
        return {};
    auto* held = new Ring(*taken);
    QImage image(
        static_cast<uchar*>(held->memory), width, height, qsizetype(stride), format,
        [](void* info) {
            const auto* ringHeld = static_cast<Ring*>(info);
            Rings().Give(*ringHeld);
            delete ringHeld;
        },
        held);
    if (image.isNull()) {
        Rings().Give(*held);
        delete held;
    }
    return image;
#else
    (void)width;
    (void)height;
    (void)ring;
    (void)format;
    return {};
#endif
}

void SetBitmapReuseLimit(size_t blocks, size_t bytes)
{
#ifdef __linux__
    Blocks().SetLimit(blocks, bytes);
#else
    (void)blocks;
    (void)bytes;
#endif
}

void SetBitmapReuseForBuilds(int builds)
{
    const size_t n = size_t(std::max(1, builds));
    SetBitmapReuseLimit(std::max<size_t>(8, 4 * n), std::max<size_t>(size_t(256) << 20, n * (size_t(64) << 20)));
}

size_t BitmapReuseBytes()
{
#ifdef __linux__
    return Blocks().FreeBytes();
#else
    return 0;
#endif
}

void EmptyBitmapReuse()
{
#ifdef __linux__
    Blocks().Empty();
    Rings().Empty();
#endif
}

void SetBitmapHugePageHint(bool on)
{
#ifdef __linux__
    g_hugePageHint = on;
#else
    (void)on;
#endif
}
