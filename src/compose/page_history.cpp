/*
 * Keeps a list of pages, each with its own undo stack, and swaps whole pages in and out of the
 * single Page being shown. Commit compares a fresh capture with the entry's committed state and
 * pushes the two as one command, whose undo and redo go through Entry::Restore. Undo and Redo use
 * up the steps of the current page before SwitchTo crosses to a neighbouring one. The ClearPage
 * hook calls LeavePage, and m_moving stops the history's own clearing from doing so. PageBuilt has
 * to follow a build, because Commit ignores a page with no recorded state; Trim then bounds pages
 * and bytes.
 */
#include "compose/page_history.h"

#include "compose/selection_band.h"

#include <QSet>
#include <QUndoStack>

#include <algorithm>

namespace {

// A page taken out of the window whole, while another page is shown.
struct StoredPage {
    QImage canvas;
    bool canvasOpaque = false;
    StretchFilter canvasFilter = StretchFilter::Linear;
    std::vector<std::unique_ptr<PositionedLayer>> layers; // bottom to top
    std::vector<std::unique_ptr<PageRow>> rows;
    int rowCounter = 0;
    // Points into layers, as selectedRow points into rows. Both stay good while the page is
    // stored, since moving a unique_ptr does not move the object it owns.
    PositionedLayer* selectedLayer = nullptr;
    PageRow* selectedRow = nullptr;
    QStringList sourceFiles;
};

// Compares pointers only: a pointer the history holds is never read unless
// the layer is in the stack.
bool InStack(const Composition& composition, const PositionedLayer* layer)
{
    for (int i = 0; i < composition.Count(); ++i)
        if (composition.At(i) == layer)
            return layer != nullptr;
    return false;
}

// Layers kept off the page keep their bitmaps only.
void ReleaseDrawCaches(const std::vector<std::unique_ptr<PositionedLayer>>& layers)
{
    for (const auto& layer : layers)
        if (const auto* bitmapLayer = dynamic_cast<const TBitmapLayer*>(layer.get()))
            bitmapLayer->ReleaseDrawCache();
}

// A page kept off screen lets go of the bitmaps its layers can make again (a
// photo from its file's bytes): its memory then does for the next page's
// photo at once, instead of each kept page holding a decoded photo.
void ReleaseBitmaps(const std::vector<std::unique_ptr<PositionedLayer>>& layers)
{
    for (const auto& layer : layers)
        if (auto* bitmapLayer = dynamic_cast<TBitmapLayer*>(layer.get()))
            bitmapLayer->ReleaseBitmap();
}

void RemakeBitmaps(const std::vector<std::unique_ptr<PositionedLayer>>& layers)
{
    for (const auto& layer : layers)
        if (auto* bitmapLayer = dynamic_cast<TBitmapLayer*>(layer.get()))
            bitmapLayer->RemakeBitmap();
}

bool SameRow(const PageRow& a, const PageRow& b)
{
    // Thumbnails are compared by cache key, not by pixels: copies of one QImage share the key,
    // while an equal picture made separately counts as a change.
    return a.id == b.id && a.number == b.number && a.tag == b.tag && a.resizelock == b.resizelock
        && a.draglock == b.draglock && a.freeresize == b.freeresize && a.linked == b.linked && a.eyeOn == b.eyeOn
        && a.stackCount == b.stackCount && a.thumbnail.cacheKey() == b.thumbnail.cacheKey();
}

// The band is not part of the page: it goes, and AttachBand makes a new one.
// The page keeps (a shared copy of) its canvas, as ClearPage leaves it: a
// builder whose photo fails blackens the canvas it finds.
StoredPage TakePage(Page& page)
{
    // The band must go before the layers are collected, or it would be stored as one of them.
    if (page.band)
        page.composition.Delete(page.band);
    page.band = nullptr;
    StoredPage stored;
    Composition& composition = page.composition;
    stored.canvas = composition.Canvas();
    stored.canvasOpaque = composition.CanvasKnownOpaque();
    stored.canvasFilter = composition.CanvasFilter();
    stored.layers.resize(static_cast<size_t>(composition.Count()));
    // Taking from the top down leaves the indexes of the layers still to be taken unchanged.
    for (int i = composition.Count() - 1; i >= 0; --i)
        stored.layers[static_cast<size_t>(i)] = composition.Take(composition.At(i));
    ReleaseDrawCaches(stored.layers);
    ReleaseBitmaps(stored.layers);
    stored.rows = std::move(page.rows);
    page.rows.clear();
    stored.rowCounter = page.rowCounter;
    stored.selectedLayer = page.selectedLayer;
    stored.selectedRow = page.selectedRow;
    stored.sourceFiles = page.sourceFiles;
    // By now the layers and rows belong to the stored page, so this frees none of them and only
    // resets the counter, the selection and the file list. The selection had to be copied before
    // this point.
    ClearPage(page);
    return stored;
}

void PutPage(Page& page, StoredPage stored)
{
    // Clearing comes first because it would wipe the rows, counter, selection and files assigned
    // below.
    ClearPage(page);
    Composition& composition = page.composition;
    if (stored.canvasOpaque)
        composition.SetOpaqueCanvas(std::move(stored.canvas));
    else
        composition.SetCanvas(std::move(stored.canvas));
    composition.SetCanvasFilter(stored.canvasFilter);
    // Bitmaps given up by TakePage are made again before the layers join the composition.
    RemakeBitmaps(stored.layers);
    // Inserting at the current count appends, which keeps the stored order from bottom to top.
    for (auto& layer : stored.layers)
        composition.Insert(composition.Count(), std::move(layer));
    page.rows = std::move(stored.rows);
    page.rowCounter = stored.rowCounter;
    page.selectedLayer = stored.selectedLayer;
    page.selectedRow = stored.selectedRow;
    page.sourceFiles = std::move(stored.sourceFiles);
}

void AddBytes(const QImage& image, QSet<qint64>& seen, const QSet<qint64>& shown, int64_t& total)
{
    // Images sharing pixel data have one cache key, so an image used by many steps is counted
    // once, and one the shown page uses is not counted at all.
    if (image.isNull() || shown.contains(image.cacheKey()) || seen.contains(image.cacheKey()))
        return;
    seen.insert(image.cacheKey());
    total += image.sizeInBytes();
}

// A released bitmap counts as the bytes of its source.
void AddLayerBytes(const PositionedLayer* layer, QSet<qint64>& seen, const QSet<qint64>& shown, int64_t& total)
{
    if (const auto* bitmapLayer = dynamic_cast<const TBitmapLayer*>(layer)) {
        if (bitmapLayer->BitmapReleased())
            total += bitmapLayer->Source()->SizeInBytes();
        else
            AddBytes(bitmapLayer->Bitmap(), seen, shown, total);
    }
}

} // namespace

