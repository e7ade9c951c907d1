#pragma once

// Canvas rows that are still being made while a page is read: the pixels of
// a photo that decodes into the canvas as the page is written. Rows outside
// the part being made are final from the start.
// A reader of pending rows reads each row before it asks for the rows this
// many further down: a maker may keep them in a ring of this many rows and
// what it makes beyond what it is asked for.
inline constexpr int kPendingRowsWindow = 320;

class PendingCanvasRows {
public:
    virtual ~PendingCanvasRows() = default;
    // Returns once canvas rows [0, end) are final; false when they never will
    // be (the reason is the maker's to give). Called on one thread only.
    virtual bool Make(int end) = 0;
};
