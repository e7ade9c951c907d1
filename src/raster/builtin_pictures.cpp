/*
 * Loads a picture by path in the bitmaps' common format; a failed load gives a null image.
 */
#include "raster/builtin_pictures.h"

#include "raster/color32.h"
#include "raster/picture_loader.h"

namespace builtin {

QImage LoadBuiltinPicture(const QString& path)
{
    const LoadedPicture picture = LoadPicture(path);
    return picture.Ok() ? picture.image.convertToFormat(kBitmapFormat) : QImage();
}

} // namespace builtin
