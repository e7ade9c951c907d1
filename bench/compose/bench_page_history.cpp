// The memory a session of sheets costs with the page history, beside the same
// session without it, in one process run: eight 8 x 8 sheets of the
// 6000 x 4000 sample photo built one after another, each moved a little and
// committed as the window does, as a user who makes sheet after sheet. The
// history keeps up to three pages before the shown one and at most its byte
// limit (1 GiB) of pictures the shown page does not hold.
// Counters:
//   peak_growth_MB  the largest resident set seen after a build, less the
//                   resident set before the session (read from /proc)
//   held_MB         the pictures the history holds at the end
//   kept_pages      pages kept before the shown one at the end
//   page_MB         one sheet's canvas and layer bitmaps
//
//   taskset -c 0-3 fotavel-bench --benchmark_filter=PageHistorySession
//       --benchmark_repetitions=3
//
// The cost of recording one mouse move of a drag of a sheet's 64 linked
// layers (the step merged into the drag's one step), beside the move itself:
//   taskset -c 2 fotavel-bench --benchmark_filter=LinkedDragStep
//       --benchmark_repetitions=5

#include "bench_photos.h"

#include "compose/page.h"
#include "compose/page_history.h"
#include "compose/selection_band.h"
#include "pages/border.h"
#include "pages/sheet_builder.h"
#include "raster/bitmap_layer.h"
#include "raster/bitmap_memory.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <memory>

namespace {

constexpr int kSessionSheets = 8;
constexpr int kSheetPhotos = 64;
constexpr double kMB = 1024.0 * 1024.0;

double ResidentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / kMB : 0;
}

double PageMB(const Page& page)
{
    double bytes = double(page.composition.Canvas().sizeInBytes());
    for (int i = 0; i < page.composition.Count(); ++i)
        if (const auto* layer = dynamic_cast<const TBitmapLayer*>(page.composition.At(i)))
            bytes += double(layer->Bitmap().sizeInBytes());
    return bytes / kMB;
}

// Argument: 1 with the history, 0 without (each sheet frees the one before).
void BM_PageHistorySession(benchmark::State& state)
{
    const QStringList big = BenchPhotos(QStringLiteral("big-6000x4000.jpg"));
    if (big.isEmpty()) {
        state.SkipWithError("sample photos not found");
        return;
    }
    const QStringList files(kSheetPhotos, big.front());
    const bool withHistory = state.range(0) != 0;
    double peakGrowth = 0;
    double held = 0;
    double pageMB = 0;
    int kept = 0;
    for (auto _ : state) {
        EmptyBitmapReuse();
        const double before = ResidentMB();
        double peak = before;
        {
            Page page;
            std::unique_ptr<PageHistory> history = withHistory ? std::make_unique<PageHistory>(page) : nullptr;
            for (int sheet = 0; sheet < kSessionSheets; ++sheet) {
                SheetRequest request;
                request.shape = SheetShape::Grid(8);
                request.files = files;
                request.selected = 0;
                request.decodeThreads = 4;
                request.fill.mode = FillMode::Colour;
                BuildSheet(request, page);
                if (history)
                    history->PageBuilt();
                PositionedLayer* layer = page.composition.At(0);
                FloatRect r = layer->Location();
                r.left += 10;
                r.right += 10;
                layer->SetLocation(r);
                if (history)
                    history->Commit(PageEdit::Move);
                peak = std::max(peak, ResidentMB());
            }
            pageMB = PageMB(page);
            held = history ? double(history->HeldBytes()) / kMB : 0;
            kept = history ? history->KeptPages() : 0;
        }
        peakGrowth = peak - before;
    }
    state.counters["peak_growth_MB"] = peakGrowth;
    state.counters["held_MB"] = held;
    state.counters["kept_pages"] = kept;
    state.counters["page_MB"] = pageMB;
}

// Argument: 1 commits every step as the window does, 0 only moves.
void BM_LinkedDragStep(benchmark::State& state)
{
    Page page;
    PageHistory history(page);
    page.composition.SetCanvas(NewBitmap(3108, 2108, kBitmapFormat));
    for (int i = 0; i < kSheetPhotos; ++i) {
        auto layer = std::make_unique<TBitmapLayer>();
        layer->SetBitmap(NewBitmap(375, 250, kBitmapFormat));
        layer->SetLocation(
            {float(i % 8) * 387, float(i / 8) * 262, float(i % 8) * 387 + 375, float(i / 8) * 262 + 250});
        AttachLayer(page, std::move(layer), false, true);
    }
    history.PageBuilt();
    const bool commit = state.range(0) != 0;
    const uint64_t gesture = history.NewGesture();
    for (auto _ : state) {
        DragLinkedLayers(page, DragState::MoveDrag, 0.5f, 0.25f);
        if (commit)
            history.Commit(PageEdit::Move, gesture);
    }
    state.counters["steps"] = history.CanUndo() ? 1 : 0;
}

} // namespace

BENCHMARK(BM_LinkedDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageHistorySession)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
