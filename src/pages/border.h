#pragma once

// The border and background of a page: the canvas is the page, and whatever
// the layers leave uncovered shows its fill, a solid colour or a tiled
// pattern picture. Every page builder resolves the border width from its
// first photo, then prepares (sizes and fills) the canvas.

#include "raster/color32.h"

#include <QImage>
#include <QRect>
#include <QSize>

// The border width spin's range and start, in pixels; "Auto" starts on.
inline constexpr int kMinBorderWidth = 0;
inline constexpr int kMaxBorderWidth = 100;
inline constexpr int kDefaultBorderSpin = 0;
inline constexpr bool kDefaultAutoBorder = true;

// With "Auto" on, the border is a thirtieth of the photo's width.
inline constexpr double kAutoBorderDivisor = 30.0;

// The border width of a page: with `autoWidth`, trunc(photoWidth / 30) held
// within the spin's range; otherwise the spin's own position. The window
// writes the result back into the spin.
int ResolveBorderWidth(int photoWidth, bool autoWidth, int spinPosition);

class Composition;

// The canvas of a page whose photo did not load: opaque black at `size`, the
// old page's (none when there was no page). The old canvas goes first.
void SetFailureCanvas(Composition& composition, QSize size);

enum class FillMode { Colour, Pattern };

struct BorderFill {
    FillMode mode = FillMode::Pattern;
    Color32 colour = 0xFFFFFFFF; // the swatch colour, alpha 255
    QImage pattern; // any size; tiled unscaled from the canvas's top-left corner
};

// Sets the canvas to width x height (empty when either is 0 or less) and
// fills every pixel. The old content is dropped first, so two canvases never
// coexist.
//
// Every function here takes an optional `unfilled` rectangle whose pixels are
// left as they are (in a new canvas: whatever the memory held). Only a page
// that is flattened as built, with an opaque photo over that rectangle, may
// leave it so: nothing there ever shows.
void PrepareCanvas(QImage& canvas, int width, int height, const BorderFill& fill, const QRect& unfilled = {});

// A new canvas of `size` prepared with the fill (see PrepareCanvas), made
// apart from the page (on a helper thread, say) and set on it afterwards.
struct FilledCanvas {
    QImage image;
    bool opaque = false; // every pixel that can show has alpha 255: the fill is opaque
};
FilledCanvas MakeFilledCanvas(QSize size, const BorderFill& fill, const QRect& unfilled = {});

// Repaints every pixel of the canvas with the fill; an empty canvas stays
// empty. A pattern without pixels fills with the colour instead.
void FillCanvas(QImage& canvas, const BorderFill& fill, const QRect& unfilled = {});

// The pixels FillCanvas gives a canvas in the part whose top-left is
// `origin` (canvas pixels, 0 or more), written into the whole of `pixels`
// (kBitmapFormat): a canvas painted band by band as it is drawn.
void FillCanvasPart(QImage& pixels, QPoint origin, const BorderFill& fill);

// True when every pixel the fill paints has alpha 255.
bool FillIsOpaque(const BorderFill& fill);

// The grid of pattern copies over a canvas: trunc(H / ph) + 1 rows and
// trunc(W / pw) + 1 columns, one more each way than a whole number of tiles,
// so that partial tiles at the right and bottom are covered; copies that lie
// wholly outside are clipped away. A pattern without pixels gives no tiles.
struct TileCount {
    int rows = 0;
    int columns = 0;
};
TileCount PatternTileCount(QSize canvas, QSize pattern);

// Copies the pattern, unscaled and opaque (alpha included), into every cell
// (c * pw, r * ph) of the tile grid, clipped to the canvas. An empty pattern
// leaves the canvas as it is.
void TilePattern(QImage& canvas, const QImage& pattern, const QRect& unfilled = {});
