#pragma once

// The headless builder of the multi-photo sheets. It walks the file list as
// the sheet commands do (see sheet_geometry.h), decodes every photo at the
// sheet's reduced scale and hands the results out one event at a time, so the
// window can attach a layer, repaint and go back to its event loop between
// photos. Nothing here touches widgets.
//
// Decoding can run ahead on worker threads. The events come out in the same
// order and with the same contents either way: the photos in cell order, the
// first failure ending the sheet at the failing file, and the file after a
// full grid decoded once only to find out whether it fails.

#include "pages/sheet_geometry.h"

#include "pages/border.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class JpegDecoder;
class TBitmapLayer;
struct Page;

struct SheetRequest {
    SheetShape shape;
    QStringList files; // full paths in the file list's order
    int selected = -1; // the file list's selection, -1 for none
    // Gives the border width for the first photo's decoded width (the
    // window's ResolveBorderWidth); called once, on the thread that steps.
    std::function<int(int photoWidth)> resolveBorder;
    // 0 decodes on the stepping thread, inside Step, with one decoder for
    // the whole sheet. More starts that many worker threads, each with its
    // own decoder, that decode the sheet's files ahead of the steps.
    int decodeThreads = 0;
    // Called on a worker thread after each of its decodes, so that an event
    // loop can be woken to step on. Must not call back into the builder.
    std::function<void()> onDecoded;
};

// The first photo decoded: the canvas to prepare and the border it used.
struct SheetCanvas {
    QSize size;
    int border = 0;
};

// One photo to attach as a layer at `location` (canvas pixels).
struct SheetPhoto {
    int cell = 0;
    int fileIndex = 0;
    QImage image; // opaque ARGB32 at the sheet's scale
    QRectF location;
};

struct SheetFailure {
    int fileIndex = 0;
    QString path;
    QString reason; // the decoder's message
};

// The sheet is over. `selection` is where the file list's selection stands:
// the file after a full grid, the last photo when the list ran out, the
// second photo of a two-up, or the file that failed.
struct SheetEnd {
    int selection = -1;
    int photosPlaced = 0;
    std::optional<SheetFailure> failure;
};

using SheetEvent = std::variant<SheetCanvas, SheetPhoto, SheetEnd>;

class SheetBuilder {
public:
    explicit SheetBuilder(SheetRequest request);
    ~SheetBuilder();
    SheetBuilder(const SheetBuilder&) = delete;
    SheetBuilder& operator=(const SheetBuilder&) = delete;

    const SheetWalk& Walk() const { return m_walk; }

    // The next event: SheetCanvas once after the first photo decoded, then a
    // SheetPhoto per cell filled, then SheetEnd, which repeats on every later
    // call. A first photo that fails gives SheetEnd at once, without canvas.
    // Blocks only while the photo it needs is being decoded. Exceptions other
    // than a JPEG that does not decode (out of memory) are thrown from here.
    SheetEvent Step();

    bool Finished() const { return m_end.has_value(); }

    // True when Step would return at once, without decoding or waiting for a
    // decode: always false when decoding on the stepping thread and the next
    // step needs a photo.
    bool StepReady() const;

private:
    struct Decoded;
    class DecodeAhead;

    static Decoded DecodeOne(JpegDecoder& decoder, const QString& path);
    Decoded TakeDecode(int k);
    SheetEvent Finish(SheetEnd end);

    SheetRequest m_request;
    SheetWalk m_walk;
    int m_next = 0; // decode index the next Step consumes
    std::optional<SheetCanvas> m_canvas;
    QSize m_firstSize;
    std::optional<QImage> m_firstImage; // decoded, waiting for its SheetPhoto
    std::optional<SheetEnd> m_end;
    std::unique_ptr<JpegDecoder> m_decoder; // single-thread mode
    std::unique_ptr<DecodeAhead> m_ahead; // decode-ahead mode
};

// The whole sheet at once, for batch use and tests.
struct SheetResult {
    std::optional<SheetCanvas> canvas;
    std::vector<SheetPhoto> photos;
    SheetEnd end;
};
SheetResult BuildSheet(SheetRequest request);

// The layer of a sheet photo: its picture (all pixels opaque), the linear
// stretch filter, its location. Sheets attach it not movable and linked.
std::unique_ptr<TBitmapLayer> MakeSheetLayer(SheetPhoto photo);

// Builds a whole sheet onto a page that the caller has cleared, as the
// window does photo by photo: after the first photo the canvas is prepared
// with `fill`, then every photo is attached (not movable, linked). A first
// photo that fails leaves the page untouched. Returns the end of the sheet.
SheetEnd BuildSheetPage(Page& page, SheetRequest request, const BorderFill& fill);
