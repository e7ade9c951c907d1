#pragma once

// The text image: the antialiased picture of a text that stamps and calendar
// texts take as their layer bitmap. The text is drawn white on black at four
// times its size and reduced 4 x 4; the sum of the 16 blue values >> 4 becomes
// the alpha of a pixel in the text's colour. The picture is one blank wider
// than the text and rounded up to whole 4-pixel cells, and it carries no
// background: only the alpha shapes the letters.

#include "raster/color32.h"

#include <QImage>
#include <QString>

// The face every text image uses, bold. Tahoma itself comes from the
// application's font database when the program has loaded it; Qt's font
// matching stands in otherwise.
inline constexpr const char* kTextImageFamily = "tahoma";

// Point sizes below this give this size: a photo narrower than 50 pixels asks
// for a stamp of 0 points, which would be no text at all.
inline constexpr int kMinTextPointSize = 1;

// The resolution, in dots per inch, at which points become pixels: the
// primary screen's logical resolution, or 96 without a screen.
qreal ScreenDotsPerInch();

// The pixel height of the font of `pointSize` points at `dotsPerInch`, as the
// toolkit converts it: pointSize * dpi / 72, rounded.
int PointsToPixels(int pointSize, qreal dotsPerInch);

// Renders `text` in bold "tahoma" of `pointSize` points at `dotsPerInch`.
// The result is ARGB32, (trunc(w4 / 4) + 1) x trunc(h4 / 4) pixels for a
// measure of w4 x h4 of the text and one blank at four times the size; every
// pixel has the colour's red, green and blue. An empty text still gives the
// blank's width. The pixels follow from the arguments and the installed faces
// alone, not from the texts drawn before in the process.
QImage MakeTextImage(const QString& text, int pointSize, Color32 colour, qreal dotsPerInch);
// The same in bold `family` (the Hangul face for Hangul texts).
QImage MakeTextImage(const QString& text, int pointSize, Color32 colour, qreal dotsPerInch, const QString& family);

// MakeTextImage keeps the text images it drew lately (up to some megabytes)
// and colours a copy when the same text, size, resolution and face come
// again. Forgets them: for after the installed faces change.
void ClearTextImageCache();

// The size MakeTextImage gives the text, without drawing it.
QSize TextImageSize(const QString& text, int pointSize, qreal dotsPerInch, const QString& family);
