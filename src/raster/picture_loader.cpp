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

namespace {

// The start of a file read for its header: enough for the EXIF, ICC and XMP
// segments that come before a JPEG frame header in camera files.
constexpr std::int64_t kHeaderPrefix = 1 << 20;

std::optional<QSize> SizeFromBytes(const QString& path, const FileBytes& bytes)
{
    if (IsJpegPath(path)) {
        try {
            const JpegSize size = JpegDecoder::ReadSize(ViewOf(bytes));
            return QSize(size.width, size.height);
        } catch (const JpegError&) {
            return std::nullopt;
        }
    }
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data.get()), qsizetype(bytes.size));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    const QSize size = reader.size();
    return size.isValid() ? std::optional(size) : std::nullopt;
}

} // namespace

std::optional<QSize> PictureSizeFromHeader(const QString& path)
{
    InputFile file(NativePath(path));
    if (!file.Ok())
        return std::nullopt;
    FileBytes prefix;
    prefix.data = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(kHeaderPrefix));
    prefix.size = file.Read(std::span(prefix.data.get(), std::size_t(kHeaderPrefix)));
    if (const std::optional<QSize> size = SizeFromBytes(path, prefix))
        return size;
    // A header further in than the prefix: the whole file, as a decode reads it.
    if (file.Size() <= kHeaderPrefix)
        return std::nullopt;
    const FileBytes whole = ReadPictureFile(path);
    return whole.Ok() ? SizeFromBytes(path, whole) : std::nullopt;
}
