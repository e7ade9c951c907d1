#pragma once

// Geometry of the multi-photo sheets: which files a sheet takes from the file
// list, the size of its canvas and where each photo lies. Pure functions, so
// the window, the headless builder and the tests share one definition.
//
// A sheet is either two photos stacked one above the other (two-up, decoded
// at 1/2) or an N x N grid (N = 2, 4 or 8, decoded at 1/N). The first photo's
// decoded size w x h and the border b fix the canvas and the cells: every cell
// is w x h. A photo of that size fills its cell; a photo of another size is
// fitted inside it, so photos of mixed shapes never cover one another or run
// off the canvas.

#include <QRect>
#include <QRectF>
#include <QSize>

enum class SheetKind { TwoUp, Grid };

struct SheetShape {
    SheetKind kind = SheetKind::Grid;
    int n = 2; // grid size; the decode scale denominator (2 for two-up)

    static constexpr SheetShape TwoUp() { return {SheetKind::TwoUp, 2}; }
    static constexpr SheetShape Grid(int size) { return {SheetKind::Grid, size}; }
};

// The denominator of the DCT-scaled decode: 1/2, 1/4 or 1/8.
constexpr int SheetScaleDenominator(SheetShape shape)
{
    return shape.n;
}

// Photos a full sheet holds: 2 for two-up, N * N for a grid.
constexpr int SheetCellCount(SheetShape shape)
{
    return shape.kind == SheetKind::TwoUp ? 2 : shape.n * shape.n;
}

// libjpeg's scaled output size: the size divided by the denominator and
// rounded up (jdiv_round_up), so a 1001-pixel width gives 126 at 1/8.
constexpr int ScaledDimension(int size, int denominator)
{
    return (size + denominator - 1) / denominator;
}

// The canvas for a first photo of decoded size `first` and border `border`:
// N*w + (N+1)*b by N*h + (N+1)*b for a grid, w + 2b by 2h + 3b for two-up.
QSize SheetCanvasSize(SheetShape shape, QSize first, int border);

// The cell `cell` (0-based, row by row) for a first photo of decoded size
// w x h: w x h at left c*b + b + c*w, top r*b + b + r*h in a grid; at (b, b)
// and (b, 2b + h) for two-up, so the second starts one border below the first.
QRect SheetCell(SheetShape shape, int cell, QSize first, int border);

// The size of a photo of decoded size `own` fitted inside `cell`: its own
// aspect ratio, as large as the cell allows but never larger than its own
// size, each side rounded to the nearest pixel and at least 1.
QSize SheetFittedSize(QSize own, QSize cell);

// The location of the photo of decoded size `own` in cell `cell`: the whole
// cell when `own` is the first photo's size, otherwise the fitted size
// centred in the cell (in two-up, centred across and at the cell's top).
QRectF SheetCellLocation(SheetShape shape, int cell, QSize first, QSize own, int border);

// How a sheet walks the file list when every file decodes.
struct SheetWalk {
    int start = -1; // first file; item 0 when nothing was selected
    int photoCount = 0; // photos placed; fewer than the cells at the end of the list
    int probe = -1; // file after a full grid: decoded once, not placed; -1 if none
    int selectionAfter = -1; // the file list's selection at the normal end
    int DecodeCount() const { return photoCount + (probe >= 0 ? 1 : 0); }
    // The file of the k-th decode (0 .. DecodeCount() - 1).
    int FileOfDecode(int k) const { return start + k; }
};

// The walk of a sheet over `fileCount` files starting at `selected` (-1 when
// no item is selected). An empty list gives a walk with start -1 and nothing
// to decode.
SheetWalk PlanSheetWalk(SheetShape shape, int fileCount, int selected);
