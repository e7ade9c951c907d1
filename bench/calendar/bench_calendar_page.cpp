// The calendar page of a 3000 x 2000 sample photo: the whole build, the
// photo's decode included (canvas, photo, a transparent frame for "Blank",
// three texts, the title strip from a 2052 x 200 title picture, 35 day cells
// and the clip), with its texts drawn anew (BuildFirst) or taken from the
// build before (Build), and the decode of the same photo for comparison.
// Counters:
//   layers   layers on the finished page
// Run: fotavel-bench --benchmark_filter=CalendarPage

#include "bench_photos.h"

#include "calendar/SolnLun.h"
#include "calendar/calendar_page.h"
#include "calendar/holiday_list.h"
#include "compose/page.h"
#include "jpeg/jpeg_decoder.h"
#include "raster/text_image.h"

#include <benchmark/benchmark.h>

namespace {

QImage Solid(int width, int height, Color32 colour)
{
    QImage image(width, height, kBitmapFormat);
    image.fill(colour);
    return image;
}

// `firstBuild`: every build draws its texts anew, as the first calendar of
// a run does; otherwise they come from the text images of the build before,
// as when the next month of the same photo size is made.
void CalendarPageBuild(benchmark::State& state, bool firstBuild)
{
    const QStringList photos = BenchPhotos();
    if (photos.isEmpty()) {
        state.SkipWithError("no sample photos");
        return;
    }
    TSolLun converter(QDate(2006, 1, 1));
    HolidayList holidays;
    holidays.SetYear(converter, 2006);
    CalendarPageRequest request;
    request.year = 2006;
    request.month = 5;
    request.path = photos.front();
    request.fill.mode = FillMode::Colour;
    request.title.picture = Solid(2052, 200, 0xFF808080);
    request.holidays = &holidays;
    request.clipColour = Solid(120, 260, 0xFF404040);
    request.clipMask = Solid(120, 260, 0xFFFFFFFF);
    int layers = 0;
    for (auto _ : state) {
        if (firstBuild)
            ClearTextImageCache();
        Page page;
        BuildCalendarPage(request, page);
        layers = page.composition.Count();
        benchmark::DoNotOptimize(page.composition.Canvas().constBits());
    }
    state.counters["layers"] = layers;
}
BENCHMARK_CAPTURE(CalendarPageBuild, Build, false)->Unit(benchmark::kMillisecond)->Name("CalendarPage/Build");
BENCHMARK_CAPTURE(CalendarPageBuild, BuildFirst, true)->Unit(benchmark::kMillisecond)->Name("CalendarPage/BuildFirst");

void CalendarPageDecode(benchmark::State& state)
{
    const QStringList photos = BenchPhotos();
    if (photos.isEmpty()) {
        state.SkipWithError("no sample photos");
        return;
    }
    JpegDecoder decoder;
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.DecodeFile(photos.front()).constBits());
}
BENCHMARK(CalendarPageDecode)->Unit(benchmark::kMillisecond)->Name("CalendarPage/DecodePhoto");

} // namespace
