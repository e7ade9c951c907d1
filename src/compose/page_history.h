#pragma once

// Undo and redo of everything the user changes on a page, and of building a
// new page over an edited one.
//
// The history keeps, for the page shown and for the last few pages before it,
// a QUndoStack of edits. An edit is recorded after the fact: the window lets
// the core change the page as it always does (a band drag, an eye click, a
// row drop) and then calls Commit, which compares the page with the state of
// the last step and pushes the difference as one command. Commits that carry
// the same gesture key and edit kind merge into one step, so a drag of many
// mouse moves or a slider moved through many values is undone at once.
//
// Building a new page is a step too: LeavePage takes the shown page out of
// the window whole (canvas, layers, rows, edits) and keeps it; undo at the
// first step of a page puts the page before it back as it was left, and redo
// at the last step of a page goes on to the page after it.
//
// What is kept is bounded: at most kKeptPages pages before the shown one, and
// at most the byte limit of pictures that the shown page does not itself hold
// (pages kept, canvases replaced by border fills, layers taken off by undo).
// Older pages go first; when the shown page's own edits alone pass the limit
// they are forgotten too. A kept page lets go of the bitmaps its layers can
// make again (a photo from its file's bytes, see BitmapSource), which count
// as those bytes, and makes them again when it is put back.

#include "compose/page.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QUndoStack;

// The kinds of edit, each a named step.
enum class PageEdit {
    Move, // a band move drag, with the linked layers it drags along
    Resize, // a band resize drag
    Visibility, // the eye icon
    Link, // the link icon
    Restack, // a row dropped at another place
    Opacity, // the master alpha slider
    Smoothing, // the smoothing check box (the layer's filter)
    Crop, // the crop check box
    Locks, // the resize, free-resize and drag locks
    BorderFill, // the canvas refilled with a colour or a pattern
    ClipLayer, // the clip decoration added
};

// "Move", "Resize", ...: the step's name in the menus.
QString PageEditName(PageEdit edit);

// What an edit can change of one layer.
struct LayerState {
    PositionedLayer* layer = nullptr;
    FloatRect location;
    bool visible = true;
    int masterAlpha = 255; // bitmap layers only
    StretchFilter filter = StretchFilter::Nearest; // bitmap layers only
    bool cropped = false; // bitmap layers only

    friend bool operator==(const LayerState&, const LayerState&) = default;
};

// The page as the edits see it: the canvas, the layers bottom to top (the
// selection band left out), the rows in tab order, and the selection. The
// pictures are shared, not copied.
struct PageState {
    QImage canvas;
    bool canvasOpaque = false;
    std::vector<LayerState> layers;
    std::vector<PageRow> rows;
    int rowCounter = 0;
    PositionedLayer* selectedLayer = nullptr;
};

PageState CapturePageState(const Page& page);
// Equal in everything an edit changes (the selection is not an edit).
bool SameEdits(const PageState& a, const PageState& b);

class PageHistory {
public:
    static constexpr int kKeptPages = 3; // pages kept before the shown one
    static constexpr int64_t kDefaultByteLimit = int64_t(1) << 30; // 1 GiB
    static constexpr int kEditLimit = 1000; // steps kept per page

    explicit PageHistory(Page& page, int64_t byteLimit = kDefaultByteLimit);
    ~PageHistory();
    PageHistory(const PageHistory&) = delete;
    PageHistory& operator=(const PageHistory&) = delete;

    // A key no gesture has had yet: the window takes one at the start of a
    // drag or a slider interaction and passes it to every Commit of it.
    uint64_t NewGesture() { return ++m_gestures; }

    // Records what changed on the page since the last step as one step of
    // kind `edit`. With a gesture key, it merges into the step before when
    // that step has the same kind and key. Nothing changed: no step. Returns
    // whether a step was recorded or extended. Before PageBuilt has been
    // called for the shown page nothing is recorded.
    bool Commit(PageEdit edit, uint64_t gesture = 0);

    // Before a new page is built: the shown page becomes a kept step (unless
    // it is empty and has no edits) and the page is left cleared. The steps
    // after the shown one, if the user had undone some, are dropped. The
    // history hooks the page's beforeClear, so every ClearPage of a page
    // builder (or of the window) comes here first.
    void LeavePage();
    // Once the new page is built: its state is the start of its edits.
    void PageBuilt();

    bool CanUndo() const;
    bool CanRedo() const;
    // The name of the step Undo or Redo would take back or do again:
    // "Move", ..., "New page"; empty when there is none.
    QString UndoText() const;
    QString RedoText() const;
    // Take back or do again one step. Return whether the page changed; the
    // window then shows the page's rows, selection and canvas again.
    bool Undo();
    bool Redo();
    // Forgets every step and every kept page; the shown page stays.
    void Clear();

    // Pages kept besides the shown one, and the bytes of pictures the history
    // holds that the shown page does not.
    int KeptPages() const { return static_cast<int>(m_entries.size()) - 1; }
    int64_t HeldBytes() const;
    int64_t ByteLimit() const { return m_byteLimit; }

    struct Entry;

private:
    Entry& Current() const { return *m_entries[m_current]; }
    void SwitchTo(size_t index);
    void Trim();

    Page& m_page;
    const int64_t m_byteLimit;
    std::deque<std::unique_ptr<Entry>> m_entries;
    size_t m_current = 0;
    uint64_t m_gestures = 0;
    bool m_moving = false; // taking a page out or putting one back
};
