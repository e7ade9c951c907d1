#include "pages/upright_photo.h"

#include "exif/ExifReader.h"
#include "raster/picture_file.h"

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

LoadedPicture LoadUprightPhoto(const QString& path)
{
    return LoadPicture(path, PhotoOrientation(path));
}
