#pragma once

#include "compose/page.h"

#include <QImage>
#include <QSize>

// The page of the repaint figures: a 3200 x 2200 canvas, an opaque photo in
// its border, a blended frame stretched from 1024 x 768 over the photo and
// three small blended text layers in the bottom border, shown in a 1000 x 700
// viewport.
inline constexpr QSize kRepaintCanvasSize(3200, 2200);
inline constexpr QSize kRepaintViewport(1000, 700);

struct RepaintPage {
    Page page;
    bool ok = false; // false when the sample photo is missing; the benchmark then skips

    // `linkStamps`: the three text layers are linked, so dragging one moves all.
    explicit RepaintPage(bool linkStamps);
};

// The whole canvas at `percent` zoom, centred in the viewport.
ViewMapping CentredMapping(int percent);

// One repaint of the viewport as the view does it: background, then the canvas
// and the visible layers through `mapping`.
void RepaintViewport(QImage& buffer, const Composition& composition, const ViewMapping& mapping);