QString PageEditName(PageEdit edit)
{
    switch (edit) {
    case PageEdit::Move:
        return QStringLiteral("Move");
    case PageEdit::Resize:
        return QStringLiteral("Resize");
    case PageEdit::Visibility:
        return QStringLiteral("Show or Hide");
    case PageEdit::Link:
        return QStringLiteral("Link");
    case PageEdit::Restack:
        return QStringLiteral("Restack");
    case PageEdit::Opacity:
        return QStringLiteral("Opacity");
    case PageEdit::Smoothing:
        return QStringLiteral("Smoothing");
    case PageEdit::Crop:
        return QStringLiteral("Crop");
    case PageEdit::Locks:
        return QStringLiteral("Locks");
    case PageEdit::BorderFill:
        return QStringLiteral("Border Fill");
    case PageEdit::ClipLayer:
        return QStringLiteral("Add Clip");
    }
    // Reached only by a value outside the enumerators, which gets a null string.
    return {};
}

PageState CapturePageState(const Page& page)
{
    PageState state;
    const Composition& composition = page.composition;
    state.canvas = composition.Canvas();
    state.canvasOpaque = composition.CanvasKnownOpaque();
    state.layers.reserve(static_cast<size_t>(composition.Count()));
    for (int i = 0; i < composition.Count(); ++i) {
        PositionedLayer* layer = composition.At(i);
        // The band belongs to the view of the page, so moving it or making a new one must not show
        // up as an edit.
        if (layer == page.band)
            continue;
        LayerState s;
        s.layer = layer;
        s.location = layer->Location();
        s.visible = layer->Visible();
        // For a layer that is not a bitmap layer, opacity, filter and crop stay at the defaults of
        // LayerState.
        if (const auto* bitmapLayer = dynamic_cast<const TBitmapLayer*>(layer)) {
            s.masterAlpha = bitmapLayer->MasterAlpha();
            s.filter = bitmapLayer->Filter();
            s.cropped = bitmapLayer->Cropped();
        }
        state.layers.push_back(s);
    }
    state.rows.reserve(page.rows.size());
    // Rows are copied by value, so later changes to the page's rows do not reach the captured
    // state; the copied thumbnails still share their pixels.
    for (const auto& row : page.rows)
        state.rows.push_back(*row);
    state.rowCounter = page.rowCounter;
    state.selectedLayer = page.selectedLayer;
    return state;
}

