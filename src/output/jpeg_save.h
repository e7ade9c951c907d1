#pragma once

#include <QImage>
#include <QString>

#include <memory>

class Composition;
class PendingCanvasRows;
class QIODevice;
class QSaveFile;

// The quality of a saved page: the range and start of the "Save as..."
// gauge and of fotavel-cli's --quality.
inline constexpr int kMinSaveQuality = 50;
inline constexpr int kMaxSaveQuality = 100;
inline constexpr int kDefaultSaveQuality = 100;

// The outcome of writing a file: empty `error` means it was written.
struct SaveResult {
    QString error; // the reason, for the user, when the write failed

    bool ok() const { return error.isEmpty(); }
};

// Writes `image` as a baseline JPEG at `quality` (see EncodeJpeg) to `path`,
// replacing an existing file without asking. The bytes go to a temporary file
// in the same folder, which is renamed over `path` only once it is complete,
// so a failed write leaves any old file exactly as it was.
SaveResult SaveJpegFile(const QImage& image, int quality, const QString& path);

// The "Save as..." write: the page flattened at the canvas's own resolution
// (canvas and visible layers, as FlattenComposition draws them) and written
// like SaveJpegFile, with the flattening of each band of rows overlapping the
// encoding of the band above it. Nothing is written for an empty canvas.
SaveResult SavePageJpeg(const Composition& composition, int quality, const QString& path);

// A file written in full beside its target but not yet put in place: Commit
// flushes it to the disk and renames it over the target (the slow part, which
// mostly waits for the disk) and gives the outcome of the whole write. A
// failed write has nothing to commit and Commit gives its reason. Dropped
// without Commit, the temporary file is removed and the target left alone.
// Commit may run on another thread than the write, one thread at a time.
class PendingSave {
public:
    explicit PendingSave(SaveResult failure);
    explicit PendingSave(std::unique_ptr<QSaveFile> file);
    PendingSave(PendingSave&&) noexcept;
    PendingSave& operator=(PendingSave&&) noexcept;
    ~PendingSave();

    SaveResult Commit();

private:
    std::unique_ptr<QSaveFile> m_file;
    SaveResult m_failure;
};

// Puts a file written through QSaveFile in place, or leaves the target alone
// and gives the system's reason. QSaveFile::commit alone renames the file
// over its target even when writing out the last buffered bytes fails (a
// full disk, a file size limit), and a short write carries no reason.
SaveResult CommitSaveFile(QSaveFile& file);

// SavePageJpeg up to the commit: SavePageJpeg(...) is WritePageJpeg(...).Commit().
PendingSave WritePageJpeg(const Composition& composition, int quality, const QString& path);

// The encoding SavePageJpeg writes, to any device. Throws JpegError. With
// `pending`, the canvas rows it makes are made as the page is encoded (see
// FlattenedRows).
void EncodePageJpeg(const Composition& composition, int quality, QIODevice& out, PendingCanvasRows* pending = nullptr);
