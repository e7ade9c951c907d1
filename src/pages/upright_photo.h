#pragma once

// Photos as cameras and phones store them: a bitmap and the EXIF Orientation
// that says how to turn it upright. Every decode of a photo for a page goes
// through here; frames, titles, patterns and clip pictures are not photos
// and stay as stored.

#include "raster/picture_loader.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// The EXIF orientation (1 to 8) of the photo file at `path`, or of a JPEG
// file's bytes; 1 when the file has none.
int PhotoOrientation(const QString& path);
int PhotoOrientation(std::span<const std::uint8_t> jpegBytes);

// The size of the photo file at `path` once upright, from its header and
// orientation, before anything is decoded; nothing when no header can be read
// (see PictureSizeFromHeader).
std::optional<QSize> UprightPhotoSizeFromHeader(const QString& path);

// LoadPicture for a photo: the picture turned upright by its orientation.
LoadedPicture LoadUprightPhoto(const QString& path);
