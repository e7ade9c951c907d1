#pragma once

// The headless builder of the multi-photo sheets. It walks the file list as
// the sheet commands do (see sheet_geometry.h), decodes every photo at the
// sheet's reduced scale, turns it upright by its EXIF orientation and builds
// the sheet onto a page one step at a time, so the window can repaint and go
// back to its event loop between photos. Nothing here touches widgets.
//
// Decoding can run ahead on tasks of TaskRunner::Shared(). The page comes out the same
// either way: the photos in cell order, the first failure ending the sheet at
// the failing file, and the file after a full grid decoded once only to find
// out whether it fails.

#include "pages/sheet_geometry.h"

#include "pages/border.h"
#include "pages/page_build.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class JpegDecoder;
class TBitmapLayer;
struct Page;

struct SheetRequest {
    SheetShape shape;
    QStringList files; // full paths in the file list's order
    int selected = -1; // the file list's selection, -1 for none
    bool autoBorder = kDefaultAutoBorder; // "Auto": the border follows the first photo's decoded width
    int borderSpin = kDefaultBorderSpin; // the spin's position, used when autoBorder is off
    BorderFill fill;
    // 0 decodes on the stepping thread, inside Step, with one decoder for
    // the whole sheet. More starts that many decode tasks on
    // TaskRunner::Shared(), each with its own decoder, that decode the sheet's files ahead of the steps; each
    // decode done is reported as BuildProgress::WorkReady.
    int decodeThreads = 0;
};

struct SheetFailure {
    int fileIndex = 0;
    QString path;
    QString reason; // the decoder's message, or the refusal of a sheet too large
    // The first photo's header gave a sheet no JPEG file could hold: refused
    // before anything was decoded.
    bool tooLarge = false;
};

// A sheet whose first photo fails is PhotoFailed: no canvas is made (the old
// page's stays), no layers. So is a sheet whose canvas, by the first photo's
// header, would be larger than a JPEG file holds; it is refused before any
// photo is decoded. A later photo that fails ends the sheet there;
// the sheet is Built with what it placed, and `failure` and the message tell
// of the file.
struct SheetResult : PageBuildResult {
    // Where the file list's selection goes: the file after a full grid, the
    // last photo when the list ran out, the second photo of a two-up, or the
    // file that failed.
    int selection = -1;
    int photosPlaced = 0;
    std::optional<SheetFailure> failure;
    // The placed photos whose JPEG data ended early, in cell order; each
    // shows what its file held.
    QStringList truncatedFiles;
};

// A sheet built step by step: each step makes the canvas (after the first
// photo decoded) or places one photo as a layer (not movable, linked), until
// the sheet ends.
class SheetBuilder {
public:
    // Clears the page; the sheet is built onto it by Step. The page and the
    // progress must outlive the builder.
    SheetBuilder(SheetRequest request, Page& page, BuildProgress* progress = nullptr);
    ~SheetBuilder();
    SheetBuilder(const SheetBuilder&) = delete;
    SheetBuilder& operator=(const SheetBuilder&) = delete;

    const SheetWalk& Walk() const { return m_walk; }

    // One step; nothing once Finished. Blocks only while the photo it needs
    // is being decoded. Exceptions other than a JPEG that does not decode
    // (out of memory) are thrown from here and end the sheet.
    void Step();

    bool Finished() const { return m_finished; }

    // True when Step would return at once, without decoding or waiting for a
    // decode: always false when decoding on the stepping thread and the next
    // step needs a photo.
    bool StepReady() const;

    // How the sheet went once Finished; before that, what it has placed.
    const SheetResult& Result() const { return m_result; }

private:
    struct Decoded;
    class DecodeAhead;

    static Decoded DecodeOne(JpegDecoder& decoder, const QString& path);
    // The refusal of the sheet whose first photo is `firstPath`, from its
    // header, when the canvas would not fit in a JPEG file; empty otherwise.
    QString SheetSizeRefusal(const QString& firstPath) const;
    Decoded TakeDecode(int k);
    void Finish(int selection, std::optional<SheetFailure> failure = std::nullopt);

    SheetRequest m_request;
    Page& m_page;
    BuildProgress* m_progress;
    SheetWalk m_walk;
    int m_next = 0; // decode index the next Step consumes
    QSize m_firstSize; // empty until the canvas is made
    int m_border = 0;
    std::optional<QImage> m_firstImage; // decoded, waiting for its step
    bool m_finished = false;
    SheetResult m_result;
    std::unique_ptr<JpegDecoder> m_decoder; // single-thread mode
    std::unique_ptr<DecodeAhead> m_ahead; // decode-ahead mode
};

// The whole sheet at once (see page_build.h).
SheetResult BuildSheet(const SheetRequest& request, Page& page, BuildProgress* progress = nullptr);
