/*
 * Puts the page's band on a layer and provides what a drag step needs besides the band itself:
 * shifting the linked layers and wording the coordinates. The band is made once, reached through
 * PageBand and set up afresh by each AttachBand. The state, the deltas and the proposed rectangle
 * used by the other functions are those the band hands to its drag step handler.
 */
#include "compose/selection_band.h"

TRubberbandLayer* PageBand(const Page& page)
{
    return dynamic_cast<TRubberbandLayer*>(page.band);
}

TRubberbandLayer* AttachBand(Page& page, PositionedLayer* layer, TRubberbandLayer::DragStepHandler onDragStep)
{
    TRubberbandLayer* band = PageBand(page);
    if (!band) {
        // The composition receives the unique_ptr; page.band is a plain pointer to the same
        // object.
        band = page.composition.Add(std::make_unique<TRubberbandLayer>());
        page.band = band;
    }
    band->BindToLayer(layer);
    band->SetVisible(true);
    band->SetReceivesMouse(true);
    band->OnDragStep = std::move(onDragStep);
    page.composition.BringToFront(band);
    // The flags come from the selected row, not from `layer`, so the row must be selected before
    // this call. Without one the band keeps its earlier locks.
    if (const PageRow* row = page.selectedRow) {
        // The handles are drawn only while resizing is allowed: a change of
        // that lock changes the band's look, though not its place.
        const bool handlesChange = band->ResizeLocked() != !row->resizelock;
        band->SetResizeLocked(!row->resizelock);
        band->SetKeepAspect(!row->freeresize);
        band->SetDragLocked(row->draglock);
        if (handlesChange)
            page.composition.NotifyChanged();
    }
    return band;
}

bool DragLinkedLayers(Page& page, DragState state, float dx, float dy)
{
    if (state != DragState::MoveDrag || !page.selectedRow || !page.selectedRow->linked)
        return false;
    for (size_t tabOrder = 0; tabOrder < page.rows.size(); ++tabOrder) {
        if (!page.rows[tabOrder]->linked)
            continue;
        PositionedLayer* layer = LayerOfRow(page, page.rows[tabOrder].get());
        if (!layer)
            continue;
        // The selected layer is linked too and is shifted here as well. The band later sets an
        // absolute location on its child, so the shift is not added twice.
        FloatRect r = layer->Location();
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        layer->SetLocation(r);
    }
    return true;
}

namespace {

QString R(double value)
{
    return QString::number(RoundHalfEven(value));
}

} // namespace

BandReadout ReadoutFor(DragState state, const FloatRect& n, const QRectF& a)
{
    // Side handles drag one coordinate, so their text sits at the middle of the edge.
    const double midX = (a.right() + a.left()) / 2;
    const double midY = (a.bottom() + a.top()) / 2;
    const auto at = [](double x, double y) { return QPoint(RoundHalfEven(x), RoundHalfEven(y)); };
    const QString comma = QStringLiteral(",");
    switch (state) {
    case DragState::MoveDrag:
    case DragState::SizeTopLeft:
        return {R(n.left) + comma + R(n.top), at(a.left(), a.top())};
    case DragState::SizeLeft:
        return {R(n.left), at(a.left(), midY)};
    case DragState::SizeTop:
        return {R(n.top), at(midX, a.top())};
    case DragState::SizeRight:
        return {R(n.right), at(a.right(), midY)};
    case DragState::SizeBottom:
        return {R(n.bottom), at(midX, a.bottom())};
    case DragState::SizeTopRight:
        return {R(n.top) + comma + R(n.right), at(a.right(), a.top())};
    case DragState::SizeBottomLeft:
        return {R(n.left) + comma + R(n.bottom), at(a.left(), a.bottom())};
    case DragState::SizeBottomRight:
        return {R(n.right) + comma + R(n.bottom), at(a.right(), a.bottom())};
    case DragState::NoDrag:
        break;
    }
    return {};
}
