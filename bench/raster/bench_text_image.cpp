#include "raster/fonts.h"
#include "raster/text_image.h"

#include <benchmark/benchmark.h>

namespace {

// A date stamp as a 3000-pixel-wide photo gets it: 60 points, drawn four
// times as large and averaged down.
void BM_TextImageDateStamp(benchmark::State& state)
{
    LoadApplicationFonts();
    const QString text = QStringLiteral("2026:12:22 05:14:26");
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const QImage image = MakeTextImage(text, points, 0xFFFF8000u, 96.0);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_TextImageDateStamp)->Arg(60)->Arg(12)->Unit(benchmark::kMillisecond);
