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

LoadedPicture TurnPhotoUpright(LoadedPicture decoded, int orientation)
{
    if (!decoded.Ok())
        return decoded;
    const QSize stored = decoded.image.size();
    decoded.image = TurnUpright(decoded.image, orientation);
    if (!decoded.Ok())
        decoded.error = QStringLiteral("Not enough memory to turn a %1 x %2 picture upright.")
                            .arg(stored.width())
                            .arg(stored.height());
    return decoded;
}

LoadedPicture LoadUprightPhoto(const QString& path)
{
    return TurnPhotoUpright(LoadPicture(path), PhotoOrientation(path));
}
