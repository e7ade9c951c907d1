// The 8 x 8 sheet of 64 photos of 3000 x 2000 (the eight sample photos in
// turn), built by the headless sheet builder one by one and with decoding
// ahead on 2 and on all cores, against the sum of libjpeg-turbo's own
// 1/8-scale decodes of the same 64 files on one thread, measured in the same
// iterations. Counters:
//   decode_sum_ms  the 64 plain libjpeg decodes, one thread, from memory
//   sheet_ms       the sheet on a page: decodes from the files, canvas, layers, rows
//   ratio          sheet_ms / decode_sum_ms over all iterations
//   ratio_median   the median of the iterations' own ratios: each iteration
//                  times both right after each other, so a burst of load on
//                  a shared machine spoils one iteration, not the figure
// The memory benchmark reports what one sheet adds to the peak resident set
// next to what the sheet must hold.
//
// Measuring by hand, FOTAVEL_PHOTOS pointing at the sample photos:
//   fotavel-bench --benchmark_filter='EightByEightSheet/' (all three), and
//       --benchmark_filter='SheetMemory/0' (then /-1), one process each;
//       on two cores: taskset -c 0,1 with --benchmark_filter='EightByEightSheet/(0|2)/'.
//   The same sheet by other tools, the 64 paths (p01..p08 in turn) in $F:
//   ImageMagick, shrink-on-load through the size hint (the outer 6-pixel ring
//       of the 3108 x 2108 sheet left out: 3096 x 2096):
//       /usr/bin/time -f '%e s %M KB' montage -define jpeg:size=375x250 $F
//           -tile 8x8 -geometry 375x250+6+6 -background white null:
//   libvips, shrink-on-load by 8, then the outer border:
//       vips arrayjoin "$(printf '%s[shrink=8] ' $F)" s.v --across 8 --shim 12
//           --background 255
//       vips embed s.v sheet.v 12 12 3108 2108 --extend background --background 255

#include "bench_photos.h"
#include "raster/bitmap_memory.h"

#include "compose/page.h"
#include "pages/border.h"
#include "pages/sheet_builder.h"
#include "raster/bitmap_layer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <sys/resource.h>

namespace {

constexpr int kSheetPhotos = 64;

QStringList SixtyFourPhotos()
{
    const QStringList eight = BenchPhotos();
    QStringList out;
    for (int i = 0; !eight.isEmpty() && i < kSheetPhotos; ++i)
        out << eight[i % eight.size()];
    return out;
}

// libjpeg-turbo on its own: a 1/8-scale decode to BGRA into one reused
// buffer. The sample photos are known good, so the default error handler
// (which exits) is enough here.
void PlainEighthDecode(const QByteArray& data, std::vector<unsigned char>& buffer)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    buffer.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buffer.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Builds the sheet as the window does, less the widgets and the repaints:
// the canvas prepared, every photo a layer with its row on the page.
void BuildEightByEight(Page& page, const QStringList& files, int threads)
{
    SheetRequest request;
    request.shape = SheetShape::Grid(8);
    request.files = files;
    request.selected = 0;
    request.decodeThreads = threads;
    request.fill.mode = FillMode::Colour;
    BuildSheet(request, page);
}

void BM_EightByEightSheet(benchmark::State& state)
{
    const QStringList files = SixtyFourPhotos();
    if (files.size() != kSheetPhotos) {
        state.SkipWithError("sample photos not found");
        return;
    }
    std::vector<QByteArray> data;
    for (const QString& path : files) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        data.push_back(f.readAll());
    }
    const int threads = state.range(0) >= 0 ? int(state.range(0)) : int(std::thread::hardware_concurrency());
    std::vector<unsigned char> buffer;
    double decodeSum = 0;
    double sheetSum = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const QByteArray& d : data)
            PlainEighthDecode(d, buffer);
        const auto t1 = std::chrono::steady_clock::now();
        size_t placed = 0;
        {
            Page page; // freed before t2: the sheet time includes freeing it
            BuildEightByEight(page, files, threads);
            placed = size_t(page.composition.Count());
        }
        const auto t2 = std::chrono::steady_clock::now();
        if (placed != kSheetPhotos)
            state.SkipWithError("the sheet did not place 64 photos");
        decodeSum += Seconds(t1 - t0);
        sheetSum += Seconds(t2 - t1);
        ratios.push_back(Seconds(t2 - t1) / Seconds(t1 - t0));
        state.SetIterationTime(Seconds(t2 - t1));
    }
    const double n = double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["decode_sum_ms"] = decodeSum / n * 1e3;
    state.counters["sheet_ms"] = sheetSum / n * 1e3;
    state.counters["ratio"] = sheetSum / decodeSum;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

