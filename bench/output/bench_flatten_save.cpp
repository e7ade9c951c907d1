// Flattening a page and encoding it as JPEG, against libjpeg-turbo encoding
// the same flattened pixels on its own with the same settings: what the
// flattening adds on top of the codec.

#include "bench_photos.h"

#include "jpeg/jpeg_encoder.h"
#include "output/flatten.h"
#include "output/jpeg_save.h"
#include "raster/composition.h"
#include "raster/picture_loader.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdlib>

namespace {

constexpr int kPageWidth = 3200;
constexpr int kPageHeight = 2200;

QImage Photo(const QStringList& photos, int index, QSize size)
{
    if (index < photos.size()) {
        const LoadedPicture loaded = LoadPicture(photos[index]);
        if (loaded.Ok())
            return loaded.image;
    }
    // No sample photos: seeded smooth noise of the same size.
    QImage img(size, kBitmapFormat);
    QRandomGenerator random(42u + static_cast<quint32>(index));
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb((x + y) & 255, (x * 3 + random.bounded(16)) & 255, (y * 5) & 255);
    }
    return img;
}

// A frame: opaque colour with an alpha that fades from the edges inwards.
QImage Frame(QSize size)
{
    QImage img(size, kBitmapFormat);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int edge = std::min({x, y, img.width() - 1 - x, img.height() - 1 - y});
            line[x] = qRgba(120, 80, 40, std::max(0, 255 - edge * 2));
        }
    }
    return img;
}

QImage Stamp(QSize size, QRgb colour)
{
    QImage img(size, kBitmapFormat);
    img.fill(0);
    QPainter p(&img);
    p.setPen(QColor::fromRgba(colour));
    QFont font;
    font.setPixelSize(size.height() * 3 / 4);
    font.setBold(true);
    p.setFont(font);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("2026:12:22 03:15:00"));
    return img;
}

TBitmapLayer* AddLayer(Composition& c, QImage bitmap, FloatRect location, DrawMode mode, StretchFilter filter)
{
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetBitmap(std::move(bitmap));
    layer->SetLocation(location);
    layer->SetDrawMode(mode);
    layer->SetFilter(filter);
    layer->SetScaled(true);
    return c.Add(std::move(layer));
}

// A single-photo page as the program builds it, with five layers: the photo
// in a 100-pixel border, a frame stretched over it, two EXIF stamps in the
// bottom border and a small clip decoration.
Composition& Page()
{
    static Composition page;
    if (page.CanvasEmpty()) {
        const QStringList photos = BenchPhotos();
        QImage canvas(kPageWidth, kPageHeight, kBitmapFormat);
        canvas.fill(0xFFF0F0F0);
        page.SetCanvas(canvas);
        AddLayer(
            page, Photo(photos, 0, {3000, 2000}), {100, 100, 3100, 2100}, DrawMode::Opaque, StretchFilter::Nearest);
        AddLayer(page, Frame({1500, 1000}), {100, 100, 3100, 2100}, DrawMode::Blend, StretchFilter::Linear);
        AddLayer(page, Stamp({880, 64}, 0xFFFF8000), {2200, 2120, 3080, 2184}, DrawMode::Blend, StretchFilter::Nearest);
        AddLayer(page, Stamp({880, 64}, 0xFF2060FF), {120, 2120, 1000, 2184}, DrawMode::Blend, StretchFilter::Nearest);
        TBitmapLayer* clip = AddLayer(page, Photo(photos, 1, {300, 200}).scaled(300, 200), {2700, 20, 3000, 220},
            DrawMode::Blend, StretchFilter::Linear);
        clip->SetMasterAlpha(200);
    }
    return page;
}

QImage FlattenPage()
{
    const Composition& page = Page();
    return FlattenComposition(page, page.CanvasSize(), QRect(QPoint(0, 0), page.CanvasSize()));
}

// libjpeg-turbo on its own: the same settings as EncodeJpeg (32-bit pixels as
// BGRX, IJG quality with baseline tables, float DCT), into memory.
unsigned long LibjpegEncode(const QImage& image, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return size;
}

void BM_FlattenAndEncodePage(benchmark::State& state)
{
    const int quality = static_cast<int>(state.range(0));
    Page();
    for (auto _ : state) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        EncodePageJpeg(Page(), quality, buffer);
        benchmark::DoNotOptimize(jpeg.size());
    }
    state.SetLabel("3200x2200, 5 layers, as Save as... does it");
}

// The plain order: the whole page flattened first, then encoded.
void BM_FlattenThenEncodePage(benchmark::State& state)
{
    const int quality = static_cast<int>(state.range(0));
    Page();
    for (auto _ : state) {
        const QByteArray jpeg = EncodeJpeg(FlattenPage(), quality);
        benchmark::DoNotOptimize(jpeg.size());
    }
    state.SetLabel("3200x2200, 5 layers, one after the other");
}

void BM_LibjpegEncodeFlattenedPage(benchmark::State& state)
{
    const int quality = static_cast<int>(state.range(0));
    const QImage flat = FlattenPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(LibjpegEncode(flat, quality));
    state.SetLabel("3200x2200, the same pixels");
}

// Our encoder on its own, on the same pixels as the libjpeg run.
void BM_EncodeJpegFlattenedPage(benchmark::State& state)
{
    const int quality = static_cast<int>(state.range(0));
    const QImage flat = FlattenPage();
    for (auto _ : state) {
        const QByteArray jpeg = EncodeJpeg(flat, quality);
        benchmark::DoNotOptimize(jpeg.size());
    }
    state.SetLabel("3200x2200, the same pixels");
}

void BM_FlattenPage(benchmark::State& state)
{
    Page();
    for (auto _ : state) {
        const QImage flat = FlattenPage();
        benchmark::DoNotOptimize(flat.constBits());
    }
}

} // namespace

BENCHMARK(BM_FlattenAndEncodePage)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenThenEncodePage)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegEncodeFlattenedPage)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpegFlattenedPage)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenPage)->Unit(benchmark::kMillisecond);
