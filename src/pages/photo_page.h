#pragma once

// The single-photo page: the photo at full size, turned upright by its EXIF
// orientation, in the middle of a canvas larger by the border on every side,
// the border fill, optionally a frame over the photo and up to two EXIF text
// stamps in the bottom border. Each element is a layer of its own, bottom to
// top: photo, frame, date-and-time stamp, maker-and-model stamp.

#include "compose/page.h"
#include "jpeg/jpeg_decoder.h"
#include "pages/border.h"
#include "pages/frame_image.h"
#include "pages/page_build.h"
#include "raster/canvas_rows.h"
#include "raster/color32.h"
#include "raster/input_file.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// The stamp size in points is a fiftieth of the photo's width.
inline constexpr double kStampSizeDivisor = 50.0;

inline constexpr Color32 kDefaultDateStampColour = 0xFFB0000D; // red 176, green 0, blue 13
inline constexpr Color32 kDefaultMakerStampColour = 0xFF004040; // red 0, green 64, blue 64

// Everything the build reads, as the window's controls hold it.
struct PhotoPageRequest {
    QString path; // the photo's full path
    bool autoBorder = kDefaultAutoBorder; // "Auto": the border follows the photo's width
    int borderSpin = kDefaultBorderSpin; // the spin's position, used when autoBorder is off
    BorderFill fill;
    FrameChoice frame; // Blank by default
    bool dateStamp = true;
    Color32 dateColour = kDefaultDateStampColour;
    bool makerStamp = false;
    Color32 makerColour = kDefaultMakerStampColour;
    qreal dotsPerInch = 96.0; // the screen's, for the stamp font
    // BuildPhotoPageAsWritten: the photo decodes on a worker of its own
    // ahead of the page's writer (PhotoRowsInCanvas::DecodeAhead), for
    // pages written while cores are idle; the canvas then holds every row.
    bool decodeAhead = false;
    // Off: a JPEG photo decodes straight into the canvas, which is not
    // filled under it, and the photo layer shows those very pixels (a page
    // of one page-sized bitmap, whose rows are encoded as they are). Only for
    // a page that is flattened as built and never has its photo moved, as a
    // batch of pages saved from the command line.
    bool fillUnderPhoto = true;
};

// A photo that does not load is PhotoFailed: a black canvas of the old page's
// size (none when there was no page), no layers. A frame that does not load
// is PictureFailed: the photo layer and its row only.
struct PhotoPageResult : PageBuildResult {
    bool photoTruncated = false; // the JPEG ended early; the page shows what was there
    bool photoTooLarge = false; // refused for its size before anything was allocated
    QString dateText; // the stamp texts as read and trimmed (empty: none)
    QString makerText;
};

// "Not JPG Format !", two carriage returns and the full path: the message of
// a photo that does not load. A photo refused for its size gives the reason
// (`refusal`) after two more carriage returns, since "not JPG" alone would
// mislead.
QString PhotoLoadFailureMessage(const QString& path, const QString& refusal = {});

// The refusal of a page of size `canvas` that no JPEG file could hold (a
// side above kMaxJpegSide), naming the limit; empty when it fits. `page`
// begins the sentence: "With its border the page".
QString JpegSideRefusal(const QString& page, QSize canvas);

// Texts taken from EXIF lose leading and trailing blanks and control
// characters (everything up to U+0020).
QString TrimStampText(const QString& text);

enum class StampSide { Left, Right };

// The stamp font size: trunc(photoWidth / 50) points.
int StampPointSize(int photoWidth);

// Makes a stamp layer from `textImage`, the text image of the stamp's text
// in `colour` at StampPointSize(photo width) (made beforehand, so that a build
// can render it while the photo decodes), and attaches it (movable, not
// linked). Its bottom edge lies on the canvas's bottom edge; Right puts its
// right edge on the photo's right edge (canvas width - border), Left its left
// edge on the photo's left edge (border).
TBitmapLayer* AddTextStamp(Page& page, QImage textImage, Color32 colour, StampSide side, int border);

