#pragma once

// Photo folders made in code for the sheet tests: JPEG files of chosen sizes,
// each of its own colour, and files named *.jpg that are not JPEG.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A photo that tells its number by its colour and has some detail, so a
// decode at a reduced scale differs from one at another scale.
inline QImage MakeFixturePhoto(QSize size, int number)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((number * 47) % 360, 200, 220));
    QPainter p(&image);
    p.setPen(Qt::black);
    for (int x = 0; x < size.width(); x += 16)
        p.drawLine(x, 0, x, size.height() - 1);
    return image;
}

// Writes photos p00.jpg, p01.jpg, ... of the given sizes into `dir`; an empty
// size writes a file that only carries the name. Returns the paths in order.
inline QStringList WriteFixtureFolder(const QTemporaryDir& dir, const QList<QSize>& sizes)
{
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (sizes[i].isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("this is not a JPEG file");
        } else {
            MakeFixturePhoto(sizes[i], i).save(path, "JPG", 90);
        }
        paths << path;
    }
    return paths;
}
