#pragma once

// The selection band on a page: putting it on the selected layer, and what the
// window does on each drag step - dragging linked layers along and the
// coordinate read-out.

#include "compose/page.h"
#include "compose/rubberband_layer.h"

#include <QPoint>
#include <QString>

// Puts the page's band on `layer`, creating it on the first call: the band
// takes the layer's location and scaled flag, is visible, receives mouse
// events, raises `onDragStep`, goes to the top of the stack and takes the
// selected row's flags (ResizeLocked = not resizelock, KeepAspect = not
// freeresize, DragLocked = draglock).
TRubberbandLayer* AttachBand(Page& page, PositionedLayer* layer, TRubberbandLayer::DragStepHandler onDragStep);

// The page's band, or nullptr.
TRubberbandLayer* PageBand(const Page& page);

// A move drag of a linked layer shifts every layer whose row has its link
// icon on by dx, dy; any other drag, or a drag of an unlinked layer, moves
// nothing. Returns whether layers were shifted.
bool DragLinkedLayers(Page& page, DragState state, float dx, float dy);

// The read-out of a drag step: the proposed location's dragged coordinates
// in canvas pixels, placed at the band's dragged edge or corner in view
// pixels (viewRect: the band before the step).
struct BandReadout {
    QString text;
    QPoint position;
};
BandReadout ReadoutFor(DragState state, const FloatRect& proposed, const QRectF& viewRect);
