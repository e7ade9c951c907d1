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

constexpr qint64 kMaxFastWorkBytes = 32 << 20;

// The sum of the blue values of the 4 x 4 work pixels from (x, y).
int BlueSum(const QImage& work, bool grey, int x, int y)
{
    int sum = 0;
    for (int j = 0; j < kSupersampling; ++j) {
        if (grey) {
            const uchar* p = work.constScanLine(y + j) + x;
            sum += p[0] + p[1] + p[2] + p[3];
        } else {
            const auto* p = reinterpret_cast<const QRgb*>(work.constScanLine(y + j)) + x;
            sum += qBlue(p[0]) + qBlue(p[1]) + qBlue(p[2]) + qBlue(p[3]);
        }
    }
    return sum;
}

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

    // Premultiplied ARGB is the format QPainter fills glyphs into fastest. A
    // long text at a large size would need a work bitmap of a hundred
    // megabytes or more in it, and takes a greyscale one of a quarter of the
    // size instead (for white on black its grey is the blue).
    const bool grey = qint64(width) * kSupersampling * h4 * 4 > kMaxFastWorkBytes;
    QImage work(width * kSupersampling, h4, grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied);
    work.fill(Qt::black);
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
        auto* out = reinterpret_cast<Color32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = rgb | Color32(BlueSum(work, grey, kSupersampling * x, kSupersampling * y) >> 4) << 24;
    }
    return image;
}
