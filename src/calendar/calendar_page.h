#pragma once

// The calendar page: a photo on top, below it a calendar area three quarters
// of the photo's width tall with the year, the month number, the month's
// English name, a weekday title strip and the day grid. Every element is a
// layer of its own with its row; the title strip and the day cells are
// linked, so dragging one drags them all.

#include "calendar/calendar_layout.h"
#include "pages/border.h"
#include "raster/picture_loader.h"

#include <QImage>
#include <QString>

#include <functional>

class HolidayList;
struct Page;

// A picture fetched at its step of the build, so that a file that fails to
// load ends the build there with the layers made before it in place. A null
// image with an empty error is "no picture" (the frame list's "Blank").
using PictureSource = std::function<LoadedPicture()>;

struct CalendarPageRequest {
    int year = 0;
    int month = 0; // 1..12
    QImage photo; // decoded at full size, opaque
    int border = 0; // resolved from the photo's width by the caller
    BorderFill fill;
    PictureSource frame; // frame image (colours over mask); "Blank" gives a transparent layer
    PictureSource title; // title image of the same format, stretched into the strip
    CalendarColours colours;
    const HolidayList* holidays = nullptr; // already holding the page's year
    QImage clipColour; // the clip decoration beside the page
    QImage clipMask;
    qreal dotsPerInch = 96; // points to pixels for the texts
};

struct CalendarPageResult {
    QString error; // a frame or title picture that could not be loaded; the build stopped there
    bool Ok() const { return error.isEmpty(); }
};

// Builds the page into `page`, which the caller has cleared, in this order:
// canvas, photo, frame (always present), year, month number, month name,
// title strip, day cells row by row, and the clip decoration last, selected.
CalendarPageResult BuildCalendarPage(const CalendarPageRequest& request, Page& page);
