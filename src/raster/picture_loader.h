#pragma once

#include "exif/ExifReader.h"

#include <QImage>
#include <QString>

#include <optional>

// A picture read from a file: the bitmap (ARGB32), or a null bitmap and the
// reason it could not be read.
struct LoadedPicture {
    QImage image;
    QString error;
    bool truncated = false; // a JPEG that ended early; image holds what was there

    bool Ok() const { return !image.isNull(); }
};

// True for the extensions read by our JPEG decoder: .jpg .jpeg .jpe, and the
// frame (.frm) and title (.ttl) images, which are JPEG files too.
bool IsJpegPath(const QString& path);

// Loads a picture, choosing the reader by the file's extension as the
// program's picture loader does: JPEG extensions go to JpegDecoder at full
// size, every other format to Qt's image reader. A JPEG comes back opaque.
// The picture is turned upright by the EXIF `orientation` given (see
// raster/upright.h); 1 keeps it as stored.
// The size of the picture in the file at `path` as its header gives it
// (JPEG files by their extension, other formats through Qt), read from the
// start of the file, before anything is decoded; nothing when no header can
// be read.
std::optional<QSize> PictureSizeFromHeader(const QString& path);

LoadedPicture LoadPicture(const QString& path, int orientation = kOrientationUpright);
