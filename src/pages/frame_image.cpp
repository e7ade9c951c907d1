#include "pages/frame_image.h"

#include "raster/color32.h"
#include "raster/jpeg_decoder.h"
#include "raster/jpeg_error.h"

LoadedPicture LoadFrameImage(const FrameChoice& choice)
{
    if (!choice.picture.isNull()) {
        LoadedPicture result;
        result.image = choice.picture.convertToFormat(kBitmapFormat);
        // Built-in pictures are opaque by definition; a copy of one may still
        // carry stray alpha from whatever produced it.
        for (int y = 0; y < result.image.height(); ++y) {
            auto* row = reinterpret_cast<Color32*>(result.image.scanLine(y));
            for (int x = 0; x < result.image.width(); ++x)
                row[x] |= 0xFF000000u;
        }
        return result;
    }
    if (choice.path.isEmpty())
        return {};
    // A frame file is a JPEG file under another extension.
    LoadedPicture result;
    try {
        JpegDecoder decoder;
        result.image = decoder.DecodeFile(choice.path);
        result.truncated = decoder.LastDecodeWasTruncated();
    } catch (const JpegError& e) {
        result.error = QString::fromStdString(e.what());
    }
    return result;
}

QImage SplitFrameBitmap(const QImage& picture)
{
    const int width = picture.width();
    const int half = picture.height() / 2;
    if (width == 0 || half == 0)
        return {};
    const QImage source = picture.format() == kBitmapFormat ? picture : picture.convertToFormat(kBitmapFormat);
    QImage bitmap(width, half, kBitmapFormat);
    for (int y = 0; y < half; ++y) {
        const auto* colour = reinterpret_cast<const Color32*>(source.constScanLine(y));
        const auto* mask = reinterpret_cast<const Color32*>(source.constScanLine(y + half));
        auto* out = reinterpret_cast<Color32*>(bitmap.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = (colour[x] & RGB_MASK) | Color32(Intensity(mask[x])) << 24;
    }
    return bitmap;
}