bool SameEdits(const PageState& a, const PageState& b)
{
    // The selected layer is left out, so merely picking another layer makes no undo step. The
    // canvas is compared by cache key, which avoids reading its pixels.
    return a.canvas.cacheKey() == b.canvas.cacheKey() && a.layers == b.layers && a.rowCounter == b.rowCounter
        && std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), b.rows.end(), SameRow);
}

// One page of the history: its edits, the state of its last step, and the
// layers and rows that undo took off it (redo brings them back).
struct PageHistory::Entry {
    std::unique_ptr<QUndoStack> edits = std::make_unique<QUndoStack>();
    // Serves as the "before" of the next step, so it has to be renewed after each commit, undo and
    // redo.
    PageState committed;
    bool built = false; // committed holds the page's state
    std::unique_ptr<StoredPage> stored; // the page while another is shown
    // The steps refer to layers by plain pointer; owning the removed ones here keeps them alive
    // for a redo that needs the same objects.
    std::vector<std::unique_ptr<PositionedLayer>> spareLayers;
    std::vector<std::unique_ptr<PageRow>> spareRows;

    // QUndoStack accepts a limit only while it is empty, hence the constructor.
    Entry() { edits->setUndoLimit(kEditLimit); }

    // Makes the shown page match `state`: its layers in that order with
    // those properties, its rows, counter and canvas. The selection stays
    // when its layer is still there, else it goes to the state's selection.
    void Restore(Page& page, const PageState& state);
};

