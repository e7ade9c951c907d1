#include "pages/sheet_geometry.h"

#include <algorithm>
#include <cstdint>

QSize SheetCanvasSize(SheetShape shape, QSize first, int border)
{
    const int w = first.width();
    const int h = first.height();
    const int b = border;
    if (shape.kind == SheetKind::TwoUp)
        return {w + 2 * b, 2 * h + 3 * b};
    const int n = shape.n;
    return {n * w + (n + 1) * b, n * h + (n + 1) * b};
}

QRect SheetCell(SheetShape shape, int cell, QSize first, int border)
{
    const int w = first.width();
    const int h = first.height();
    const int b = border;
    if (shape.kind == SheetKind::TwoUp)
        return QRect(b, cell > 0 ? 2 * b + h : b, w, h);
    const int r = cell / shape.n;
    const int c = cell % shape.n;
    return QRect(c * b + b + c * w, r * b + b + r * h, w, h);
}

QSize SheetFittedSize(QSize own, QSize cell)
{
    if (own.isEmpty() || cell.isEmpty())
        return {};
    const std::int64_t w = own.width(), h = own.height();
    const std::int64_t cw = cell.width(), ch = cell.height();
    if (w <= cw && h <= ch)
        return own;
    // The side that limits the scale fills the cell; the other is rounded to
    // the nearest pixel, which keeps it inside the cell.
    const auto rounded = [](std::int64_t a, std::int64_t b, std::int64_t c) { // a * b / c
        return static_cast<int>(std::max<std::int64_t>(1, (2 * a * b + c) / (2 * c)));
    };
    if (cw * h <= ch * w)
        return {int(cw), rounded(h, cw, w)};
    return {rounded(w, ch, h), int(ch)};
}

QRectF SheetCellLocation(SheetShape shape, int cell, QSize first, QSize own, int border)
{
    const QRect box = SheetCell(shape, cell, first, border);
    if (own == first)
        return box;
    const QSize fitted = SheetFittedSize(own, first);
    const int left = box.left() + (box.width() - fitted.width()) / 2;
    const int top = shape.kind == SheetKind::TwoUp ? box.top() : box.top() + (box.height() - fitted.height()) / 2;
    return QRectF(left, top, fitted.width(), fitted.height());
}

SheetWalk PlanSheetWalk(SheetShape shape, int fileCount, int selected)
{
    SheetWalk walk;
    if (fileCount <= 0)
        return walk;
    walk.start = (selected >= 0 && selected < fileCount) ? selected : 0;
    const int cells = SheetCellCount(shape);
    const int remaining = fileCount - walk.start;
    walk.photoCount = std::min(cells, remaining);
    // A full grid goes on to load the file after its last cell, so the next
    // press of the same button starts there; the two-up sheet stays on its
    // second photo.
    if (shape.kind == SheetKind::Grid && remaining > cells)
        walk.probe = walk.start + cells;
    walk.selectionAfter = walk.probe >= 0 ? walk.probe : walk.start + walk.photoCount - 1;
    return walk;
}
