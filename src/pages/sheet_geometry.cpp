#include "pages/sheet_geometry.h"

#include <algorithm>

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

QRectF SheetCellLocation(SheetShape shape, int cell, QSize first, QSize own, int border)
{
    const double b = border;
    double left = b;
    double top = b;
    if (shape.kind == SheetKind::TwoUp) {
        if (cell > 0)
            top = 2 * b + own.height();
    } else {
        const int r = cell / shape.n;
        const int c = cell % shape.n;
        left = c * b + b + c * double(first.width());
        top = r * b + b + r * double(first.height());
    }
    return QRectF(QPointF(left, top), QSizeF(own));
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
