/*
 * Works out how much memory and how many CPUs the process may use, and makes jobs wait until their
 * share of memory is free. The limits start from the machine's figures and are narrowed by control
 * groups, CPU affinity and the address-space limit. A picture's header gives an estimate of the
 * bytes its page needs; a lease takes its amount from the budget on construction and returns it on
 * destruction, with one mutex guarding the held and peak totals.
 */
#include "cli/cli_budget.h"

#include "jpeg/jpeg_decoder.h"
#include "pages/border.h"
#include "raster/picture_loader.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// v1 writes "no limit" as the largest page-aligned 64-bit value.
constexpr std::int64_t kNoLimitAbove = std::int64_t(1) << 62;

// Per pixel of the page: the photo (4 bytes) and the canvas (4) in ARGB32,
// and 2 for a progressive JPEG's coefficients and the bands in flight.
constexpr std::int64_t kBytesPerPagePixel = 10;

// The whole text must be a number once trailing blanks and newlines are gone, so the "max" of an
// unlimited v2 group gives nothing.
std::optional<std::int64_t> ParseNumber(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A file that cannot be opened gives an empty text, which the parsers turn into "no limit";
// callers need not check which files exist.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The control group of the process in one hierarchy of /proc/self/cgroup
// ("0::/a/b" for v2, "4:memory:/a/b" for v1's memory controller), and the
// folders of its limits: the group's own, then its ancestors' up to the root
// of the mount (which in a container is often the group itself).
std::vector<std::string> CgroupFolders(const std::string& mount, std::string_view controller)
{
    std::istringstream lines(ReadText("/proc/self/cgroup"));
    std::string line;
    std::string group;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        // The commas put around both sides make whole names match: "cpu" is found in "cpu,cpuacct"
        // but not in "cpuset".
        const bool match = controller.empty()
            ? line.starts_with("0::")
            : ("," + std::string(controllers) + ",").find("," + std::string(controller) + ",") != std::string::npos;
        if (match)
            group = line.substr(second + 1);
    }
    std::vector<std::string> folders;
    // "/a/b" gives the folders for "/a/b" and "/a"; cutting "/a" at its slash leaves an empty
    // text, which ends the loop before the mount itself is added.
    for (std::string at = group; !at.empty() && at != "/"; at = at.substr(0, at.rfind('/')))
        folders.push_back(mount + at);
    folders.push_back(mount);
    return folders;
}

std::optional<std::int64_t> CgroupMemoryLimit()
{
    std::optional<std::int64_t> least;
    // A group is also bound by the limits of its ancestors, so the smallest one found counts.
    const auto take = [&least](std::optional<std::int64_t> limit) {
        if (limit && (!least || *limit < *least))
            least = limit;
    };
    for (const std::string& folder : CgroupFolders("/sys/fs/cgroup", {}))
        take(ParseCgroupMemoryLimit(ReadText(folder + "/memory.max")));
    for (const std::string& folder : CgroupFolders("/sys/fs/cgroup/memory", "memory"))
        take(ParseCgroupMemoryLimit(ReadText(folder + "/memory.limit_in_bytes")));
    return least;
}

std::optional<int> CgroupCpuQuota()
{
    std::optional<int> least;
    const auto take = [&least](std::optional<int> cpus) {
        if (cpus && (!least || *cpus < *least))
            least = cpus;
    };
    for (const std::string& folder : CgroupFolders("/sys/fs/cgroup", {}))
        take(ParseCgroupCpuQuota(ReadText(folder + "/cpu.max")));
    for (const std::string& folder : CgroupFolders("/sys/fs/cgroup/cpu", "cpu")) {
        take(ParseCgroupCpuQuota(
            ReadText(folder + "/cpu.cfs_quota_us") + ' ' + ReadText(folder + "/cpu.cfs_period_us")));
    }
    return least;
}

} // namespace

std::optional<std::int64_t> ParseCgroupMemoryLimit(std::string_view text)
{
    const std::optional<std::int64_t> limit = ParseNumber(text);
    if (!limit || *limit <= 0 || *limit >= kNoLimitAbove)
        return std::nullopt;
    return limit;
}

std::optional<int> ParseCgroupCpuQuota(std::string_view text)
{
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::int64_t> quota = ParseNumber(text.substr(0, space));
    const std::optional<std::int64_t> period = ParseNumber(text.substr(space + 1));
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    // Rounds up to whole CPUs: a quota of 150000 in a period of 100000 gives 249999 / 100000 = 2.
    // The clamp keeps the result within int.
    return static_cast<int>(std::clamp<std::int64_t>((*quota + *period - 1) / *period, 1, 1 << 16));
}

std::int64_t ProcessMemoryLimit()
{
    std::int64_t limit = std::int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    if (const std::optional<std::int64_t> group = CgroupMemoryLimit())
        limit = std::min(limit, *group);
    rlimit space {};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        limit = std::min(limit, std::int64_t(space.rlim_cur));
    // sysconf reports failure as -1, which would make the product negative; callers get at least
    // 1.
    return std::max<std::int64_t>(limit, 1);
}

int ProcessCpuCount()
{
    int cpus = std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask replaces the online count, as the process can run only on the CPUs in it;
    // if the call fails, the online count stays.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cpus = std::max(1, CPU_COUNT(&set));
    if (const std::optional<int> quota = CgroupCpuQuota())
        cpus = std::min(cpus, *quota);
    return cpus;
}

std::int64_t PageMemoryEstimate(QSize size)
{
    const std::int64_t border = 2 * kMaxBorderWidth;
    // The border counts on both sides of each dimension. Widening before multiplying matters:
    // 20000 x 20000 pixels at 10 bytes are 4000000000, too many for a 32-bit int.
    return (std::int64_t(size.width()) + border) * (std::int64_t(size.height()) + border) * kBytesPerPagePixel;
}

MemoryBudget::MemoryBudget(std::int64_t bytes)
    : m_bytes(std::max<std::int64_t>(bytes, 1))
{
}

void MemoryBudget::Acquire(std::int64_t bytes)
{
    std::unique_lock lock(m_mutex);
    // A job larger than the whole budget is let in once nothing is held, or it would wait for
    // ever. With a budget of 100, a job of 150 runs alone, and one of 10 waits until it ends.
    m_released.wait(lock, [&] { return m_held == 0 || m_held + bytes <= m_bytes; });
    m_held += bytes;
    m_peak = std::max(m_peak, m_held);
}

void MemoryBudget::Release(std::int64_t bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_held -= bytes;
    }
    // Waiters ask for different amounts, so all are woken and each tests its own condition; waking
    // just one could pick a job that still does not fit.
    m_released.notify_all();
}

std::int64_t MemoryBudget::Peak() const
{
    const std::lock_guard lock(m_mutex);
    return m_peak;
}

// Blocks until the bytes are granted. The lease refers to the budget, which must outlive it.
MemoryBudget::Lease::Lease(MemoryBudget& budget, std::int64_t bytes)
    : m_budget(budget)
    , m_bytes(bytes)
{
    m_budget.Acquire(m_bytes);
}

MemoryBudget::Lease::~Lease()
{
    m_budget.Release(m_bytes);
}

std::int64_t DefaultPageMemoryBudget()
{
    return ProcessMemoryLimit() / 2;
}

std::int64_t PageJobMemory(const QString& photo)
{
    const std::optional<QSize> size = PictureSizeFromHeader(photo);
    // A picture above the decoder's limit is refused before it takes memory.
    if (!size || std::int64_t(size->width()) * size->height() > kMaxJpegPixels)
        return 0;
    return PageMemoryEstimate(*size);
}
