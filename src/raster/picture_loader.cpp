#include "raster/picture_loader.h"

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"
#include "raster/color32.h"

#include <QFileInfo>
#include <QImageReader>

bool IsJpegPath(const QString& path)
{
    static const QStringList kJpegSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("frm"), QStringLiteral("ttl")};
    return kJpegSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

LoadedPicture LoadPicture(const QString& path)
{
    LoadedPicture result;
    if (IsJpegPath(path)) {
        try {
            JpegDecoder decoder;
            result.image = decoder.DecodeFile(path);
            result.truncated = decoder.LastDecodeWasTruncated();
        } catch (const JpegError& e) {
            result.error = QString::fromStdString(e.what());
        }
        return result;
    }
    QImageReader reader(path);
    reader.setAutoTransform(false);
    // Qt's own allocation limit refuses enormous pictures before decoding.
    reader.setAllocationLimit(int(kMaxJpegPixels * 4 / (1024 * 1024)));
    QImage image = reader.read();
    if (image.isNull()) {
        // Qt says "File not found" of a folder as well.
        const QString reason = QFileInfo(path).isDir() ? QStringLiteral("it is a folder") : reader.errorString();
        result.error = QStringLiteral("Cannot read %1: %2").arg(path, reason);
        return result;
    }
    result.image = image.convertToFormat(kBitmapFormat);
    return result;
}
