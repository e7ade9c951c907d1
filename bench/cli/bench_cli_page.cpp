// fotavel-cli page over 64 photos of 3000 x 2000 on every core, against the
// one-thread decode and encode of the same files by libjpeg-turbo: the page
// command should take at most 1.3 x that total / the core count.
//
//   FOTAVEL_PHOTOS=/path/to/photos fotavel-bench --benchmark_filter=CliPage

#include "bench_photos.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_encoder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

constexpr int kPhotoCount = 64;

// 64 links named apart over the sample photos, so that every page gets a file
// of its own.
struct SixtyFourPhotos {
    QTemporaryDir dir;
    QStringList paths;

    SixtyFourPhotos()
    {
        const QStringList photos = BenchPhotos();
        if (photos.isEmpty() || !dir.isValid())
            return;
        for (int i = 0; i < kPhotoCount; ++i) {
            const QString link = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            if (!QFile::link(photos[i % photos.size()], link))
                return;
            paths << link;
        }
    }
};

SixtyFourPhotos& Photos()
{
    static SixtyFourPhotos photos;
    return photos;
}

// The baseline: decode each photo at full size and encode it at quality 100,
// one after the other on one thread.
void BM_CliPageBaselineDecodeEncodeOneThread(benchmark::State& state)
{
    if (Photos().paths.isEmpty()) {
        state.SkipWithError("no sample photos (set FOTAVEL_PHOTOS)");
        return;
    }
    JpegDecoder decoder;
    for (auto _ : state) {
        for (const QString& path : Photos().paths) {
            const QImage image = decoder.DecodeFile(path);
            benchmark::DoNotOptimize(EncodeJpeg(image, 100).size());
        }
    }
    state.counters["photos"] = kPhotoCount;
}
BENCHMARK(BM_CliPageBaselineDecodeEncodeOneThread)->Unit(benchmark::kMillisecond)->Iterations(2);

// The cores this process may run on (taskset narrows them).
int AllowedCores()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                               : static_cast<int>(std::thread::hardware_concurrency());
}

// The same decode and encode spread over one thread per core, each taking the
// next photo: how far the machine itself is from dividing the one-thread
// total by the core count.
void BM_CliPageBaselineDecodeEncodeAllCores(benchmark::State& state)
{
    if (Photos().paths.isEmpty()) {
        state.SkipWithError("no sample photos (set FOTAVEL_PHOTOS)");
        return;
    }
    const int cores = AllowedCores();
    for (auto _ : state) {
        std::atomic<int> next {0};
        std::vector<std::thread> threads;
        for (int t = 0; t < cores; ++t) {
            threads.emplace_back([&next] {
                JpegDecoder decoder;
                for (int i = next++; i < kPhotoCount; i = next++) {
                    const QImage image = decoder.DecodeFile(Photos().paths[i]);
                    benchmark::DoNotOptimize(EncodeJpeg(image, 100).size());
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    state.counters["cores"] = cores;
}
BENCHMARK(BM_CliPageBaselineDecodeEncodeAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The command itself, a fresh process each time, --jobs at the core count.
void BM_CliPage64Photos(benchmark::State& state)
{
    if (Photos().paths.isEmpty()) {
        state.SkipWithError("no sample photos (set FOTAVEL_PHOTOS)");
        return;
    }
    const int cores = AllowedCores();
    QTemporaryDir out;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(FOTAVEL_CLI_PATH),
            QStringList {"page", "--out", out.path(), "--jobs", QString::number(cores)} + Photos().paths);
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("fotavel-cli page failed");
            return;
        }
    }
    state.counters["cores"] = cores;
}
BENCHMARK(BM_CliPage64Photos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
