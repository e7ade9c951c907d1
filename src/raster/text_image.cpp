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

    // Grey is enough for white on black: the blue of a pixel is its grey.
    QImage work(width * kSupersampling, h4, QImage::Format_Grayscale8);
    work.fill(0);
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
        const uchar* rows[kSupersampling];
        for (int i = 0; i < kSupersampling; ++i)
            rows[i] = work.constScanLine(y * kSupersampling + i);
        auto* out = reinterpret_cast<Color32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (const uchar* row : rows) {
                const uchar* p = row + x * kSupersampling;
                sum += p[0] + p[1] + p[2] + p[3];
            }
            out[x] = rgb | Color32(sum >> 4) << 24;
        }
    }
    return image;
}
