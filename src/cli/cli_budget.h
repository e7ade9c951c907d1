#pragma once

// What fotavel-cli may take of the machine: the processors and the memory the
// process may use, its control group's limits (cgroup v2 or v1), its CPU
// affinity and its resource limits included, and a memory budget that page
// jobs are admitted against, so that files claiming enormous pictures cannot
// make many jobs together exhaust the machine.

#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

// A cgroup memory limit file (v2 memory.max, v1 memory.limit_in_bytes): the
// limit in bytes, or nothing for "max" or a v1 "no limit" (a value near
// 2^63).
std::optional<std::int64_t> ParseCgroupMemoryLimit(std::string_view text);

// A cgroup CPU quota: v2 cpu.max ("QUOTA PERIOD" or "max PERIOD"), or v1's
// quota and period files joined by a space ("-1 ..." for none). The
// processors the quota allows, rounded up, or nothing.
std::optional<int> ParseCgroupCpuQuota(std::string_view text);

// The memory the process may use: the machine's, its control group's limit
// and its address-space limit, the least of them.
std::int64_t ProcessMemoryLimit();

// The processors the process may use: its CPU affinity and its control
// group's quota, the least of them; at least 1.
int ProcessCpuCount();

// Bytes one page build takes for a picture of `size`: the decoded photo,
// the canvas around it, the coefficients of a progressive JPEG, the bands
// being flattened and encoded.
std::int64_t PageMemoryEstimate(QSize size);

// Admits work against a number of bytes. Acquire waits until its bytes fit
// beside those held; a claim larger than the whole budget waits until nothing
// is held and then runs alone, so every claim is admitted in the end.
class MemoryBudget {
public:
    explicit MemoryBudget(std::int64_t bytes);

    void Acquire(std::int64_t bytes);
    void Release(std::int64_t bytes);

    // The most held at once so far.
    std::int64_t Peak() const;

    // Holds bytes of a budget for its lifetime.
    class Lease {
    public:
        Lease(MemoryBudget& budget, std::int64_t bytes);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        MemoryBudget& m_budget;
        std::int64_t m_bytes;
    };

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    const std::int64_t m_bytes;
    std::int64_t m_held = 0;
    std::int64_t m_peak = 0;
};

// What a page job over `photo` is admitted for: PageMemoryEstimate of the
// size its header gives; 0 for a file whose header gives none (its build
// fails before it takes memory) or a size the decoder refuses.
std::int64_t PageJobMemory(const QString& photo);

// The budget of a page command: half the memory the process may use, the
// rest left to the program itself and to whatever else runs.
std::int64_t DefaultPageMemoryBudget();
