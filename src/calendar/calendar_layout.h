#pragma once

// Geometry, day grid and colours of a calendar page: pure functions of the
// photo size, the border width, the month and the holiday list, so the page
// builder only turns their results into layers.
//
// The photo takes the top of the canvas; below it a calendar area as tall as
// three quarters of the photo's width holds the year, the month number, the
// month name, the weekday title strip and the day grid, Sunday first.

#include "raster/color32.h"

#include <QColor>
#include <QDate>
#include <QPointF>

#include <vector>

class HolidayList;

// All divisions in floating point; sizes truncated toward zero, positions not.
struct CalendarGeometry {
    int photoWidth = 0; // W
    int photoHeight = 0; // H
    int border = 0; // b
    int areaHeight = 0; // A = trunc(W / 4 * 3), the calendar area below the photo
    int canvasWidth = 0; // CW = W + 2b
    int canvasHeight = 0; // H + A + 2b

    int yearPointSize = 0; // trunc(A / 13)
    int monthNumberPointSize = 0; // trunc(A / 7)
    int monthNamePointSize = 0; // trunc(A / 17)
    int dayPointSize = 0; // trunc(A / 20)
    int otherMonthDayPointSize = 0; // trunc(A / 40)

    QPointF yearTopLeft; // (b + W / 20, b + H)
    double monthNumberTop = 0; // b + H - W / 50: rises into the photo
    QPointF monthNameTopLeft; // (b + W / 1.6, b + H + W / 36)
    double stripLeft = 0; // L = b + W / 20
    double stripTop = 0; // T = b + H + W / 6
    double stripRight = 0; // CW - L: equal margins
    double stripBottom = 0; // T + A / 20

    // Left of the month number whose text image is `textWidth` wide: centred
    // on the canvas and moved right by a fourteenth of its width.
    double MonthNumberLeft(int textWidth) const;
    // Top-left of the full-size day number of grid cell (row, column).
    QPointF DayCellTopLeft(int row, int column) const;
};

CalendarGeometry ComputeCalendarGeometry(int photoWidth, int photoHeight, int border);

// One cell of the day grid: Sunday is column 0, Saturday column 6.
struct CalendarCell {
    QDate date;
    int row = 0;
    int column = 0;
    bool inMonth = false; // false: a day of the month before or after
};

// The cells of month 1..12 of the year, row by row from the Sunday on or
// before the first: as many rows as weeks holding days of the month, and one
// more of next-month days when the month ends on a Saturday; at most six.
// Empty for a date QDate cannot hold.
std::vector<CalendarCell> CalendarGrid(int year, int month);

// Top-left of a cell's text image of the given size: other-month numbers are
// half size and sit near the middle of the place of a full-size number.
QPointF CalendarCellTopLeft(const CalendarGeometry& geometry, const CalendarCell& cell, QSize textSize);

// The colour panels of the Calendar tab, with their initial colours.
struct CalendarColours {
    QColor year {176, 0, 13};
    QColor monthNumber {0, 64, 64};
    QColor monthName {0, 64, 128};
    QColor weekday {0, 0, 0}; // Monday to Friday
    QColor saturday {0, 0, 255};
    QColor sundayAndHoliday {255, 0, 0};
    QColor otherMonth {192, 192, 192};
};

// The colour of a cell's number: weekday, Saturday or Sunday, then holiday
// over any weekday; other-month cells are never looked up as holidays.
Color32 CalendarCellColour(const CalendarCell& cell, const HolidayList& holidays, const CalendarColours& colours);