void PageHistory::Entry::Restore(Page& page, const PageState& state)
{
    Composition& composition = page.composition;
    // An equal cache key means the canvas is untouched, so undoing a move, for example, does not
    // set it again.
    if (state.canvas.cacheKey() != composition.Canvas().cacheKey()) {
        if (state.canvasOpaque)
            composition.SetOpaqueCanvas(state.canvas);
        else
            composition.SetCanvas(state.canvas);
    }

    std::vector<PositionedLayer*> order;
    for (int i = 0; i < composition.Count(); ++i)
        if (composition.At(i) != page.band)
            order.push_back(composition.At(i));
    const bool sameOrder = std::equal(order.begin(), order.end(), state.layers.begin(), state.layers.end(),
        [](const PositionedLayer* layer, const LayerState& s) { return layer == s.layer; });
    // When only properties differ, the layers stay where they are. Otherwise they are all taken
    // off and rebuilt from a pool that also holds the spares: undoing an added layer B over A
    // inserts A and leaves B in the pool, and redo finds B there.
    if (!sameOrder) {
        std::vector<std::unique_ptr<PositionedLayer>> pool = std::move(spareLayers);
        spareLayers.clear();
        for (PositionedLayer* layer : order)
            pool.push_back(composition.Take(layer));
        for (size_t i = 0; i < state.layers.size(); ++i) {
            const auto it = std::find_if(
                pool.begin(), pool.end(), [&](const auto& p) { return p.get() == state.layers[i].layer; });
            if (it == pool.end())
                continue;
            // The band was not taken off, so inserting at 0, 1, 2 and so on pushes it up above the
            // page's layers.
            composition.Insert(static_cast<int>(i), std::move(*it));
            pool.erase(it);
        }
        ReleaseDrawCaches(pool);
        spareLayers = std::move(pool);
    }
    for (const LayerState& s : state.layers) {
        // A layer of the state that was not found in the pool is not in the stack, and its pointer
        // must not be followed.
        if (!InStack(composition, s.layer))
            continue;
        s.layer->SetLocation(s.location);
        s.layer->SetVisible(s.visible);
        if (auto* bitmapLayer = dynamic_cast<TBitmapLayer*>(s.layer)) {
            bitmapLayer->SetMasterAlpha(s.masterAlpha);
            bitmapLayer->SetFilter(s.filter);
            bitmapLayer->SetCropped(s.cropped);
        }
    }

    std::vector<std::unique_ptr<PageRow>> rowPool = std::move(spareRows);
    spareRows.clear();
    for (auto& row : page.rows)
        rowPool.push_back(std::move(row));
    page.rows.clear();
    for (const PageRow& value : state.rows) {
        // Matching by id reuses the existing PageRow object, so pointers to that row stay good
        // through undo and redo. The ids work for this because ClearPage never restarts their
        // counter.
        const auto it = std::find_if(rowPool.begin(), rowPool.end(), [&](const auto& r) { return r->id == value.id; });
        std::unique_ptr<PageRow> row;
        if (it == rowPool.end()) {
            row = std::make_unique<PageRow>();
        } else {
            row = std::move(*it);
            rowPool.erase(it);
        }
        *row = value;
        page.rows.push_back(std::move(row));
    }
    spareRows = std::move(rowPool);
    page.rowCounter = state.rowCounter;

    const auto onPage = [&](const PositionedLayer* layer) { return InStack(composition, layer); };
    // InStack is false for null, so an empty selection also falls back to the state's. The current
    // pointer may name a layer just moved to the spares, which must not stay selected.
    if (!onPage(page.selectedLayer) || page.selectedLayer == page.band)
        page.selectedLayer = onPage(state.selectedLayer) ? state.selectedLayer : nullptr;
    // The captured state records no selected row, so it is found from the layer; this needs the
    // rows and the stack to be in their final order already.
    page.selectedRow = RowOfLayer(page, page.selectedLayer);
    if (TRubberbandLayer* band = PageBand(page)) {
        band->BindToLayer(page.selectedLayer);
        band->SetVisible(page.selectedLayer != nullptr);
        // The band has no row, so it must lie above the page's layers for their indexes to equal
        // the tab orders of their rows.
        composition.BringToFront(band);
    }
    composition.NotifyChanged();
}

namespace {

// One step: the page's state before and after it. The first redo (the push)
// finds the page already changed and leaves it alone.
class PageEditCommand : public QUndoCommand {
public:
    PageEditCommand(
        Page& page, PageHistory::Entry& entry, PageEdit edit, uint64_t gesture, PageState before, PageState after)
        : m_page(page)
        , m_entry(entry)
        , m_edit(edit)
        , m_gesture(gesture)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
        setText(PageEditName(edit));
    }

    void undo() override { Apply(m_before); }
    void redo() override
    {
        // QUndoStack::push calls redo at once, but Commit pushes only after the change was made;
        // from the second call on, redo really restores the later state.
        if (m_pushed)
            Apply(m_after);
        m_pushed = true;
    }
    // Steps with gesture 0 report -1, which QUndoStack never merges. Others report their edit
    // kind, so it offers two successive steps of one kind to mergeWith.
    int id() const override { return m_gesture != 0 ? static_cast<int>(m_edit) : -1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const PageEditCommand*>(other);
        // The kind alone is not enough: two separate drags are both moves, and only an equal
        // gesture number makes them one step.
        if (next->m_gesture != m_gesture || next->m_edit != m_edit)
            return false;
        // Keeps its own "before" and takes over the later "after": a drag committed as 10 to 12
        // and then 12 to 15 undoes from 15 straight to 10.
        m_after = next->m_after;
        return true;
    }

    const PageState& Before() const { return m_before; }
    const PageState& After() const { return m_after; }

private:
    void Apply(const PageState& state);

    Page& m_page;
    // The entry owns the undo stack that owns this command, so it outlives the command; being held
    // by unique_ptr, it also keeps its address when the list of entries changes.
    PageHistory::Entry& m_entry;
    const PageEdit m_edit;
    const uint64_t m_gesture;
    const PageState m_before;
    PageState m_after;
    bool m_pushed = false;
};

void PageEditCommand::Apply(const PageState& state)
{
    m_entry.Restore(m_page, state);
    // Captured anew instead of copied from the state, because Restore may keep a different
    // selection from the one the state names.
    m_entry.committed = CapturePageState(m_page);
}

