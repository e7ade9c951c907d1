/*
 * Times a full repaint of the layered page against a plain draw of its canvas, both at 30 and 100
 * percent zoom. Both benchmarks use the same page, mapping and viewport size, so the gap between
 * their figures is roughly what rendering the layers adds to one image draw. The page is built
 * before the timed loops, and each benchmark skips with an error when it has no photo.
 */
#include "repaint_page.h"

#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

RepaintPage& SharedPage()
{
    // Built on the first call and kept, so whichever benchmark runs first pays for loading the
    // photo, outside its timing.
    static RepaintPage page(false);
    return page;
}

void BM_RepaintPage(benchmark::State& state)
{
    RepaintPage& bench = SharedPage();
    if (!bench.ok) {
        state.SkipWithError("sample photos not found");
        return;
    }
    // Zoom in percent from range(0): 30 shows the whole page, 100 a
    // viewport-sized part of its middle.
    const ViewMapping mapping = CentredMapping(int(state.range(0)));
    QImage buffer(kRepaintViewport, QImage::Format_RGB32);
    for (auto _ : state)
        RepaintViewport(buffer, bench.page.composition, mapping);
}
BENCHMARK(BM_RepaintPage)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the canvas alone, one smooth QPainter drawImage.
void BM_CanvasOnlyBaseline(benchmark::State& state)
{
    RepaintPage& bench = SharedPage();
    if (!bench.ok) {
        state.SkipWithError("sample photos not found");
        return;
    }
    const ViewMapping mapping = CentredMapping(int(state.range(0)));
    // Converted ahead of the loop to the buffer's own format, so no conversion is timed.
    const QImage canvas = bench.page.composition.Canvas().convertToFormat(QImage::Format_RGB32);
    const QRectF target
        = mapping.ToTarget(FloatRect {0, 0, float(kRepaintCanvasSize.width()), float(kRepaintCanvasSize.height())});
    QImage buffer(kRepaintViewport, QImage::Format_RGB32);
    for (auto _ : state) {
        buffer.fill(0xFF808080u);
        QPainter painter(&buffer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, canvas);
        painter.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_CanvasOnlyBaseline)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
