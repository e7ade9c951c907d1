// Writes COUNT photos of WIDTH x HEIGHT pixels into FOLDER (photo-1.jpg, ...)
// for runs of fotavel-cli over a batch: smooth gradients under seeded noise,
// each photo different, made without any file of the tree.
//
//   make_test_photos FOLDER COUNT WIDTH HEIGHT

#include "jpeg/jpeg_encoder.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_test_photos FOLDER COUNT WIDTH HEIGHT\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    if (count < 1 || width < 1 || height < 1 || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "make_test_photos: wrong arguments\n");
        return 2;
    }
    quint32 seed = 2026;
    for (int n = 1; n <= count; ++n) {
        QImage photo(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = static_cast<int>(seed >> 28);
                row[x] = qRgb((x * 255 / width + noise) & 255, (y * 255 / height + 40 * n) & 255, (noise * 16) & 255);
            }
        }
        QFile file(QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(n)));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "make_test_photos: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        file.write(EncodeJpeg(photo, 90));
    }
    return 0;
}
