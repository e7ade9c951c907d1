#include "bench_photos.h"

#include "jpeg/jpeg_decoder.h"
#include "raster/upright.h"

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

} // namespace

BENCHMARK(BM_UprightBaselineCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnUpright)->Arg(2)->Arg(3)->Arg(5)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UprightQtRotate90)->Unit(benchmark::kMillisecond);
