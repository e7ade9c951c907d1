#include "raster/text_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

constexpr int kSupersampling = 4;
constexpr qreal kDefaultDotsPerInch = 96.0;
constexpr qreal kPointsPerInch = 72.0;

QFont TextImageFont(int pixelSize)
{
    QFont font(QString::fromLatin1(kTextImageFamily));
    font.setBold(true);
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

qreal ScreenDotsPerInch()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInch();
    }
    return kDefaultDotsPerInch;
}

int PointsToPixels(int pointSize, qreal dotsPerInch)
{
    return static_cast<int>(std::lround(pointSize * dotsPerInch / kPointsPerInch));
}

QImage MakeTextImage(const QString& text, int pointSize, Color32 colour, qreal dotsPerInch)
{
    const int points = std::max(pointSize, kMinTextPointSize);
    const QFont font = TextImageFont(PointsToPixels(kSupersampling * points, dotsPerInch));
    const QFontMetrics metrics(font);
    const int w4 = metrics.horizontalAdvance(text + QLatin1Char(' '));
    const int h4 = metrics.height();
    const int width = w4 / kSupersampling + 1;
    const int height = h4 / kSupersampling;

    // Premultiplied ARGB is the format QPainter fills glyphs into fastest.
    QImage work(width * kSupersampling, h4, QImage::Format_ARGB32_Premultiplied);
    work.fill(0xFF000000u);
    {
        QPainter painter(&work);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(0, metrics.ascent(), text);
    }

    QImage image(width, height, kBitmapFormat);
    const Color32 rgb = colour & RGB_MASK;
    for (int y = 0; y < height; ++y) {
        const QRgb* rows[kSupersampling];
        for (int i = 0; i < kSupersampling; ++i)
            rows[i] = reinterpret_cast<const QRgb*>(work.constScanLine(y * kSupersampling + i));
        auto* out = reinterpret_cast<Color32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (const QRgb* row : rows) {
                const QRgb* p = row + x * kSupersampling;
                sum += qBlue(p[0]) + qBlue(p[1]) + qBlue(p[2]) + qBlue(p[3]);
            }
            out[x] = rgb | Color32(sum >> 4) << 24;
        }
    }
    return image;
}
