#include "raster/fonts.h"
#include "raster/text_image.h"

#include <QFontMetrics>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

const QString kDateStamp = QStringLiteral("2026:12:22 05:14:26");

// A date stamp as a 3000-pixel-wide photo gets it: 60 points, drawn four
// times as large and averaged down.
void BM_TextImageDateStamp(benchmark::State& state)
{
    LoadApplicationFonts();
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const QImage image = MakeTextImage(kDateStamp, points, 0xFFFF8000u, 96.0);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Baseline: the same text at the same size in one drawText into a work bitmap
// of the same size, as Qt alone draws it, without the reduction.
void BM_TextImageDateStampDrawTextBaseline(benchmark::State& state)
{
    LoadApplicationFonts();
    QFont font(QString::fromLatin1(kTextImageFamily));
    font.setBold(true);
    font.setPixelSize(PointsToPixels(4 * static_cast<int>(state.range(0)), 96.0));
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    for (auto _ : state) {
        QImage work((metrics.horizontalAdvance(kDateStamp + QLatin1Char(' ')) / 4 + 1) * 4, metrics.height(),
            QImage::Format_ARGB32_Premultiplied);
        work.fill(Qt::black);
        QPainter painter(&work);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(0, metrics.ascent(), kDateStamp);
        painter.end();
        benchmark::DoNotOptimize(work.constBits());
    }
}

} // namespace

BENCHMARK(BM_TextImageDateStamp)->Arg(60)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextImageDateStampDrawTextBaseline)->Arg(60)->Arg(12)->Unit(benchmark::kMillisecond);