// The 8 x 8 sheet of the sample photos with Exif orientation 6, each turned
// upright after its 1/8 decode, beside the same sheet of the photos with
// orientation 1, both built in every iteration one after the other, with
// decoding threads as in BM_EightByEightSheet. Counters: orientation1_ms,
// orientation6_ms and ratio_median (the median of the iterations' own
// 6 : 1 ratios). Target: 1.1.
void BM_EightByEightSheetOrientation(benchmark::State& state)
{
    const QStringList eight = BenchPhotos();
    if (eight.isEmpty()) {
        state.SkipWithError("sample photos not found");
        return;
    }
    QTemporaryDir dir;
    QStringList files[2];
    for (int i = 0; i < 2; ++i) {
        const QStringList copies = OrientedCopies(eight, i == 0 ? 1 : 6, dir.path());
        for (int k = 0; !copies.isEmpty() && k < kSheetPhotos; ++k)
            files[i] << copies[k % copies.size()];
    }
    if (files[0].size() != kSheetPhotos || files[1].size() != kSheetPhotos) {
        state.SkipWithError("cannot write the oriented copies");
        return;
    }
    const int threads = state.range(0) >= 0 ? int(state.range(0)) : int(std::thread::hardware_concurrency());
    double sums[2] = {0, 0};
    std::vector<double> ratios;
    bool portrait = false;
    for (auto _ : state) {
        double seconds[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const auto start = std::chrono::steady_clock::now();
            {
                Page page;
                BuildEightByEight(page, files[i], threads);
                if (page.composition.Count() != kSheetPhotos)
                    state.SkipWithError("the sheet did not place 64 photos");
                if (i == 1)
                    portrait = page.composition.CanvasSize().height() > page.composition.CanvasSize().width();
            }
            seconds[i] = Seconds(std::chrono::steady_clock::now() - start);
            sums[i] += seconds[i];
        }
        ratios.push_back(seconds[1] / seconds[0]);
        state.SetIterationTime(seconds[0] + seconds[1]);
    }
    if (!portrait)
        state.SkipWithError("the orientation-6 sheet is not upright");
    const double n = double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["orientation1_ms"] = sums[0] / n * 1e3;
    state.counters["orientation6_ms"] = sums[1] / n * 1e3;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

// The resident set now, from /proc/self/statm (pages).
double ResidentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

double PeakResidentMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// What one sheet adds to the peak resident set, against what it must hold:
// the canvas, the 64 layer bitmaps and one 1/8 decode per thread. Run it
// alone in its process (--benchmark_filter=SheetMemory/<threads>) so that
// nothing before it raised the peak.
void BM_EightByEightSheetMemory(benchmark::State& state)
{
    const QStringList files = SixtyFourPhotos();
    if (files.size() != kSheetPhotos) {
        state.SkipWithError("sample photos not found");
        return;
    }
    const int threads = state.range(0) >= 0 ? int(state.range(0)) : int(std::thread::hardware_concurrency());
    EmptyBitmapReuse(); // blocks kept from before would be reused unseen
    const double before = ResidentMB();
    const double peakBefore = PeakResidentMB();
    double canvasMB = 0;
    double layersMB = 0;
    for (auto _ : state) {
        Page page;
        BuildEightByEight(page, files, threads);
        canvasMB = double(page.composition.Canvas().sizeInBytes()) / (1024.0 * 1024.0);
        layersMB = 0;
        for (int i = 0; i < page.composition.Count(); ++i) {
            if (auto* layer = dynamic_cast<TBitmapLayer*>(page.composition.At(i)))
                layersMB += double(layer->Bitmap().sizeInBytes()) / (1024.0 * 1024.0);
        }
    }
    const double oneDecodeMB = 375.0 * 250.0 * 4.0 / (1024.0 * 1024.0);
    state.counters["threads"] = threads;
    state.counters["canvas_MB"] = canvasMB;
    state.counters["layers_MB"] = layersMB;
    state.counters["bound_MB"] = canvasMB + layersMB + std::max(threads, 1) * oneDecodeMB;
    state.counters["peak_growth_MB"] = PeakResidentMB() - std::max(before, peakBefore);
}

} // namespace

// Argument: decoding threads; 0 decodes one by one on the building thread,
// -1 starts one per core of the machine.
BENCHMARK(BM_EightByEightSheet)->Arg(0)->Arg(2)->Arg(-1)->MinTime(3.0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightByEightSheetOrientation)
    ->Arg(0)
    ->Arg(-1)
    ->MinTime(3.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightByEightSheetMemory)->Arg(0)->Arg(-1)->Iterations(1)->Unit(benchmark::kMillisecond);
