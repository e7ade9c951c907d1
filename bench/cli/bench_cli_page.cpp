// fotavel-cli page over 64 photos of 3000 x 2000 against its streaming floor,
// side by side in one run: fotavel-page-floor decodes each photo and streams
// its rows, the border added, straight into the encoder at the page's size
// (floating-point DCT, quality 100, baseline), one thread per allowed core,
// each taking the next photo, writing to a folder like the command's. Both
// run as processes of their own, so each one's peak memory is its own.
// Narrow the cores with taskset:
//
//   FOTAVEL_PHOTOS=/path/to/photos taskset -c 0,1 fotavel-bench --benchmark_filter=CliPage

#include "bench_photos.h"

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kPhotoCount = 64;

// 64 copies of the sample photos, named apart: fotavel-cli builds each file
// once, so links to the same photo would make only as many pages as there
// are sample photos.
struct SixtyFourPhotos {
    QTemporaryDir dir;
    QStringList paths;

    SixtyFourPhotos()
    {
        const QStringList photos = BenchPhotos();
        if (photos.isEmpty() || !dir.isValid())
            return;
        for (int i = 0; i < kPhotoCount; ++i) {
            const QString copy = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            if (!QFile::copy(photos[i % photos.size()], copy))
                return;
            paths << copy;
        }
    }
};

SixtyFourPhotos& Photos()
{
    static SixtyFourPhotos photos;
    return photos;
}

// The cores this process may run on (taskset narrows them).
int AllowedCores()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                               : static_cast<int>(std::thread::hardware_concurrency());
}

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0; // the child's largest resident set
    double peakPssMegabytes = 0; // its largest proportional set, when sampled
};

// The proportional set size of a running process in kilobytes (0 when it
// cannot be read): memory mapped at several places of one process, as a ring
// of rows is, counts once, where the resident set counts every mapping.
long PssKilobytes(pid_t pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').front().toLong();
    }
    return 0;
}

