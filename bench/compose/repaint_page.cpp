/*
 * Builds the layered page that the repaint and drag benchmarks share, and holds the mapping and
 * repaint they time. The constructor stacks the photo, the frame and three text stamps over a
 * plain canvas, and sets ok only once all are attached. CentredMapping then gives the view for a
 * zoom, and RepaintViewport draws the page through it into the caller's buffer.
 */
#include "repaint_page.h"

#include "bench_photos.h"

#include "raster/picture_loader.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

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
            // Alpha drops by 6 per pixel from the nearest edge: 255 at the edge, 195 ten pixels
            // in, and 0 from 43 pixels on, where 255 - 258 is clamped.
            const int alpha = std::clamp(255 - edge * 6, 0, 255);
            line[x] = qRgba(120 + x % 100, 80, 40 + y % 150, alpha);
        }
    }
    return frame;
}

// A stamp-like text layer: antialiased text on transparent ground.
QImage TextPicture(const QString& text)
{
    // QPainter draws on a premultiplied image; the result is converted to the layers' bitmap
    // format at the end.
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

} // namespace

RepaintPage::RepaintPage(bool linkStamps)
{
    const QStringList photos = BenchPhotos(QStringLiteral("p01.jpg"));
    QImage photo = photos.isEmpty() ? QImage() : LoadPicture(photos.first()).image;
    if (photo.isNull())
        return;
    page.composition.SetCanvas(Filled(kRepaintCanvasSize, 0xFFE8E0D0u));
    // Both edges are taken before the photo is moved into its layer, as the frame and the stamps
    // need them afterwards.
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

    // The stamps start at 100, 1100 and 2100, each at its bitmap's own 640 x 60 size. The drag
    // benchmark expects the first of them at layer index 2, so keep the order of attaching.
    float left = kBorder;
    for (const char* text : {"2026:12:22 03:00:00", "CAMERA MAKER", "MODEL 1234"}) {
        auto stamp = std::make_unique<TBitmapLayer>();
        stamp->SetBitmap(TextPicture(QString::fromLatin1(text)));
        stamp->SetDrawMode(DrawMode::Blend);
        stamp->SetFilter(StretchFilter::Linear);
        stamp->SetLocation({left, bottom + 20, left + 640, bottom + 80});
        AttachLayer(page, std::move(stamp), true, linkStamps);
        left += 1000;
    }
    ok = true;
}

ViewMapping CentredMapping(int percent)
{
    const double scale = percent / 100.0;
    // Rounded down to whole pixels. At 30 percent the canvas is 960 wide, so x is 20; at 100
    // percent x is -1100, and the canvas overhangs the viewport on both sides.
    const double x = std::floor((kRepaintViewport.width() - kRepaintCanvasSize.width() * scale) / 2);
    const double y = std::floor((kRepaintViewport.height() - kRepaintCanvasSize.height() * scale) / 2);
    return ViewMapping::Zoom(scale, QPointF(x, y));
}

void RepaintViewport(QImage& buffer, const Composition& composition, const ViewMapping& mapping)
{
    buffer.fill(0xFF808080u);
    QPainter painter(&buffer);
    RenderComposition(painter, composition, mapping, buffer.rect());
    painter.end();
    benchmark::DoNotOptimize(buffer.constBits());
}
