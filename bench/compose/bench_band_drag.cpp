// One drag step of the selection band, as the user waits for it on every
// mouse move: the band's drag event with the window's work (linked layers,
// read-out), the location change passed to the layer, and the repaint of the
// viewport. Compare with BM_RepaintPage, the plain repaint of the same page.

#include "bench_photos.h"

#include "compose/selection_band.h"
#include "raster/picture_loader.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr QSize kCanvasSize(3200, 2200);
constexpr QSize kViewport(1000, 700);
constexpr int kBorder = 100;

QImage Filled(QSize size, Color32 colour)
{
    QImage image(size, kBitmapFormat);
    image.fill(colour);
    return image;
}

// A frame picture: opaque edges fading to a transparent middle.
QImage FramePicture()
{
    QImage frame(1024, 768, kBitmapFormat);
    for (int y = 0; y < frame.height(); ++y) {
        auto* line = reinterpret_cast<Color32*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const int edge = std::min({x, y, frame.width() - 1 - x, frame.height() - 1 - y});
            line[x] = qRgba(120 + x % 100, 80, 40 + y % 150, std::clamp(255 - edge * 6, 0, 255));
        }
    }
    return frame;
}

QImage TextPicture(const QString& text)
{
    QImage image(640, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter p(&image);
    QFont font(QStringLiteral("tahoma"));
    font.setBold(true);
    font.setPixelSize(44);
    p.setFont(font);
    p.setPen(Qt::yellow);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    return image.convertToFormat(kBitmapFormat);
}

// The page of the repaint benchmark: photo, frame over it, three stamps; the
// band on the first stamp, which is linked with the other two.
struct DragPage {
    Page page;
    TRubberbandLayer* band = nullptr;
    bool ok = false;

    DragPage()
    {
        const QStringList photos = BenchPhotos(QStringLiteral("p01.jpg"));
        QImage photo = photos.isEmpty() ? QImage() : LoadPicture(photos.first()).image;
        if (photo.isNull())
            return;
        page.composition.SetCanvas(Filled(kCanvasSize, 0xFFE8E0D0u));
        const float right = float(kBorder + photo.width());
        const float bottom = float(kBorder + photo.height());
        auto photoLayer = std::make_unique<TBitmapLayer>();
        photoLayer->SetBitmap(std::move(photo));
        photoLayer->SetFilter(StretchFilter::Linear);
        photoLayer->SetLocation({float(kBorder), float(kBorder), right, bottom});
        AttachLayer(page, std::move(photoLayer), true, false);

        auto frame = std::make_unique<TBitmapLayer>();
        frame->SetBitmap(FramePicture());
        frame->SetDrawMode(DrawMode::Blend);
        frame->SetFilter(StretchFilter::Linear);
        frame->SetLocation({float(kBorder), float(kBorder), right, bottom});
        AttachLayer(page, std::move(frame), true, false);

        float left = kBorder;
        for (const char* text : {"2026:12:22 03:00:00", "CAMERA MAKER", "MODEL 1234"}) {
            auto stamp = std::make_unique<TBitmapLayer>();
            stamp->SetBitmap(TextPicture(QString::fromLatin1(text)));
            stamp->SetDrawMode(DrawMode::Blend);
            stamp->SetLocation({left, bottom + 20, left + 640, bottom + 80});
            AttachLayer(page, std::move(stamp), true, true);
            left += 1000;
        }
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
        ok = true;
    }
};

// 30 % shows the whole page centred; 100 % a viewport-sized part centred on
// the dragged stamp.
ViewMapping MappingForZoom(int percent, const FloatRect& dragged)
{
    const double scale = percent / 100.0;
    if (percent == 100) {
        const double x = kViewport.width() / 2.0 - (dragged.left + dragged.right) / 2.0 * scale;
        const double y = kViewport.height() / 2.0 - (dragged.top + dragged.bottom) / 2.0 * scale;
        return ViewMapping::Zoom(scale, QPointF(std::floor(x), std::floor(y)));
    }
    const double x = std::floor((kViewport.width() - kCanvasSize.width() * scale) / 2);
    const double y = std::floor((kViewport.height() - kCanvasSize.height() * scale) / 2);
    return ViewMapping::Zoom(scale, QPointF(x, y));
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
    if (!bench.ok) {
        state.SkipWithError("sample photos not found");
        return;
    }
    const ViewMapping mapping = MappingForZoom(int(state.range(0)), bench.band->Location());
    const QRectF start = bench.band->TargetRect(mapping);
    const QPoint grab = start.center().toPoint();
    bench.page.composition.MouseDown(Event(grab, mapping));
    QImage buffer(kViewport, QImage::Format_RGB32);
    const QRect area(QPoint(0, 0), kViewport);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by a few view pixels, as a hand moves the mouse.
        const int offset = (step++ % 8) - 4;
        bench.page.composition.MouseMove(Event(grab + QPoint(offset, -offset), mapping));
        buffer.fill(0xFF808080u);
        QPainter painter(&buffer);
        RenderComposition(painter, bench.page.composition, mapping, area);
        painter.end();
        benchmark::DoNotOptimize(buffer.constBits());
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