// Runs a program to its end and measures it: wall time from the spawn to the
// exit, and the peak resident memory the kernel recorded for it alone. With
// `samplePss`, also the largest proportional set seen every 5 ms (reading
// it takes the child's memory lock, so such a run is not for timing).
ChildRun RunChild(const std::vector<std::string>& args, bool samplePss = false)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage {};
    long peakPss = 0;
    for (;;) {
        const pid_t ended = wait4(child, &status, samplePss ? WNOHANG : 0, &usage);
        if (ended == child)
            break;
        if (ended != 0)
            return run;
        peakPss = std::max(peakPss, PssKilobytes(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.peakPssMegabytes = static_cast<double>(peakPss) / 1024.0;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes
    return run;
}

// `args` for a run over the first `photos` photos: OUT becomes `out`'s path
// and the photos follow. False (the benchmark skipped) without photos.
bool ChildArgs(benchmark::State& state, std::vector<std::string>& args, int photos, const QTemporaryDir& out)
{
    if (Photos().paths.isEmpty()) {
        state.SkipWithError("no sample photos (set FOTAVEL_PHOTOS)");
        return false;
    }
    std::replace(args.begin(), args.end(), std::string("OUT"), out.path().toStdString());
    for (const QString& photo : Photos().paths.mid(0, photos))
        args.push_back(photo.toStdString());
    return true;
}

// Times `args` with the first `photos` photos (OUT is replaced by a fresh
// folder's path) once per iteration and reports the largest peak memory of
// the runs.
void TimeChild(benchmark::State& state, std::vector<std::string> args, int photos = kPhotoCount)
{
    QTemporaryDir out;
    if (!ChildArgs(state, args, photos, out))
        return;
    double peak = 0;
    for (auto _ : state) {
        // Written back before the clock starts: the command syncs what it
        // writes, and must not pay for what the run before it left unwritten.
        sync();
        const ChildRun run = RunChild(args);
        if (!run.ok) {
            state.SkipWithError((args.front() + " failed").c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMegabytes);
    }
    state.counters["cores"] = AllowedCores();
    state.counters["peak_MB"] = peak;
}

// The floor: the least work that writes pages of the same size from the same photos.
void BM_CliPageBaselineDecodeEncodeAllCores(benchmark::State& state)
{
    TimeChild(state, {FOTAVEL_PAGE_FLOOR_PATH, "OUT", std::to_string(AllowedCores())});
}
BENCHMARK(BM_CliPageBaselineDecodeEncodeAllCores)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The floor made durable as the command makes its pages: one syncfs once
// every page is written. The disk's share of the command's time.
void BM_CliPageBaselineDecodeEncodeSyncAllCores(benchmark::State& state)
{
    TimeChild(state, {FOTAVEL_PAGE_FLOOR_PATH, "--sync", "OUT", std::to_string(AllowedCores())});
}
BENCHMARK(BM_CliPageBaselineDecodeEncodeSyncAllCores)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The memory of the command and of the floor, as their proportional sets
// sampled while they run (one run each, not timed).
void CliPagePeakMemory(benchmark::State& state, std::vector<std::string> args, int photos = kPhotoCount)
{
    QTemporaryDir out;
    if (!ChildArgs(state, args, photos, out))
        return;
    ChildRun run;
    for (auto _ : state) {
        sync();
        run = RunChild(args, true);
        if (!run.ok) {
            state.SkipWithError((args.front() + " failed").c_str());
            return;
        }
    }
    state.counters["cores"] = AllowedCores();
    state.counters["peak_pss_MB"] = run.peakPssMegabytes;
    state.counters["peak_rss_MB"] = run.peakMegabytes;
}

void BM_CliPageBaselinePeakMemory(benchmark::State& state)
{
    CliPagePeakMemory(state, {FOTAVEL_PAGE_FLOOR_PATH, "OUT", std::to_string(AllowedCores())});
}
BENCHMARK(BM_CliPageBaselinePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CliPage64PhotosPeakMemory(benchmark::State& state)
{
    CliPagePeakMemory(state, {FOTAVEL_CLI_PATH, "page", "--out", "OUT", "--jobs", std::to_string(AllowedCores())});
}
BENCHMARK(BM_CliPage64PhotosPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The command itself, --jobs at the core count.
void BM_CliPage64Photos(benchmark::State& state)
{
    TimeChild(state, {FOTAVEL_CLI_PATH, "page", "--out", "OUT", "--jobs", std::to_string(AllowedCores())});
}
BENCHMARK(BM_CliPage64Photos)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Twelve calendar months from twelve photos, each page on a core of its own,
// against the floor that writes pages of the calendar's size: the photo's
// rows in their border, then the calendar area's rows, left plain, or (the
// same-pixels floor) a calendar page's own rows there.
constexpr int kCalendarMonths = 12;

void BM_CliCalendarFloor12Months(benchmark::State& state)
{
    TimeChild(state, {FOTAVEL_PAGE_FLOOR_PATH, "--calendar", "OUT", std::to_string(AllowedCores())}, kCalendarMonths);
}
BENCHMARK(BM_CliCalendarFloor12Months)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same floor made durable as the command makes its pages (see
// BM_CliPageBaselineDecodeEncodeSyncAllCores).
void BM_CliCalendarFloorSync12Months(benchmark::State& state)
{
    TimeChild(state, {FOTAVEL_PAGE_FLOOR_PATH, "--calendar", "--sync", "OUT", std::to_string(AllowedCores())},
        kCalendarMonths);
}
BENCHMARK(BM_CliCalendarFloorSync12Months)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The floor that writes the very pixels of the calendar pages: below each
// photo it streams the rows of a calendar page the command made beforehand
// (January 2026 from the first photo, decoded again), so that its encoder
// meets the grid and the texts the command's does, not plain rows.
struct CalendarRowsFile {
    QTemporaryDir dir;
    QString path;

    CalendarRowsFile()
    {
        if (Photos().paths.isEmpty() || !dir.isValid())
            return;
        const QString first = Photos().paths.front();
        const ChildRun made = RunChild({FOTAVEL_CLI_PATH, "calendar", "--month", "2026-01", "--out",
            dir.path().toStdString(), first.toStdString()});
        if (!made.ok)
            return;
        try {
            const QImage page = JpegDecoder().DecodeFile(dir.filePath(QStringLiteral("2026-01.jpg")));
            const JpegSize photo = JpegDecoder::ReadSize(ReadWholeFile(first));
            const int border = (page.width() - photo.width) / 2;
            const int top = border + photo.height;
            QFile out(dir.filePath(QStringLiteral("below-photo.rows")));
            if (top >= page.height() || !out.open(QIODevice::WriteOnly))
                return;
            const std::uint32_t header[2] = {std::uint32_t(page.width()), std::uint32_t(page.height() - top)};
            out.write(reinterpret_cast<const char*>(header), sizeof header);
            for (int y = top; y < page.height(); ++y)
                out.write(reinterpret_cast<const char*>(page.constScanLine(y)), qint64(page.width()) * 4);
            if (out.error() == QFileDevice::NoError)
                path = out.fileName();
        } catch (const JpegError&) {
        }
    }

    static QByteArray ReadWholeFile(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

const CalendarRowsFile& CalendarRows()
{
    static CalendarRowsFile rows;
    return rows;
}

void CalendarSamePixelsFloor(benchmark::State& state, bool sync)
{
    if (CalendarRows().path.isEmpty()) {
        state.SkipWithError("the calendar rows could not be made");
        return;
    }
    std::vector<std::string> args {FOTAVEL_PAGE_FLOOR_PATH, "--calendar-rows", CalendarRows().path.toStdString()};
    if (sync)
        args.push_back("--sync");
    args.insert(args.end(), {"OUT", std::to_string(AllowedCores())});
    TimeChild(state, args, kCalendarMonths);
}

void BM_CliCalendarFloorSamePixels12Months(benchmark::State& state)
{
    CalendarSamePixelsFloor(state, false);
}
BENCHMARK(BM_CliCalendarFloorSamePixels12Months)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CliCalendarFloorSamePixelsSync12Months(benchmark::State& state)
{
    CalendarSamePixelsFloor(state, true);
}
BENCHMARK(BM_CliCalendarFloorSamePixelsSync12Months)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CliCalendarFloorPeakMemory(benchmark::State& state)
{
    CliPagePeakMemory(
        state, {FOTAVEL_PAGE_FLOOR_PATH, "--calendar", "OUT", std::to_string(AllowedCores())}, kCalendarMonths);
}
BENCHMARK(BM_CliCalendarFloorPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CliCalendar12MonthsPeakMemory(benchmark::State& state)
{
    CliPagePeakMemory(state,
        {FOTAVEL_CLI_PATH, "calendar", "--month", "2026-01", "--months", std::to_string(kCalendarMonths), "--out",
            "OUT", "--jobs", std::to_string(AllowedCores())},
        kCalendarMonths);
}
BENCHMARK(BM_CliCalendar12MonthsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CliCalendar12Months(benchmark::State& state)
{
    TimeChild(state,
        {FOTAVEL_CLI_PATH, "calendar", "--month", "2026-01", "--months", std::to_string(kCalendarMonths), "--out",
            "OUT", "--jobs", std::to_string(AllowedCores())},
        kCalendarMonths);
}
BENCHMARK(BM_CliCalendar12Months)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
