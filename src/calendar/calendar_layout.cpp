/*
 * Lays out a calendar page by pure calculation, with no state kept between calls. The photo's size
 * and border first become a geometry, from which the other placements are read. The month becomes
 * a list of dated cells, and each cell is then matched with the geometry for its position and with
 * the holiday list for its colour. Cells carry their own row, column and month flag, so they can
 * be handled in any order.
 */
#include "calendar/calendar_layout.h"

#include "calendar/holiday_list.h"

#include <QSize>

namespace {

constexpr int kDaysPerWeek = 7;
constexpr int kMaxGridRows = 6;

int Trunc(double value)
{
    return static_cast<int>(value);
}

} // namespace

CalendarGeometry ComputeCalendarGeometry(int photoWidth, int photoHeight, int border)
{
    CalendarGeometry g;
    const double w = photoWidth;
    const double h = photoHeight;
    const double b = border;
    g.photoWidth = photoWidth;
    g.photoHeight = photoHeight;
    g.border = border;
    // Dividing as doubles keeps the fraction until the end: a width of 1003 gives 752.25, cut to
    // 752, where integer division would give 750.
    g.areaHeight = Trunc(w / 4 * 3);
    g.canvasWidth = photoWidth + 2 * border;
    g.canvasHeight = photoHeight + g.areaHeight + 2 * border;

    const double a = g.areaHeight;
    g.yearPointSize = Trunc(a / 13);
    g.monthNumberPointSize = Trunc(a / 7);
    g.monthNamePointSize = Trunc(a / 17);
    g.dayPointSize = Trunc(a / 20);
    g.otherMonthDayPointSize = Trunc(a / 40);

    g.yearTopLeft = QPointF(b + w / 20, b + h);
    g.monthNumberTop = b + h - w / 50;
    g.monthNameTopLeft = QPointF(b + w / 1.6, b + h + w / 36);
    g.stripLeft = b + w / 20;
    g.stripTop = b + h + w / 6;
    // Needs canvasWidth, set above; subtracting the left edge mirrors it, border included.
    g.stripRight = g.canvasWidth - g.stripLeft;
    g.stripBottom = g.stripTop + a / 20;
    return g;
}

double CalendarGeometry::MonthNumberLeft(int textWidth) const
{
    return canvasWidth / 2.0 - textWidth / 2.0 + textWidth / 14.0;
}

QPointF CalendarGeometry::DayCellTopLeft(int row, int column) const
{
    const double w = photoWidth;
    return QPointF(border + w / 19 + column * w / 7.65 + w / 38, border + photoHeight + w / 4.35 + row * w / 11);
}

std::vector<CalendarCell> CalendarGrid(int year, int month)
{
    std::vector<CalendarCell> cells;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return cells;
    // QDate counts Monday 1 .. Sunday 7; the grid starts on the Sunday on or
    // before the first.
    QDate date = first.addDays(-(first.dayOfWeek() % kDaysPerWeek));
    // Six rows always suffice: at most 6 leading days and 31 of the month fill 37 of the 42 cells.
    for (int row = 0; row < kMaxGridRows; ++row) {
        for (int column = 0; column < kDaysPerWeek; ++column) {
            cells.push_back({date, row, column, date.month() == month && date.year() == year});
            date = date.addDays(1);
        }
        // `date` is now the Sunday after this row's Saturday.
        const QDate saturday = date.addDays(-1);
        // A month ending on a Saturday passes this test, so one more row follows: February 2015
        // fills four rows exactly and gets a fifth.
        if (saturday.month() != month || saturday.year() != year)
            break;
    }
    return cells;
}

QPointF CalendarCellTopLeft(const CalendarGeometry& geometry, const CalendarCell& cell, QSize textSize)
{
    const QPointF slot = geometry.DayCellTopLeft(cell.row, cell.column);
    if (cell.inMonth)
        return slot;
    // Half its own size centres a half-size number: one 20 wide, in a place 40 wide, spans 10 to
    // 30.
    return slot + QPointF(textSize.width() / 2.0, textSize.height() / 2.0);
}

Color32 CalendarCellColour(const CalendarCell& cell, const HolidayList& holidays, const CalendarColours& colours)
{
    if (!cell.inMonth)
        return ColorToColor32(colours.otherMonth);
    QColor colour = colours.weekday;
    if (cell.column == 0)
        colour = colours.sundayAndHoliday;
    else if (cell.column == kDaysPerWeek - 1)
        colour = colours.saturday;
    // Tested last, so a holiday also replaces the Saturday colour; the lookup passes no year.
    if (holidays.IsHoliday(cell.date.month(), cell.date.day()))
        colour = colours.sundayAndHoliday;
    return ColorToColor32(colour);
}
