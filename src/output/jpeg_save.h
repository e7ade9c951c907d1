#pragma once

#include <QImage>
#include <QString>

class Composition;
class QIODevice;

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

// The encoding SavePageJpeg writes, to any device. Throws JpegError.
void EncodePageJpeg(const Composition& composition, int quality, QIODevice& out);
