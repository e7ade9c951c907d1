#include "output/jpeg_save.h"

#include "jpeg/jpeg_encoder.h"
#include "jpeg/jpeg_error.h"
#include "output/flattened_rows.h"
#include "raster/composition.h"

#include <QSaveFile>

#include <utility>

namespace {

// Writes through QSaveFile whatever `encode` produces, without putting it in
// place yet; `encode` throws JpegError on failure.
template <typename Encode> PendingSave WriteThrough(const QString& path, Encode encode)
{
    // QSaveFile writes "<path>.XXXXXX" beside the target and renames it over
    // the target on commit; cancelling or destroying it removes the
    // temporary file and never touches the target.
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return PendingSave({QStringLiteral("Cannot create %1: %2").arg(path, file->errorString())});
    try {
        encode(*file);
    } catch (const JpegError& e) {
        // A refused write surfaces as libjpeg's generic write error; the
        // device knows the real reason.
        const QString reason
            = file->error() != QFileDevice::NoError ? file->errorString() : QString::fromUtf8(e.what());
        file->cancelWriting();
        return PendingSave({QStringLiteral("Cannot write %1: %2").arg(path, reason)});
    }
    return PendingSave(std::move(file));
}

} // namespace

PendingSave::PendingSave(SaveResult failure)
    : m_failure(std::move(failure))
{
}

PendingSave::PendingSave(std::unique_ptr<QSaveFile> file)
    : m_file(std::move(file))
{
}

PendingSave::PendingSave(PendingSave&&) noexcept = default;
PendingSave& PendingSave::operator=(PendingSave&&) noexcept = default;
PendingSave::~PendingSave() = default;

SaveResult PendingSave::Commit()
{
    if (!m_file)
        return std::exchange(m_failure, SaveResult {QStringLiteral("Nothing to save")});
    const std::unique_ptr<QSaveFile> file = std::move(m_file);
    return CommitSaveFile(*file);
}

SaveResult CommitSaveFile(QSaveFile& file)
{
    // A flush that writes part of the buffer fails without the system's
    // reason; the next one tries the rest and fails with it.
    if (file.bytesToWrite() > 0 && !file.flush() && (file.bytesToWrite() == 0 || !file.flush())) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {QStringLiteral("Cannot write %1: %2").arg(file.fileName(), reason)};
    }
    if (!file.commit())
        return {QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString())};
    return {};
}

SaveResult SaveJpegFile(const QImage& image, int quality, const QString& path)
{
    return WriteThrough(path, [&](QIODevice& file) { EncodeJpeg(image, quality, file); }).Commit();
}

void EncodePageJpeg(const Composition& composition, int quality, QIODevice& out, PendingCanvasRows* pending)
{
    const QSize size = composition.CanvasSize();
    FlattenedRows rows(composition, size, QRect(QPoint(0, 0), size), pending);
    try {
        EncodeJpeg(size, rows, quality, out);
    } catch (const JpegError&) {
        // The rows gave out because flattening failed: report that instead.
        if (const std::exception_ptr failure = rows.Failure())
            std::rethrow_exception(failure);
        throw;
    }
}

PendingSave WritePageJpeg(const Composition& composition, int quality, const QString& path)
{
    if (composition.CanvasEmpty())
        return PendingSave({QStringLiteral("There is no page to save")});
    return WriteThrough(path, [&](QIODevice& file) { EncodePageJpeg(composition, quality, file); });
}

SaveResult SavePageJpeg(const Composition& composition, int quality, const QString& path)
{
    return WritePageJpeg(composition, quality, path).Commit();
}
