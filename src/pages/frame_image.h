#pragma once

// Frame images: a decoration laid over a photo, stored as one picture whose
// upper half holds the colours and whose lower half holds the opacity.
//
//   rows 0 .. h - 1        colour half (h = trunc(H / 2))
//   rows h .. 2h - 1       mask half: the opacity of the pixel h rows above,
//                          as its Intensity (white opaque, black clear)
//   row H - 1, H odd       unused
//
// Title images of the calendar share the format.

#include "compose/page.h"
#include "raster/bitmap_layer.h"
#include "raster/picture_loader.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// Items of a frame list: 0 "Blank", 1 to 3 the built-in frames, then the
// *.frm files found at start-up.
inline constexpr int kBlankFrameItem = 0;
inline constexpr int kFirstBuiltInFrameItem = 1;
inline constexpr int kBuiltInFrameCount = 3;
inline constexpr int kFirstFrameFileItem = kFirstBuiltInFrameItem + kBuiltInFrameCount;

// What the selection of a frame list names: nothing (Blank), a built-in
// frame picture, or a frame file.
struct FrameChoice {
    QImage picture; // items 1 to 3
    QString path; // items 4 and up: a JPEG file, whatever its extension

    bool IsBlank() const { return picture.isNull() && path.isEmpty(); }
};

// The frame image of a choice, opaque ARGB32: none (a null image and no
// error) for Blank, a copy of a built-in picture, or the decoded file. A file
// that is missing or not a JPEG gives the decoder's error.
LoadedPicture LoadFrameImage(const FrameChoice& choice);

// The bitmap of a frame layer: W x trunc(H / 2), the colour half with the
// intensity of the mask half as alpha. A picture under two rows high gives
// an empty bitmap.
QImage SplitFrameBitmap(const QImage& picture);

// SplitFrameBitmap of a fully transparent width x height picture (every
// pixel 0), made without the picture: width x trunc(height / 2), every pixel
// 0, read-only and taking no memory until written (see NewClearBitmap). The
// calendar's "Blank" frame.
QImage BlankFrameBitmap(int width, int height);

// A new blended layer whose bitmap is SplitFrameBitmap(picture); location,
// filter and registration are left to the caller. The calendar's titles use
// it too.
std::unique_ptr<TBitmapLayer> SplitFrameImage(const QImage& picture);

// Lays a frame over `target` (the photo's rectangle): the split layer,
// stretched there with the linear filter, attached movable and not linked
// above everything on the page. The frame image is left unchanged.
TBitmapLayer* MakeFrameLayer(Page& page, const QImage& frameImage, const FloatRect& target);
// The same for a layer already split, e.g. on another thread, and its row's
// thumbnail when that was made too (see AttachLayer).
TBitmapLayer* MakeFrameLayer(Page& page, std::unique_ptr<TBitmapLayer> frame, const FloatRect& target,
    std::optional<QImage> thumbnail = std::nullopt);
