#pragma once

// The small texts a Korean wall calendar prints under a day number: the
// day's lunar date and the names of its holidays. Pure functions, so the
// page builder only turns their results into layers.

#include "calendar/calendar_layout.h"
#include "raster/color32.h"

#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>

class HolidayList;
class TSolLun;

// "M.D" of a lunar date, the leap month with the prefix 윤: "8.15", "윤4.1".
QString LunarDateText(int month, int day, bool leap);

struct LunarNote {
    QString text; // empty for a day the converter does not cover
    bool monthStart = false; // the first day of a lunar month
};

// The lunar note of a solar day, converted with `converter`.
LunarNote LunarNoteOf(TSolLun& converter, QDate date);

// The holiday names of a day as one text: "어린이날·부처님오신날".
QString HolidayNoteText(const QStringList& names);

struct DayNotes {
    LunarNote lunar;
    QString names; // empty on a working day
};

// Both notes of a day of the holiday list's year.
DayNotes DayNotesOf(TSolLun& converter, const HolidayList& holidays, QDate date);

// A muted shade of a cell's colour: half way to a mid grey, so a red day's
// note is a dull red and a black day's a dark grey. Alpha is kept.
Color32 MutedColour(Color32 colour);

// Where the notes of a day cell go, in page pixels. The cell is the column's
// share of the grid (from the column's left to the next column's) and the
// row's height; the notes start under the day number, at its left, and keep
// inside the cell; the second line starts lineHeight under the first. A
// pointSize below 1 means the cell has no room for notes.
struct DayNoteLayout {
    QRectF cell;
    double left = 0; // the day number's left
    double top = 0; // under the day number
    double maxWidth = 0; // from `left` to the cell's right
    double lineHeight = 0; // the height of one note line; two fit, with a gap under them
    int pointSize = 0; // of a note that fills its line
};

// The notes' sizes are measured in bold `family`.
DayNoteLayout ComputeDayNoteLayout(
    const CalendarGeometry& geometry, const CalendarCell& cell, qreal dotsPerInch, const QString& family);

struct FittedText {
    QString text; // empty when not even an ellipsis fits
    int pointSize = 0;
};

// The text at the largest point size from `pointSize` down to `minPointSize`
// whose text image (bold `family`) is at most `maxWidth` pixels wide; still
// too wide at `minPointSize`, the text elided on the right to fit.
FittedText FitTextImage(
    const QString& text, int pointSize, int minPointSize, double maxWidth, qreal dotsPerInch, const QString& family);
