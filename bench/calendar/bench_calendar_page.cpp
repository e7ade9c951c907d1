// The calendar page of a 3000 x 2000 sample photo: the whole build, the
// photo's decode included (canvas, photo, a transparent frame for "Blank",
// three texts, the title strip from a 2052 x 200 title picture, 35 day cells
// and the clip), and the decode of the same photo for comparison. Counters:
//   layers   layers on the finished page
// Run: fotavel-bench --benchmark_filter=CalendarPage

#include "bench_photos.h"

#include "calendar/SolnLun.h"
#include "calendar/calendar_page.h"
#include "calendar/holiday_list.h"
#include "compose/page.h"
#include "jpeg/jpeg_decoder.h"

#include <benchmark/benchmark.h>

namespace {

QImage Solid(int width, int height, Color32 colour)
{
    QImage image(width, height, kBitmapFormat);
    image.fill(colour);
    return image;
}

void CalendarPageBuild(benchmark::State& state)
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
        Page page;
        BuildCalendarPage(request, page);
        layers = page.composition.Count();
        benchmark::DoNotOptimize(page.composition.Canvas().constBits());
    }
    state.counters["layers"] = layers;
}
BENCHMARK(CalendarPageBuild)->Unit(benchmark::kMillisecond)->Name("CalendarPage/Build");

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