// Holds a flag up for as long as it lives.
class MovingPages {
public:
    explicit MovingPages(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    // Lowers the flag whatever it was before, so two of these on one flag must not overlap: the
    // inner one would end the outer one's protection.
    ~MovingPages() { m_flag = false; }
    MovingPages(const MovingPages&) = delete;
    MovingPages& operator=(const MovingPages&) = delete;

private:
    bool& m_flag;
};

// Pushed to cut off the steps after the current one: an obsolete command is
// not kept, but pushing it drops the redo steps as any push does.
class CutCommand : public QUndoCommand {
public:
    CutCommand() { setObsolete(true); }
};

} // namespace

PageHistory::PageHistory(Page& page, int64_t byteLimit)
    : m_page(page)
    , m_byteLimit(byteLimit)
{
    // One entry exists from the start and Trim and Clear always leave the current one, so
    // Current() has something to return.
    m_entries.push_back(std::make_unique<Entry>());
    m_page.beforeClear = [this](Page&) {
        if (!m_moving)
            LeavePage();
    };
}

PageHistory::~PageHistory()
{
    // The hook captures this object, so it must not stay on the page, which can live longer.
    m_page.beforeClear = nullptr;
}

bool PageHistory::Commit(PageEdit edit, uint64_t gesture)
{
    Entry& entry = Current();
    if (!entry.built)
        return false;
    PageState after = CapturePageState(m_page);
    if (SameEdits(after, entry.committed)) {
        // No step is made, but the new selection is remembered, so that undoing the next step can
        // fall back to the layer selected just before it.
        entry.committed.selectedLayer = after.selectedLayer;
        return false;
    }
    // A new step on this page ends the pages that were undone past.
    while (m_entries.size() > m_current + 1)
        m_entries.pop_back();
    // The old state is moved out before its place is refilled; the pushed command takes both
    // states and then belongs to the undo stack.
    PageState before = std::move(entry.committed);
    entry.committed = after;
    entry.edits->push(new PageEditCommand(m_page, entry, edit, gesture, std::move(before), std::move(after)));
    Trim();
    return true;
}

void PageHistory::LeavePage()
{
    Entry& entry = Current();
    // An empty page with no history behind it is not worth a step back; its entry is used again
    // for the page that is built next.
    const bool worthKeeping = !m_page.composition.CanvasEmpty() || m_page.composition.Count() > 0
        || entry.edits->count() > 0 || m_current > 0;
    const MovingPages moving(m_moving);
    if (!worthKeeping) {
        ClearPage(m_page);
        entry.built = false;
        return;
    }
    // A page left without PageBuilt still needs a recorded state. The Trim inside may drop older
    // entries and lower m_current, but it keeps the current entry, so the reference stays good.
    if (!entry.built)
        PageBuilt();
    // Leaving for a new page is itself a step forward, so both the undone edits of this page and
    // the pages after it are given up.
    entry.edits->push(new CutCommand);
    while (m_entries.size() > m_current + 1)
        m_entries.pop_back();
    entry.stored = std::make_unique<StoredPage>(TakePage(m_page));
    // The new entry stays unbuilt until PageBuilt, so changes made while its page is being put
    // together are not recorded as steps.
    m_entries.push_back(std::make_unique<Entry>());
    m_current = m_entries.size() - 1;
    Trim();
}

void PageHistory::PageBuilt()
{
    Entry& entry = Current();
    entry.committed = CapturePageState(m_page);
    entry.built = true;
    // The page left kept its canvas until the new one replaced it: only now
    // does it count in full.
    Trim();
}

bool PageHistory::CanUndo() const
{
    // With no steps left on this page, going back to the previous page still counts as an undo.
    return Current().edits->canUndo() || m_current > 0;
}

bool PageHistory::CanRedo() const
{
    return Current().edits->canRedo() || m_current + 1 < m_entries.size();
}

QString PageHistory::UndoText() const
{
    if (Current().edits->canUndo())
        return Current().edits->undoText();
    return m_current > 0 ? QStringLiteral("New Page") : QString();
}

QString PageHistory::RedoText() const
{
    if (Current().edits->canRedo())
        return Current().edits->redoText();
    return m_current + 1 < m_entries.size() ? QStringLiteral("New Page") : QString();
}

