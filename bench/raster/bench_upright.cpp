#include "bench_photos.h"

#include "jpeg/jpeg_decoder.h"
#include "raster/upright.h"

#include <QFile>
#include <QTransform>

#include <benchmark/benchmark.h>

namespace {

// The decoded 3000 x 2000 sample photo, once per run.
const QImage& StoredPhoto()
{
    static const QImage photo = [] {
        const QStringList photos = BenchPhotos(QStringLiteral("p01.jpg"));
        return photos.isEmpty() ? QImage() : JpegDecoder().DecodeFile(photos.first());
    }();
    return photo;
}

template <typename Turn> void TurnPhoto(benchmark::State& state, Turn turn)
{
    const QImage& stored = StoredPhoto();
    if (stored.isNull()) {
        state.SkipWithError("sample photos not found");
        return;
    }
    for (auto _ : state) {
        const QImage turned = turn(stored);
        benchmark::DoNotOptimize(turned.constBits());
    }
    state.SetBytesProcessed(state.iterations() * stored.sizeInBytes());
}

// The floor: a plain copy of the bitmap.
void BM_UprightBaselineCopy(benchmark::State& state)
{
    TurnPhoto(state, [](const QImage& stored) { return stored.copy(); });
}

// Our tiled turn for the orientation range(0).
void BM_TurnUpright(benchmark::State& state)
{
    const int orientation = static_cast<int>(state.range(0));
    TurnPhoto(state, [orientation](const QImage& stored) { return TurnUpright(stored, orientation); });
}

// Qt's own quarter turn, for comparison.
void BM_UprightQtRotate90(benchmark::State& state)
{
    TurnPhoto(state, [](const QImage& stored) { return stored.transformed(QTransform().rotate(90)); });
}

// The sample photo's decode with the orientation range(0), turned while it
// decodes, and (range(1) = 1) decoded as stored and then turned.
void BM_DecodeUpright(benchmark::State& state)
{
    const QStringList photos = BenchPhotos(QStringLiteral("p01.jpg"));
    if (photos.isEmpty()) {
        state.SkipWithError("sample photos not found");
        return;
    }
    QFile file(photos.first());
    file.open(QIODevice::ReadOnly);
    const QByteArray jpeg = file.readAll();
    const int orientation = static_cast<int>(state.range(0));
    const bool afterwards = state.range(1) != 0;
    JpegDecoder decoder;
    decoder.SetOrientation(afterwards ? 1 : orientation);
    for (auto _ : state) {
        QImage image = decoder.DecodeData(jpeg);
        if (afterwards)
            image = TurnUpright(image, orientation);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_UprightBaselineCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnUpright)->Arg(2)->Arg(3)->Arg(5)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UprightQtRotate90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUpright)->Args({1, 0})->Args({6, 0})->Args({6, 1})->Args({3, 0})->Unit(benchmark::kMillisecond);
