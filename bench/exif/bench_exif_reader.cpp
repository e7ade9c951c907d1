#include "exif/exif_crafted.h"

#include "exif/ExifReader.h"

#include <benchmark/benchmark.h>

namespace {

// One read of a JPEG file's metadata from memory: what a click on a photo
// costs before the page is built.
void ReadApp1(benchmark::State& state, const std::vector<std::uint8_t>& jpeg)
{
    for (auto _ : state) {
        PhotoInfo info;
        benchmark::DoNotOptimize(ReadPhotoInfo(jpeg, PhotoFileKind::Jpeg, info));
        benchmark::DoNotOptimize(info.MakerText.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(jpeg.size()));
}

// The baseline: a camera's 64 KB segment.
void BM_ExifPlainApp1(benchmark::State& state)
{
    ReadApp1(state, exif_crafted::Plain());
}

// The costliest 64 KB segment known: directories that share their entries.
void BM_ExifSharedDirectoriesApp1(benchmark::State& state)
{
    ReadApp1(state, exif_crafted::SharedDirectories());
}

} // namespace

BENCHMARK(BM_ExifPlainApp1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExifSharedDirectoriesApp1)->Unit(benchmark::kMicrosecond);