bool PageHistory::Undo()
{
    Entry& entry = Current();
    if (entry.edits->canUndo()) {
        entry.edits->undo();
        return true;
    }
    if (m_current == 0)
        return false;
    // Crossing is a step of its own: the earlier page appears as it was left, and its last edit is
    // undone only by the next call.
    SwitchTo(m_current - 1);
    return true;
}

bool PageHistory::Redo()
{
    Entry& entry = Current();
    if (entry.edits->canRedo()) {
        entry.edits->redo();
        return true;
    }
    if (m_current + 1 >= m_entries.size())
        return false;
    // Undo leaves a page only when none of its steps can be undone, so the page reached here
    // starts at its earliest kept state and further calls replay its edits.
    SwitchTo(m_current + 1);
    return true;
}

void PageHistory::SwitchTo(size_t index)
{
    const MovingPages moving(m_moving);
    Entry& leaving = Current();
    // The page being left gives up its bitmaps before the arriving one remakes its own, so both
    // need not be in memory together. Unlike LeavePage, nothing is cut here, so the way back stays
    // open.
    leaving.stored = std::make_unique<StoredPage>(TakePage(m_page));
    m_current = index;
    Entry& arriving = Current();
    // Every entry except the current one holds its page in stored, so it is set here; it is
    // emptied afterwards because the page is now the shown one.
    PutPage(m_page, std::move(*arriving.stored));
    arriving.stored.reset();
    m_page.composition.NotifyChanged();
}

void PageHistory::Clear()
{
    // The shown page's entry is lifted out first, as clearing the list would destroy it. Its
    // committed state stays, so the next Commit still has something to compare with.
    std::unique_ptr<Entry> shown = std::move(m_entries[m_current]);
    m_entries.clear();
    shown->edits->clear();
    shown->spareLayers.clear();
    shown->spareRows.clear();
    m_entries.push_back(std::move(shown));
    m_current = 0;
}

int64_t PageHistory::HeldBytes() const
{
    QSet<qint64> shown;
    // Whatever the shown page uses would be in memory without the history, so these keys are left
    // out of the count.
    shown.insert(m_page.composition.Canvas().cacheKey());
    for (int i = 0; i < m_page.composition.Count(); ++i)
        if (const auto* layer = dynamic_cast<const TBitmapLayer*>(m_page.composition.At(i)))
            shown.insert(layer->Bitmap().cacheKey());
    shown.remove(QImage().cacheKey());

    // Shared by all entries, so a canvas that ten steps have in common adds its bytes once.
    QSet<qint64> seen;
    int64_t total = 0;
    for (const auto& entry : m_entries) {
        if (entry->stored) {
            AddBytes(entry->stored->canvas, seen, shown, total);
            for (const auto& layer : entry->stored->layers)
                AddLayerBytes(layer.get(), seen, shown, total);
        }
        for (const auto& layer : entry->spareLayers)
            AddLayerBytes(layer.get(), seen, shown, total);
        for (int i = 0; i < entry->edits->count(); ++i) {
            // The cast holds because a CutCommand is obsolete and never stays on the stack, which
            // leaves only PageEditCommand objects.
            const auto* command = static_cast<const PageEditCommand*>(entry->edits->command(i));
            AddBytes(command->Before().canvas, seen, shown, total);
            AddBytes(command->After().canvas, seen, shown, total);
        }
    }
    return total;
}

void PageHistory::Trim()
{
    // The oldest pages go first, until at most kKeptPages lie before the current one and the bytes
    // fit. Removing the front entry shifts the others down, so m_current follows to keep naming
    // the same page.
    while (m_current > 0 && (m_current > static_cast<size_t>(kKeptPages) || HeldBytes() > m_byteLimit)) {
        m_entries.pop_front();
        --m_current;
    }
    while (m_entries.size() > m_current + 1 + static_cast<size_t>(kKeptPages))
        m_entries.pop_back();
    // With no earlier page left to drop and the limit still exceeded, the current page loses its
    // steps and spares along with the pages after it. The steps go before the spare layers they
    // point to, and the shown page itself is untouched.
    if (m_current == 0 && HeldBytes() > m_byteLimit) {
        Current().edits->clear();
        Current().spareLayers.clear();
        Current().spareRows.clear();
        m_entries.resize(1);
    }
}
