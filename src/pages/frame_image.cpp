/*
 * Loads a frame picture and turns it into a blended layer of a page. The picture from
 * LoadFrameImage goes through SplitFrameBitmap, SplitFrameImage wraps the result in a layer, and
 * MakeFrameLayer places and attaches it. Only that last step touches the page, so the earlier ones
 * can run on another thread.
 */
#include "pages/frame_image.h"

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"
#include "raster/bitmap_memory.h"
#include "raster/color32.h"
#include "raster/intensity_alpha.h"

LoadedPicture LoadFrameImage(const FrameChoice& choice)
{
    if (!choice.picture.isNull()) {
        LoadedPicture result;
        result.image = choice.picture.convertToFormat(kBitmapFormat);
        // Built-in pictures are opaque by definition; a copy of one may still
        // carry stray alpha from whatever produced it.
        const int width = result.image.width();
        const int height = result.image.height();
        for (int y = 0; y < height; ++y) {
            // The pixels may still be shared with choice.picture here; the non-const scanLine
            // detaches them first, so the caller's picture keeps its alpha.
            auto* row = reinterpret_cast<Color32*>(result.image.scanLine(y));
            for (int x = 0; x < width; ++x)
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
        // A throw from DecodeFile skips both assignments, leaving the image null beside the error.
        result.error = QString::fromStdString(e.what());
    }
    return result;
}

QImage SplitFrameBitmap(const QImage& picture)
{
    const int width = picture.width();
    // Rounds down: height 5 gives 2, so rows 0 and 1 are colour, 2 and 3 mask, and row 4 is
    // ignored.
    const int half = picture.height() / 2;
    if (width == 0 || half == 0)
        return {};
    // Must live until IntensityToAlpha returns, as the mask points into its pixels without owning
    // them.
    const QImage source = picture.format() == kBitmapFormat ? picture : picture.convertToFormat(kBitmapFormat);
    QImage bitmap = source.copy(0, 0, width, half);
    // The mask half read in place: a view of the source's rows h .. 2h - 1.
    const QImage mask(source.constScanLine(half), width, half, source.bytesPerLine(), kBitmapFormat);
    IntensityToAlpha(mask, bitmap);
    return bitmap;
}

QImage BlankFrameBitmap(int width, int height)
{
    const int half = height / 2;
    if (width <= 0 || half <= 0)
        return {};
    return NewClearBitmap(width, half, kBitmapFormat);
}

std::unique_ptr<TBitmapLayer> SplitFrameImage(const QImage& picture)
{
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetBitmap(SplitFrameBitmap(picture));
    layer->SetDrawMode(DrawMode::Blend);
    return layer;
}

TBitmapLayer* MakeFrameLayer(
    Page& page, std::unique_ptr<TBitmapLayer> frame, const FloatRect& target, std::optional<QImage> thumbnail)
{
    frame->SetLocation(target);
    frame->SetFilter(StretchFilter::Linear);
    return AttachLayer(page, std::move(frame), true, false, std::move(thumbnail));
}

TBitmapLayer* MakeFrameLayer(Page& page, const QImage& frameImage, const FloatRect& target)
{
    return MakeFrameLayer(page, SplitFrameImage(frameImage), target);
}
