#pragma once

// The calendar page: a photo on top, below it a calendar area three quarters
// of the photo's width tall with the year, the month number, the month's
// English name, a weekday title strip and the day grid. Every element is a
// layer of its own with its row; the title strip and the day cells are
// linked, so dragging one drags them all.

#include "calendar/calendar_layout.h"
#include "pages/border.h"
#include "pages/frame_image.h"
#include "pages/page_build.h"
#include "pages/photo_page.h"
#include "raster/canvas_rows.h"
#include "raster/picture_loader.h"

#include <QImage>
#include <QString>

#include <memory>

class HolidayList;
struct Page;

// What the selection of the title list names: a built-in title picture, or a
// title file, read by its extension (*.ttl files are JPEG files). Neither is
// "no title", which fails the build.
struct TitleChoice {
    QImage picture;
    QString path;
};

// The title image of a choice, ARGB32.
LoadedPicture LoadTitleImage(const TitleChoice& choice);

struct CalendarPageRequest {
    int year = 0;
    int month = 0; // 1..12
    QString path; // the photo's full path; decoded at full size and turned upright
    bool autoBorder = kDefaultAutoBorder; // "Auto": the border follows the photo's width
    int borderSpin = kDefaultBorderSpin; // the spin's position, used when autoBorder is off
    BorderFill fill;
    FrameChoice frame; // "Blank" gives a transparent frame layer
    TitleChoice title; // frame image format, stretched into the weekday strip
    CalendarColours colours;
    const HolidayList* holidays = nullptr; // holding the page's year; none colours no holiday
    bool lunarDates = false; // "Lunar dates": each day's lunar date and holiday names under its number
    QImage clipColour; // the clip decoration beside the page
    QImage clipMask;
    qreal dotsPerInch = 96; // points to pixels for the texts
    // Off: the canvas is not held but painted band by band as the page is
    // flattened (see Composition::SetCanvasOnDemand), so under a JPEG photo
    // it is never painted at all. Only for a page that is flattened as built
    // and never has its photo moved, as the calendars saved from the command
    // line.
    bool fillUnderPhoto = true;
};

// A photo that does not load is PhotoFailed: the old page's canvas turns
// black, no layers. A frame or title picture that does not load is
// PictureFailed: the build stops at its step, the layers made before it stay;
// its message names the file.
struct CalendarPageResult : PageBuildResult {
    bool photoTruncated = false; // the JPEG ended early; the page shows what was there
};

// Clears the page and builds the calendar page into it (see page_build.h),
// in this order: canvas, photo, frame (always present), year, month number,
// month name, title strip, day cells row by row (with lunarDates, each day of
// the month followed by its lunar date and its holiday names, linked with
// the cells), and the clip decoration last, selected. When the photo's header
// gives its size, the canvas and the texts are made on helper threads while
// the photo decodes.
CalendarPageResult BuildCalendarPage(const CalendarPageRequest& request, Page& page, BuildProgress* progress = nullptr);

// The photo of a calendar page built by BuildCalendarPageAsWritten: it
// decodes into the photo layer's bitmap as the page's writer asks for the
// page's rows (EncodePageJpeg takes it), the photo's rows being the page's
// from the border on. Until every row is made the photo layer shows only
// those made so far.
//
// The page's texts are drawn on helper threads meanwhile: their layers hold
// pictures of the texts' sizes from the start, whose pixels (and their rows'
// thumbnails) are put in before the writer asks for the first row they lie
// on, so the page is written as it was built. Should a text fail to be
// drawn, that Make fails.
class CalendarPhotoRows : public PendingCanvasRows {
public:
    struct TextsAside;
    CalendarPhotoRows(std::unique_ptr<PhotoRowsInCanvas> photo, int top, std::shared_ptr<TextsAside> texts);
    // Waits for texts still being drawn.
    ~CalendarPhotoRows() override;
    bool Make(int end) override;
    // Whether it ended early or failed: see PhotoRowsInCanvas.
    const PhotoRowsInCanvas& Photo() const { return *m_photo; }

private:
    std::unique_ptr<PhotoRowsInCanvas> m_photo;
    int m_top;
    std::shared_ptr<TextsAside> m_texts; // none once their pixels are in
};

// BuildCalendarPage for a page saved as built (fillUnderPhoto off) that is
// written at once: a JPEG photo stored upright is left to `photoRows`, which
// decodes it as the page is encoded, into a ring of rows a few hundred rows
// tall (NewRowRingBitmap), instead of the whole photo being decoded first.
// Its header has been read: a photo it refuses fails the build as in
// BuildCalendarPage. photoRows is null when the page came out whole (other
// formats, turned photos, failures); photoTruncated is then read from
// photoRows once the page is written. The photo's row thumbnail is made
// before its rows are, the texts' rows get theirs as the page is written.
CalendarPageResult BuildCalendarPageAsWritten(
    const CalendarPageRequest& request, Page& page, std::unique_ptr<CalendarPhotoRows>& photoRows);
