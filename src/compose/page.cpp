/*
 * Edits the page model so that a row's place in page.rows and its layer's index in the composition
 * stay the same number, which is the only link between the two. AttachLayer puts a layer on the
 * stack, selects it and has AddLayerRow insert the matching row; DropRow later moves both by the
 * same pair of indexes. Lookups in either direction go through that number and give nullptr when
 * one side has no counterpart. The selection pointers own nothing, so ClearPage drops them before
 * it frees what they point to.
 */
#include "compose/page.h"

#include "raster/intensity_alpha.h"

#include <algorithm>
#include <utility>

// The thumbnail keeps the picture's proportions inside kThumbnailSize. A big
// picture is first thinned cheaply to a few times the thumbnail, so the
// smoothing pass does not read every pixel of a full photo.
QImage LayerThumbnail(const QImage& bitmap)
{
    if (bitmap.isNull())
        return {};
    constexpr int kPrescale = 4;
    const QSize prescaled = kThumbnailSize * kPrescale;
    QImage source = bitmap;
    // The box here is 144 by 104 pixels; a picture that fits in it goes straight to the smoothing
    // pass, which also enlarges one smaller than the thumbnail.
    if (source.width() > prescaled.width() || source.height() > prescaled.height())
        source = source.scaled(prescaled, Qt::KeepAspectRatio, Qt::FastTransformation);
    return source.scaled(kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString RowCaption(int number)
{
    return QString(29, QLatin1Char(' ')) + QStringLiteral("Layer ") + QString::number(number);
}

void ClearPage(Page& page)
{
    if (page.beforeClear) {
        // The hook is taken out while it runs, because it may itself call ClearPage, as the page
        // history does through TakePage; left in place it would be entered again. The local copy
        // keeps the callable alive until it is put back.
        const auto hook = std::exchange(page.beforeClear, nullptr);
        hook(page);
        page.beforeClear = hook;
    }
    page.selectedLayer = nullptr;
    page.band = nullptr;
    page.composition.Clear();
    page.selectedRow = nullptr;
    page.rows.clear();
    page.rowCounter = 0;
    page.sourceFiles.clear();
}

TBitmapLayer* AttachLayer(
    Page& page, std::unique_ptr<TBitmapLayer> layer, bool movable, bool linked, std::optional<QImage> thumbnail)
{
    TBitmapLayer* attached = page.composition.Add(std::move(layer));
    // The tag and the selected layer must be set before AddLayerRow, which reads both from the
    // page to fill the row and choose its drag lock.
    if (movable)
        attached->SetTag(kMovableTag);
    attached->SetScaled(true);
    attached->onMouseDown = page.layerMouseDown;
    page.selectedLayer = attached;
    AddLayerRow(page, linked, std::move(thumbnail));
    return attached;
}

PageRow& AddLayerRow(Page& page, bool linked, std::optional<QImage> thumbnail)
{
    auto row = std::make_unique<PageRow>();
    PositionedLayer* layer = page.selectedLayer;
    row->id = ++page.rowIds;
    row->number = ++page.rowCounter;
    row->tag = layer ? layer->Tag() : 0;
    row->draglock = row->tag != kMovableTag;
    row->linked = linked;
    row->stackCount = page.composition.Count();
    if (thumbnail)
        row->thumbnail = std::move(*thumbnail);
    else if (const auto* bitmapLayer = dynamic_cast<const TBitmapLayer*>(layer))
        row->thumbnail = LayerThumbnail(bitmapLayer->Bitmap());
    const int rowCount = static_cast<int>(page.rows.size());
    // The stack can hold layers without a row, such as the band, so the index may lie past the
    // rows: index 3 with two rows gives 2, an append. Without the clamp the insert position could
    // be past the end.
    const int tabOrder = std::clamp(layer ? layer->Index() : rowCount, 0, rowCount);
    PageRow& added = **page.rows.insert(page.rows.begin() + tabOrder, std::move(row));
    page.selectedRow = &added;
    return added;
}

int RowTabOrder(const Page& page, const PageRow* row)
{
    // Only addresses are compared, so a row that is no longer on the page may be looked up without
    // being read.
    const auto it = std::find_if(page.rows.begin(), page.rows.end(), [row](const auto& r) { return r.get() == row; });
    return it == page.rows.end() ? -1 : static_cast<int>(it - page.rows.begin());
}

PositionedLayer* LayerOfRow(const Page& page, const PageRow* row)
{
    const int tabOrder = RowTabOrder(page, row);
    if (tabOrder < 0 || tabOrder >= page.composition.Count())
        return nullptr;
    return page.composition.At(tabOrder);
}

PageRow* RowOfLayer(const Page& page, const PositionedLayer* layer)
{
    const int index = page.composition.IndexOf(layer);
    if (index < 0 || index >= static_cast<int>(page.rows.size()))
        return nullptr;
    return page.rows[static_cast<size_t>(index)].get();
}

TBitmapLayer* SelectedBitmapLayer(const Page& page)
{
    return dynamic_cast<TBitmapLayer*>(page.selectedLayer);
}

void PickLayer(Page& page, PositionedLayer* layer)
{
    if (!layer)
        return;
    page.selectedLayer = layer;
    if (PageRow* row = RowOfLayer(page, layer))
        page.selectedRow = row;
}

int RowDropIndex(int rowCount, int oldIndex, int dy)
{
    // For a row at index 1, dy 30 gives top 60, which is not above the row at 60, so it stays; dy
    // 31 gives index 2 and dy -30 gives index 0.
    const int droppedTop = oldIndex * kRowHeight + dy;
    int above = 0;
    for (int i = 0; i < rowCount; ++i)
        if (i != oldIndex && i * kRowHeight < droppedTop)
            ++above;
    return above;
}

RowDropResult DropRow(Page& page, PageRow& row, int dy)
{
    RowDropResult result;
    result.from = RowTabOrder(page, &row);
    if (result.from < 0)
        return result;
    result.to = RowDropIndex(static_cast<int>(page.rows.size()), result.from, dy);
    result.click = result.to == result.from;
    if (result.click) {
        page.selectedRow = &row;
        page.selectedLayer = result.from < page.composition.Count() ? page.composition.At(result.from) : nullptr;
        return result;
    }
    auto first = page.rows.begin();
    // The rows between the two places shift by one: A B C D with from 1 and to 3 becomes A C D B,
    // and with from 3 and to 1 becomes A D B C.
    if (result.from < result.to)
        std::rotate(first + result.from, first + result.from + 1, first + result.to + 1);
    else
        std::rotate(first + result.to, first + result.from, first + result.from + 1);
    page.composition.Move(result.from, result.to);
    return result;
}

void ToggleRowEye(Page& page, PageRow& row)
{
    row.eyeOn = !row.eyeOn;
    if (PositionedLayer* layer = LayerOfRow(page, &row))
        layer->SetVisible(row.eyeOn);
}

void ToggleRowLink(PageRow& row)
{
    row.linked = !row.linked;
}

TBitmapLayer* AddClipLayer(Page& page, const QImage& colour, const QImage& mask)
{
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetFilter(StretchFilter::Linear);
    QImage bitmap = colour.convertToFormat(kBitmapFormat);
    const int width = bitmap.width();
    const int height = bitmap.height();
    // The mask is brought to the bitmap's size first, so the two match pixel for pixel. With a
    // null mask or an empty picture the converted bitmap keeps its own alpha.
    if (!mask.isNull() && width > 0 && height > 0)
        IntensityToAlpha(mask.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation), bitmap);
    layer->SetBitmap(std::move(bitmap));
    layer->SetDrawMode(DrawMode::Blend);
    layer->SetLocation({float(-width), 0.0f, 0.0f, float(height)});
    return AttachLayer(page, std::move(layer), true, false);
}
