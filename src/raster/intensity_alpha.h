#pragma once

#include <QImage>

// The intensity-to-alpha filter: every pixel of `bitmap` (kBitmapFormat)
// takes as its alpha the Intensity of the pixel of `mask` at the same place;
// its colour stays. Only the part both pictures cover is changed, so callers
// stretch the mask to the bitmap's size first.
void IntensityToAlpha(const QImage& mask, QImage& bitmap);
