#pragma once

#include <QImage>
#include <QSize>

// Turning a photo's stored bitmap upright by its EXIF orientation (1 to 8, as
// kOrientationUpright and the table in exif/ExifReader.h describe them). Any
// other number counts as 1: the bitmap stands as stored.

// True for the orientations 2 to 8, which change the picture.
bool TurnsPicture(int orientation);

// True for the orientations 5 to 8, whose upright picture swaps width and height.
bool SwapsSides(int orientation);

// The size of a bitmap of `stored` size once upright.
QSize UprightSize(QSize stored, int orientation);

// The bitmap turned upright: a new bitmap for orientations 2 to 8, `stored`
// itself for 1. Works in tiles that stay in the processor's first-level
// cache, a large picture in stripes on a few threads. A bitmap of
// another depth than 32 bits is first converted to ARGB32. Null when there
// is not enough memory for the new bitmap.
QImage TurnUpright(const QImage& stored, int orientation);