// The rows of a ring (NewRowRingBitmap) that a PhotoRowsInCanvas may decode
// into: the page's writer reads each row before it asks for the rows
// kPendingRowsWindow further down, and the decoder makes up to a read block
// (16 rows) more than it is asked for.
inline constexpr int kPhotoRowRing = kPendingRowsWindow + 64;

// The photo of a page built by BuildPhotoPageAsWritten, decoding into the
// page's canvas as the page's writer asks for its rows (EncodePageJpeg takes
// it). Until every row is made the photo layer shows only those made so far.
class PhotoRowsInCanvas : public PendingCanvasRows {
public:
    // Reads the header of the JPEG in `bytes` for the photo that fills `hole`
    // of the canvas of `canvasSize` at `canvasBits` (rows `stride` bytes
    // apart). With `fill`, the canvas around the hole is filled as its rows
    // are made too. Throws JpegError for a header the decoder refuses.
    PhotoRowsInCanvas(FileBytes bytes, uchar* canvasBits, qsizetype stride, QSize canvasSize, const QRect& hole,
        std::optional<BorderFill> fill);
    ~PhotoRowsInCanvas() override;
    // From now on the photo decodes on a worker, as fast as it can, while
    // Make waits for the rows it asks for: for a core that would sit idle.
    // Not with a ring canvas, which the worker would overrun.
    void DecodeAhead();
    bool Make(int end) override;
    // Whether every row is made; then Truncated says whether the data ended
    // before the picture did.
    bool Finished() const;
    bool Truncated() const;
    // What stopped the decode (empty: nothing).
    const QString& Error() const { return m_error; }

private:
    void FillTo(int end);

    FileBytes m_bytes;
    uchar* m_canvasBits;
    qsizetype m_stride;
    QSize m_canvasSize;
    QRect m_hole;
    std::optional<BorderFill> m_fill;
    int m_filled = 0; // canvas rows filled around the hole
    QImage m_target; // the photo's part of the canvas, written through
    std::unique_ptr<JpegRowDecoder> m_decoder;
    QString m_error;
    // Decoding ahead: the worker's rows done and failure, under the mutex.
    struct Ahead;
    std::unique_ptr<Ahead> m_ahead;
};

// BuildPhotoPage for a page saved as built (fillUnderPhoto off) that is
// written at once: a JPEG photo stored upright is left to `photoRows`, which
// decodes it into the canvas as the page is encoded, each row just before the
// encoder takes it, instead of decoding the whole photo first. Its header has
// been read: a photo it refuses fails the build as in BuildPhotoPage.
// photoRows is null when the page came out whole (other formats, turned
// photos, failures). photoTruncated is then read from photoRows once written.
// Over an opaque fill the canvas may hold only the rows being written: once
// written, such a page is only to be let go.
PhotoPageResult BuildPhotoPageAsWritten(
    const PhotoPageRequest& request, Page& page, std::unique_ptr<PhotoRowsInCanvas>& photoRows);

// Clears the page and builds a new one from the request (see page_build.h).
// The caller then selects page.selectedLayer when the page was built.
//
// A JPEG photo decodes on the calling thread while worker threads fill the
// canvas, decode and split the frame and render the stamps (other formats are
// loaded first, and their stamps rendered on the calling thread); the layers
// are attached afterwards in the fixed order, so the page is the same as a
// build done step by step.
//
// With fillUnderPhoto, the canvas of the last page built is kept for the next
// page of the same size and fill, which shares its pixels (see
// KeptOrNewCanvas in photo_page.cpp).
PhotoPageResult BuildPhotoPage(const PhotoPageRequest& request, Page& page, BuildProgress* progress = nullptr);

// Lets the kept canvas go: memory measurements start from here.
void ForgetKeptCanvas();
