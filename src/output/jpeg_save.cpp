#include "output/jpeg_save.h"

#include "output/flattened_rows.h"
#include "raster/composition.h"
#include "raster/jpeg_encoder.h"
#include "raster/jpeg_error.h"

#include <QSaveFile>

namespace {

// Writes through QSaveFile whatever `encode` produces; `encode` throws
// JpegError on failure.
template <typename Encode> SaveResult SaveThrough(const QString& path, Encode encode)
{
    // QSaveFile writes "<path>.XXXXXX" beside the target and renames it over
    // the target on commit; cancelling or destroying it removes the
    // temporary file and never touches the target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {QStringLiteral("Cannot create %1: %2").arg(path, file.errorString())};
    try {
        encode(file);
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

} // namespace

SaveResult SaveJpegFile(const QImage& image, int quality, const QString& path)
{
    return SaveThrough(path, [&](QIODevice& file) { EncodeJpeg(image, quality, file); });
}

void EncodePageJpeg(const Composition& composition, int quality, QIODevice& out)
{
    const QSize size = composition.CanvasSize();
    FlattenedRows rows(composition, size, QRect(QPoint(0, 0), size));
    try {
        EncodeJpeg(size, rows, quality, out);
    } catch (const JpegError&) {
        // The rows gave out because flattening failed: report that instead.
        if (const std::exception_ptr failure = rows.Failure())
            std::rethrow_exception(failure);
        throw;
    }
}

SaveResult SavePageJpeg(const Composition& composition, int quality, const QString& path)
{
    if (composition.CanvasEmpty())
        return {QStringLiteral("There is no page to save")};
    return SaveThrough(path, [&](QIODevice& file) { EncodePageJpeg(composition, quality, file); });
}
