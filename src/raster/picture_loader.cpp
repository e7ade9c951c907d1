#include "raster/picture_loader.h"

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"
#include "raster/color32.h"
#include "raster/picture_file.h"
#include "raster/upright.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

bool IsJpegPath(const QString& path)
{
    static const QStringList kJpegSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("frm"), QStringLiteral("ttl")};
    return kJpegSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

LoadedPicture LoadPicture(const QString& path, int orientation)
{
    LoadedPicture result;
    if (IsJpegPath(path)) {
        try {
            JpegDecoder decoder;
            decoder.SetOrientation(orientation);
            result.image = decoder.DecodeFile(path);
            result.truncated = decoder.LastDecodeWasTruncated();
        } catch (const JpegError& e) {
            result.error = QString::fromStdString(e.what());
        }
        return result;
    }
    const FileBytes bytes = ReadPictureFile(path);
    if (!bytes.Ok()) {
        result.error = QString::fromStdString(bytes.error);
        return result;
    }
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data.get()), qsizetype(bytes.size));
    QBuffer buffer(&data);
    // The format the name's extension gives first, then the one the content
    // shows, as a reader given the path takes them.
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    reader.setAutoTransform(false);
    // Qt's own allocation limit refuses enormous pictures before decoding.
    reader.setAllocationLimit(int(kMaxJpegPixels * 4 / (1024 * 1024)));
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = QStringLiteral("Cannot read %1: %2").arg(path, reader.errorString());
        return result;
    }
    result.image = TurnUpright(image.convertToFormat(kBitmapFormat), orientation);
    if (result.image.isNull())
        result.error = QStringLiteral("Not enough memory to turn a %1 x %2 picture upright.")
                           .arg(image.width())
                           .arg(image.height());
    return result;
}
