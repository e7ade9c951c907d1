/*
 * Reads a photo's EXIF orientation and uses it to give the upright size or the upright picture, so
 * callers need not handle orientation themselves.
 */
#include "pages/upright_photo.h"

#include "exif/ExifReader.h"
#include "raster/picture_file.h"
#include "raster/upright.h"

int PhotoOrientation(const QString& path)
{
    PhotoInfo info;
    ReadPhotoInfo(NativePath(path), info);
    return info.Orientation;
}

int PhotoOrientation(std::span<const std::uint8_t> jpegBytes)
{
    PhotoInfo info;
    ReadPhotoInfo(jpegBytes, PhotoFileKind::Jpeg, info);
    return info.Orientation;
}

// The orientation is read only once a size was found; a stored 4000 x 3000 with orientation 6 is
// 3000 x 4000 upright.
std::optional<QSize> UprightPhotoSizeFromHeader(const QString& path)
{
    const std::optional<QSize> stored = PictureSizeFromHeader(path);
    if (!stored)
        return std::nullopt;
    return UprightSize(*stored, PhotoOrientation(path));
}

LoadedPicture LoadUprightPhoto(const QString& path)
{
    return LoadPicture(path, PhotoOrientation(path));
}
