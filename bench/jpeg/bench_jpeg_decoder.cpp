#include "bench_photos.h"

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"
#include "jpeg/jpeg_fixtures.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// Decodes one sample photo from memory at the scale given by range(0), so the
// figure is libjpeg's work and our row handling without the file system.
void DecodePhoto(benchmark::State& state, const QString& pattern)
{
    const QStringList photos = BenchPhotos(pattern);
    if (photos.isEmpty()) {
        state.SkipWithError("sample photos not found");
        return;
    }
    QFile file(photos.first());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("sample photo unreadable");
        return;
    }
    const QByteArray jpeg = file.readAll();
    JpegDecoder decoder(static_cast<JpegScale>(state.range(0)));
    qint64 pixels = 0;
    for (auto _ : state) {
        const QImage image = decoder.DecodeData(jpeg);
        benchmark::DoNotOptimize(image.constBits());
        pixels += qint64(image.width()) * image.height();
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_DecodeJpeg3000x2000(benchmark::State& state)
{
    DecodePhoto(state, QStringLiteral("p01.jpg"));
}
void BM_DecodeJpeg6000x4000(benchmark::State& state)
{
    DecodePhoto(state, QStringLiteral("big-6000x4000.jpg"));
}

} // namespace

BENCHMARK(BM_DecodeJpeg3000x2000)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg6000x4000)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

namespace {

// A hostile progressive file: 999 nearly empty scans over a 3000 x 3000 grey
// picture, about 50 KB. Beside it the same picture with libjpeg's own ten
// scans, the cost of a real progressive photo of that size.
void DecodeScans(benchmark::State& state, int scans)
{
    const QByteArray jpeg = ManyScans(3000, 3000, scans);
    state.counters["bytes"] = double(jpeg.size());
    JpegDecoder decoder;
    for (auto _ : state) {
        try {
            const QImage image = decoder.DecodeData(jpeg);
            benchmark::DoNotOptimize(image.constBits());
        } catch (const JpegError&) {
        }
    }
}

void BM_DecodeProgressive10Scans(benchmark::State& state)
{
    DecodeScans(state, 10);
}
void BM_DecodeProgressive999Scans(benchmark::State& state)
{
    DecodeScans(state, 999);
}

} // namespace

BENCHMARK(BM_DecodeProgressive10Scans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeProgressive999Scans)->Unit(benchmark::kMillisecond);
