// Draws one text image as the first text of a fresh process, as fotavel-cli
// draws the texts of a page, and writes it to standard output as PNG.
// Standard input, in UTF-8: the point size, the colour as hexadecimal ARGB and
// the family on lines of their own, then the text, which runs to the end and
// may hold line breaks.

#include "raster/fonts.h"
#include "raster/text_image.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    LoadApplicationFonts();
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 2;
    const QString input = QString::fromUtf8(in.readAll());
    QStringList fields;
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype end = input.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            return 2;
        fields << input.mid(from, end - from);
        from = end + 1;
    }
    bool pointsOk = false;
    bool colourOk = false;
    const int points = fields[0].toInt(&pointsOk);
    const Color32 colour = fields[1].toUInt(&colourOk, 16);
    if (!pointsOk || !colourOk)
        return 2;
    const QImage image = MakeTextImage(input.mid(from), points, colour, 96.0, fields[2]);
    return image.save(&out, "PNG") ? 0 : 1;
}
