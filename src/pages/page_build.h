#pragma once

// What every page builder shares. A builder is one call,
//
//     XResult BuildX(const XRequest& request, Page& page, BuildProgress* progress = nullptr);
//
// (BuildPhotoPage, BuildCalendarPage, BuildSheet; SheetBuilder is the same
// build taken one step at a time). The request holds plain values only: the
// photos, frame and title pictures by path or as built-in pictures, the
// border as the "Auto" flag and the spin's position. The builder clears the
// page, loads everything it needs, resolves the border, makes the canvas (or
// the failure canvas) and the layers, and says in its result how it went.
// Every caller, the window, the command line, tests and benchmarks, fills
// the same request and shows or saves the same result.

#include <QString>

#include <optional>

enum class PageBuildStatus {
    Built, // the page is complete (a sheet may still have stopped short: see its failure)
    PhotoFailed, // a photo did not load; nothing of it is on the page
    PictureFailed, // a frame or title picture did not load; the layers made before it stay
};

struct PageBuildResult {
    PageBuildStatus status = PageBuildStatus::Built;
    QString error; // the loader's reason when not Built
    // What the window tells the user, empty when there is nothing to tell
    // ("Not JPG Format !" and the path for a photo, the loader's reason for a
    // picture).
    QString message;
    // The border width used, once the first photo loaded: the window's border
    // spin follows it.
    std::optional<int> border;

    bool Ok() const { return status == PageBuildStatus::Built; }
};

// How a build tells its caller how far it got.
class BuildProgress {
public:
    virtual ~BuildProgress() = default;
    // A photo became a layer of the page; fileIndex is its place in the
    // request's files (0 for a single-photo build). On the building thread.
    virtual void PhotoPlaced(int fileIndex) { (void)fileIndex; }
    // A worker finished a piece of the build, so a build taken step by step
    // may go on without waiting. On that worker; must not call the builder.
    virtual void WorkReady() { }
};
