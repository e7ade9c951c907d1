#pragma once

#include "raster/bitmap_layer.h"
#include "raster/composition.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The page model: a composition (canvas and layer stack) with the state the
// main window keeps about it - the rows of the layers panel, the selection
// and the selection band. Everything here is headless; the window's layers
// panel shows Page::rows as TMovePanel widgets and the view draws
// Page::composition.
//
// Building a page (what every page builder does, in this order; the
// builder clears the page itself, so its callers never do, and it may let
// the old page's pictures go while the new ones load):
//
//     ClearPage(page);                                 // the builder, first
//     page.composition.SetCanvas(canvas);              // size and fill the canvas
//     auto photo = std::make_unique<TBitmapLayer>();
//     photo->SetBitmap(decoded);                       // final picture first:
//     photo->SetLocation({border, border, ...});       // the row copies it
//     AttachLayer(page, std::move(photo), true, false); // movable, not linked
//     ... further layers, each through AttachLayer ...
//
// after which the window shows the rows and calls its SelectLayer with
// page.selectedLayer, which puts the selection band on it.

// Tag of a layer the user may move: its row starts without drag lock.
inline constexpr int kMovableTag = 1111;
// Height of a row of the layers panel, in pixels.
inline constexpr int kRowHeight = 30;
// The thumbnail control of a row; the picture is fitted inside it.
inline constexpr QSize kThumbnailSize {36, 26};

// The record of a layer row. Its tab order is its position in Page::rows and
// equals the index of its layer in the stack.
struct PageRow {
    quint64 id = 0; // unique among the rows ever made on the page, across ClearPage
    int number = 0; // k: the row counter after increment when the row was made
    int tag = 0; // the layer's tag when the row was made
    bool resizelock = false; // true: the layer may be resized (the band shows handles)
    bool draglock = false; // true: the layer cannot be moved
    bool freeresize = false; // true: corner drags may change the aspect ratio
    bool linked = false; // link icon on: the layer follows a dragged linked layer
    bool eyeOn = true; // eye icon on: the layer is shown
    int stackCount = 0; // layers in the stack when the row was made (panel sizing)
    QImage thumbnail; // the layer's bitmap at that time, fitted into kThumbnailSize
};

// 29 blanks, "Layer " and the row number: the centred caption of a row.
QString RowCaption(int number);

struct Page {
    Composition composition;
    int rowCounter = 0; // rows made since the last ClearPage
    std::vector<std::unique_ptr<PageRow>> rows; // in tab order (top of the panel first)
    PageRow* selectedRow = nullptr; // the highlighted row
    PositionedLayer* selectedLayer = nullptr; // the layer the band frames
    PositionedLayer* band = nullptr; // the selection band, a member of the stack
    LayerMouseHandler layerMouseDown; // hooked on every attached layer; kept by ClearPage
    quint64 rowIds = 0; // the last PageRow::id given; kept by ClearPage
    // The files the page was built from (photos, frame and title files): a
    // save of the page must never replace one of them.
    QStringList sourceFiles;
    // Called by ClearPage with the page as it stands, before anything is
    // freed, so that a page history can take the page out and keep it.
    // Kept by ClearPage; not called while it runs.
    std::function<void(Page&)> beforeClear;
};

// Frees every layer (the band included) and every row; counter 0, nothing
// selected, no band (after calling page.beforeClear, if set). The window
// then disables its per-layer controls.
void ClearPage(Page& page);

// Registers a new, fully painted layer: puts it on top of the stack, tags it
// kMovableTag when movable, makes it scaled, hooks page.layerMouseDown, makes
// it the selected layer and gives it a row (AddLayerRow). Returns the layer.
// `thumbnail`: the row's thumbnail when it was made beforehand, as
// LayerThumbnail of the layer's bitmap.
TBitmapLayer* AttachLayer(Page& page, std::unique_ptr<TBitmapLayer> layer, bool movable, bool linked,
    std::optional<QImage> thumbnail = std::nullopt);

// The thumbnail of a layer's row, from the layer's bitmap. Safe on any
// thread: a builder can make it beside its other work and hand it over.
QImage LayerThumbnail(const QImage& bitmap);

// Makes the row of the selected layer and makes it the selected row: number
// counter + 1, tag of the layer, drag-locked unless the tag is kMovableTag,
// tab order the layer's index (kept within the rows), link icon as linked.
PageRow& AddLayerRow(Page& page, bool linked, std::optional<QImage> thumbnail = std::nullopt);

// Tab order of a row (its place in rows), -1 for a row not on the page.
int RowTabOrder(const Page& page, const PageRow* row);
// The layer whose index equals the row's tab order, or nullptr.
PositionedLayer* LayerOfRow(const Page& page, const PageRow* row);
// The first row whose tab order equals the layer's index, or nullptr.
PageRow* RowOfLayer(const Page& page, const PositionedLayer* layer);
// The selected layer when it is a bitmap layer, else nullptr.
TBitmapLayer* SelectedBitmapLayer(const Page& page);

// A press on a layer in the view (the core of LayerMouseDown): the layer
// becomes the selected layer and its row, if found, the selected row.
void PickLayer(Page& page, PositionedLayer* layer);

// Where a row dropped dy pixels below its place (negative: above) lands among
// rowCount rows: after every other row whose top lies strictly above its
// dropped top. Rows sit at tops 0, 30, 60, ...
int RowDropIndex(int rowCount, int oldIndex, int dy);

struct RowDropResult {
    int from = 0; // the row's tab order before the drop
    int to = 0; // after it
    bool click = false; // to == from: the gesture selects the row's layer
};

// The release of a row drag: a click selects the row and the layer at its
// tab order; otherwise the row moves to its new place and the layer at index
// `from` moves to index `to` (the layers in between shift by one, as the
// rows do), leaving the selection as it is.
RowDropResult DropRow(Page& page, PageRow& row, int dy);

// The eye icon: toggles it and shows or hides the layer at the row's tab
// order. The link icon: toggles it.
void ToggleRowEye(Page& page, PageRow& row);
void ToggleRowLink(PageRow& row);

// The clip decoration: a blended, linearly filtered copy of `colour` whose
// alpha is the intensity of `mask` stretched (nearest) over it, lying just
// left of the canvas level with its top (left -W, top 0, right 0, bottom H).
// Attached movable, not linked; it becomes the selected layer.
TBitmapLayer* AddClipLayer(Page& page, const QImage& colour, const QImage& mask);
