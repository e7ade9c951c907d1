// Writes the seed corpus of fuzz_jpeg_decoder into the directory given: one
// small picture per colour space, baseline and progressive, each prefixed by
// the scale byte (0 = full size, 3 = 1/8).

#include "jpeg/jpeg_fixtures.h"

#include <QDir>
#include <QFile>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    auto write = [&](const char* name, char scale, const QByteArray& jpeg) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(1, scale) + jpeg) > 0;
    };
    const QImage gradient = GradientImage(33, 17);
    bool ok = write("rgb.jpg", 0, EncodeImage(gradient));
    ok &= write("rgb_progressive_eighth.jpg", 3, EncodeImage(gradient, true));
    ok &= write("grey_half.jpg", 1, EncodeFlat(20, 9, FixtureSpace::Grey, 90, 0, 0, 0));
    ok &= write("adobe_cmyk.jpg", 0, EncodeFlat(12, 12, FixtureSpace::AdobeCmyk, 191, 127, 223, 223));
    ok &= write("plain_cmyk_quarter.jpg", 2, EncodeFlat(12, 12, FixtureSpace::PlainCmyk, 255, 0, 0, 0));
    ok &= write("ycck.jpg", 0, EncodeFlat(17, 5, FixtureSpace::AdobeYcck, 10, 200, 30, 90));
    return ok ? 0 : 1;
}
