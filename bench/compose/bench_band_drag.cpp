// One drag step of the selection band, as the user waits for it on every
// mouse move: the band's drag event with the window's work (linked layers,
// read-out), the location change passed to the layer, and the repaint of the
// viewport. Compare with BM_RepaintPage, the plain repaint of the same page.

#include "repaint_page.h"

#include "compose/selection_band.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The page of the repaint benchmark with its three stamps linked; the band on
// the first stamp.
struct DragPage {
    RepaintPage repaint {true};
    Page& page = repaint.page;
    TRubberbandLayer* band = nullptr;

    DragPage()
    {
        if (!repaint.ok)
            return;
        PositionedLayer* first = page.composition.At(2);
        page.selectedLayer = first;
        page.selectedRow = RowOfLayer(page, first);
        band = AttachBand(page, first,
            [this](TRubberbandLayer& b, const FloatRect&, FloatRect& proposed, DragState state, Qt::KeyboardModifiers,
                float dy, float dx) {
                DragLinkedLayers(page, state, dx, dy);
                const BandReadout readout = ReadoutFor(state, proposed, b.TargetRect(ViewMapping::Zoom(0.3, {})));
                benchmark::DoNotOptimize(readout.text.constData());
            });
    }
};

// 30 % shows the whole page centred; 100 % a viewport-sized part centred on
// the dragged stamp.
ViewMapping MappingForZoom(int percent, const FloatRect& dragged)
{
    const double scale = percent / 100.0;
    if (percent != 100)
        return CentredMapping(percent);
    const double x = kRepaintViewport.width() / 2.0 - (dragged.left + dragged.right) / 2.0 * scale;
    const double y = kRepaintViewport.height() / 2.0 - (dragged.top + dragged.bottom) / 2.0 * scale;
    return ViewMapping::Zoom(scale, QPointF(std::floor(x), std::floor(y)));
}

LayerMouseEvent Event(QPoint at, const ViewMapping& mapping)
{
    LayerMouseEvent event;
    event.button = Qt::LeftButton;
    event.buttons = Qt::LeftButton;
    event.x = at.x();
    event.y = at.y();
    event.mapping = mapping;
    return event;
}

void BM_BandDragStep(benchmark::State& state)
{
    static DragPage bench;
    if (!bench.repaint.ok) {
        state.SkipWithError("sample photos not found");
        return;
    }
    const ViewMapping mapping = MappingForZoom(int(state.range(0)), bench.band->Location());
    const QRectF start = bench.band->TargetRect(mapping);
    const QPoint grab = start.center().toPoint();
    bench.page.composition.MouseDown(Event(grab, mapping));
    QImage buffer(kRepaintViewport, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by a few view pixels, as a hand moves the mouse.
        const int offset = (step++ % 8) - 4;
        bench.page.composition.MouseMove(Event(grab + QPoint(offset, -offset), mapping));
        RepaintViewport(buffer, bench.page.composition, mapping);
    }
    bench.page.composition.MouseUp(Event(grab, mapping));
}
BENCHMARK(BM_BandDragStep)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
