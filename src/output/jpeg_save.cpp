#include "output/jpeg_save.h"

#include "raster/jpeg_encoder.h"
#include "raster/jpeg_error.h"

#include <QSaveFile>

SaveResult SaveJpegFile(const QImage& image, int quality, const QString& path)
{
    // QSaveFile writes "<path>.XXXXXX" beside the target and renames it over
    // the target on commit; cancelling or destroying it removes the
    // temporary file and never touches the target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {QStringLiteral("Cannot create %1: %2").arg(path, file.errorString())};
    try {
        EncodeJpeg(image, quality, file);
    } catch (const JpegError& e) {
        // A refused write surfaces as libjpeg's generic write error; the
        // device knows the real reason.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString::fromUtf8(e.what());
        file.cancelWriting();
        return {QStringLiteral("Cannot write %1: %2").arg(path, reason)};
    }
    if (!file.commit())
        return {QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    return {};
}
