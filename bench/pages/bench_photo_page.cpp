#include "bench_photos.h"

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_encoder.h"
#include "pages/photo_page.h"
#include "raster/bitmap_memory.h"
#include "raster/fonts.h"

#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

// The single-photo page against libjpeg-turbo's decode of the same photo:
// the page is decode, canvas (pattern tiled), a 1024 x 1536 frame decoded
// from its JPEG file and split, both stamps. The page's time should stay
// within 1.5 x the decode's, its peak memory within 2.5 x the decoded photo
// plus the decoded frame.

namespace {

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 1536;

// A frame like the built-in ones: white colour half; the mask half white
// with a black window whose edge is ragged, saved as a JPEG *.frm file.
class BenchFrame {
public:
    BenchFrame()
    {
        QImage picture(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        QRandomGenerator random(7);
        QPolygonF window;
        const QRectF inner(70, kFrameHeight / 2 + 70, kFrameWidth - 140, kFrameHeight / 2 - 140);
        for (int i = 0; i < 400; ++i) {
            const double t = i / 400.0;
            const double jitter = random.bounded(24.0);
            if (t < 0.25)
                window << QPointF(inner.left() + t * 4 * inner.width(), inner.top() + jitter);
            else if (t < 0.5)
                window << QPointF(inner.right() - jitter, inner.top() + (t - 0.25) * 4 * inner.height());
            else if (t < 0.75)
                window << QPointF(inner.right() - (t - 0.5) * 4 * inner.width(), inner.bottom() - jitter);
            else
                window << QPointF(inner.left() + jitter, inner.bottom() - (t - 0.75) * 4 * inner.height());
        }
        painter.drawPolygon(window);
        painter.end();
        m_path = m_dir.filePath(QStringLiteral("Hand crop.frm"));
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(EncodeJpeg(picture, 90));
    }
    const QString& Path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

const BenchFrame& Frame()
{
    static const BenchFrame frame;
    return frame;
}

PhotoPageRequest Request(const QString& photo)
{
    PhotoPageRequest request;
    request.path = photo;
    request.fill.mode = FillMode::Pattern;
    QImage pattern(128, 128, QImage::Format_ARGB32);
    pattern.fill(0xFFF4EEE0);
    request.fill.pattern = pattern;
    request.frame.path = Frame().Path();
    request.dateStamp = true;
    request.makerStamp = true;
    return request;
}

QString Photo(benchmark::State& state)
{
    const QStringList photos
        = BenchPhotos(state.range(0) == 6000 ? QStringLiteral("big-6000x4000.jpg") : QStringLiteral("p01.jpg"));
    if (photos.isEmpty())
        state.SkipWithError("sample photos not found");
    return photos.value(0);
}

void BM_PhotoDecode(benchmark::State& state)
{
    const QString photo = Photo(state);
    if (photo.isEmpty())
        return;
    JpegDecoder decoder;
    for (auto _ : state) {
        const QImage image = decoder.DecodeFile(photo);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PhotoPage(benchmark::State& state)
{
    const QString photo = Photo(state);
    if (photo.isEmpty())
        return;
    LoadApplicationFonts(); // the window's faces
    const PhotoPageRequest request = Request(photo);
    Page page;
    for (auto _ : state) {
        const PhotoPageResult result = BuildPhotoPage(request, page);
        if (result.status != PageBuildStatus::Built || page.composition.Count() != 4) {
            state.SkipWithError("page not built");
            return;
        }
    }
}

// /proc/self/status fields in kB.
long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

// Peak resident memory of one build over the resident memory before it.
// The block cache is emptied, large blocks are forced to mmap and the heap is
// trimmed, so that freed pages
// leave the process (earlier benchmarks leave free heap behind that a build
// would reuse unseen) and every build starts from the same floor; writing 5
// to clear_refs resets the kernel's high-water mark. Run it in a process of
// its own (--benchmark_filter=PeakMemory): blocks freed by earlier benchmarks
// before the mmap threshold was set stay resident and would be reused unseen.
void BM_PhotoPagePeakMemory(benchmark::State& state)
{
    const QString photo = Photo(state);
    if (photo.isEmpty())
        return;
    LoadApplicationFonts(); // the window's faces
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const PhotoPageRequest request = Request(photo);
    {
        Page warmUp; // fills the font caches and maps the libraries
        BuildPhotoPage(request, warmUp);
    }
    const JpegSize size = [&] {
        QFile file(photo);
        file.open(QIODevice::ReadOnly);
        return JpegDecoder::ReadSize(file.readAll());
    }();
    const double photoBytes = 4.0 * size.width * size.height;
    const double frameBytes = 4.0 * kFrameWidth * kFrameHeight;
    double worst = 0;
    for (auto _ : state) {
        // Blocks the warm-up or the last build freed, or its canvas, would be
        // reused unseen.
        EmptyBitmapReuse();
        ForgetKeptCanvas();
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKilobytes("VmRSS");
        {
            Page page;
            BuildPhotoPage(request, page);
            const long peak = StatusKilobytes("VmHWM");
            worst = std::max(worst, (peak - before) * 1024.0);
        }
    }
    state.counters["peak_MB"] = worst / 1e6;
    state.counters["budget_MB"] = 2.5 * (photoBytes + frameBytes) / 1e6;
    state.counters["x_photo_and_frame"] = worst / (photoBytes + frameBytes);
}

// The page built with and without the huge-page hint on its large blocks
// (second argument 1 and 0), each build from an emptied block cache, as a
// fresh process meets it and as a page too large for the reuse limit does:
// the hint trades thousands of small page faults for a few large ones, which
// can stall on compaction on a busy machine. kernel_ms is the process's
// system time per build (the decode runs on a thread of its own). Compare the medians of interleaved runs:
//   --benchmark_filter=HugePageHint --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
void BM_PhotoPageHugePageHint(benchmark::State& state)
{
    const QString photo = Photo(state);
    if (photo.isEmpty())
        return;
    LoadApplicationFonts();
    const PhotoPageRequest request = Request(photo);
    SetBitmapHugePageHint(state.range(1) != 0);
    double kernelSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyBitmapReuse();
        ForgetKeptCanvas();
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        state.ResumeTiming();
        {
            Page page;
            BuildPhotoPage(request, page);
            benchmark::DoNotOptimize(page.composition.Count());
        }
        state.PauseTiming();
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        kernelSeconds += double(after.ru_stime.tv_sec - before.ru_stime.tv_sec)
            + double(after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
        state.ResumeTiming();
    }
    EmptyBitmapReuse();
    SetBitmapHugePageHint(true);
    state.counters["kernel_ms"] = benchmark::Counter(kernelSeconds * 1e3 / double(state.iterations()));
}

// A portrait shot as phones store it: the 3000 x 2000 sample photo with
// Exif orientation 6, turned upright into a 2000 x 3000 page, beside the same
// photo with orientation 1, both pages built in every iteration one after
// the other. Counters: orientation1_ms, orientation6_ms, and ratio_median,
// the median of the iterations' own 6 : 1 ratios (a burst of load on a
// shared machine spoils one iteration, not the figure). Target: 1.15.
void BM_PhotoPageOrientation(benchmark::State& state)
{
    const QString photo = Photo(state);
    if (photo.isEmpty())
        return;
    QTemporaryDir dir;
    const QStringList upright = OrientedCopies({photo}, 1, dir.path());
    const QStringList turned = OrientedCopies({photo}, 6, dir.path());
    if (upright.isEmpty() || turned.isEmpty()) {
        state.SkipWithError("cannot write the oriented copies");
        return;
    }
    LoadApplicationFonts();
    const PhotoPageRequest requests[2] = {Request(upright[0]), Request(turned[0])};
    Page pages[2];
    double sums[2] = {0, 0};
    std::vector<double> ratios;
    for (auto _ : state) {
        double seconds[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const PhotoPageResult result = BuildPhotoPage(requests[i], pages[i]);
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (result.status != PageBuildStatus::Built) {
                state.SkipWithError("page not built");
                return;
            }
            sums[i] += seconds[i];
        }
        ratios.push_back(seconds[1] / seconds[0]);
        state.SetIterationTime(seconds[0] + seconds[1]);
    }
    if (pages[1].composition.CanvasSize().height() <= pages[1].composition.CanvasSize().width())
        state.SkipWithError("the orientation-6 page is not upright");
    const double n = double(state.iterations());
    state.counters["orientation1_ms"] = sums[0] / n * 1e3;
    state.counters["orientation6_ms"] = sums[1] / n * 1e3;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

} // namespace

BENCHMARK(BM_PhotoDecode)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoPage)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoPageOrientation)->Arg(3000)->MinTime(3.0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoPagePeakMemory)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PhotoPageHugePageHint)
    ->Args({6000, 0})
    ->Args({6000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);
