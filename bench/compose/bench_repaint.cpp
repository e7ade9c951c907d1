#include "bench_photos.h"

#include "compose/page.h"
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
            const int alpha = std::clamp(255 - edge * 6, 0, 255);
            line[x] = qRgba(120 + x % 100, 80, 40 + y % 150, alpha);
        }
    }
    return frame;
}

// A stamp-like text layer: antialiased text on transparent ground.
QImage TextPicture(const QString& text)
{
    QImage image(640, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("tahoma"));
    font.setBold(true);
    font.setPixelSize(44);
    p.setFont(font);
    p.setPen(Qt::yellow);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    return image.convertToFormat(kBitmapFormat);
}

// The page of the repaint figures: a 3200 x 2200 canvas, an opaque photo in
// its border, a blended frame stretched from 1024 x 768 over the photo and
// three small blended text layers in the bottom border.
struct BenchPage {
    Page page;
    bool ok = false;

    BenchPage()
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

        const QString texts[]
            = {QStringLiteral("2026:12:22 03:00:00"), QStringLiteral("CAMERA MAKER"), QStringLiteral("MODEL 1234")};
        float left = kBorder;
        for (const QString& text : texts) {
            auto stamp = std::make_unique<TBitmapLayer>();
            stamp->SetBitmap(TextPicture(text));
            stamp->SetDrawMode(DrawMode::Blend);
            stamp->SetFilter(StretchFilter::Linear);
            stamp->SetLocation({left, bottom + 20, left + 640, bottom + 80});
            AttachLayer(page, std::move(stamp), true, false);
            left += 1000;
        }
        ok = true;
    }
};

BenchPage& SharedPage()
{
    static BenchPage page;
    return page;
}

// Zoom in percent from range(0): 30 shows the whole page centred, 100 a
// viewport-sized part of its middle.
ViewMapping MappingForZoom(int percent)
{
    const double scale = percent / 100.0;
    const double x = std::floor((kViewport.width() - kCanvasSize.width() * scale) / 2);
    const double y = std::floor((kViewport.height() - kCanvasSize.height() * scale) / 2);
    return ViewMapping::Zoom(scale, QPointF(x, y));
}

void BM_RepaintPage(benchmark::State& state)
{
    BenchPage& bench = SharedPage();
    if (!bench.ok) {
        state.SkipWithError("sample photos not found");
        return;
    }
    const ViewMapping mapping = MappingForZoom(int(state.range(0)));
    QImage buffer(kViewport, QImage::Format_RGB32);
    const QRect area(QPoint(0, 0), kViewport);
    for (auto _ : state) {
        buffer.fill(0xFF808080u);
        QPainter painter(&buffer);
        RenderComposition(painter, bench.page.composition, mapping, area);
        painter.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_RepaintPage)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the canvas alone, one smooth QPainter drawImage.
void BM_CanvasOnlyBaseline(benchmark::State& state)
{
    BenchPage& bench = SharedPage();
    if (!bench.ok) {
        state.SkipWithError("sample photos not found");
        return;
    }
    const ViewMapping mapping = MappingForZoom(int(state.range(0)));
    const QImage canvas = bench.page.composition.Canvas().convertToFormat(QImage::Format_RGB32);
    const QRectF target = mapping.ToTarget(FloatRect {0, 0, float(kCanvasSize.width()), float(kCanvasSize.height())});
    QImage buffer(kViewport, QImage::Format_RGB32);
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
