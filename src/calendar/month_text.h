#pragma once

// Text helpers shared by the month selector, the holiday list and the
// calendar page, and the month steps of the selector.

#include <QDate>
#include <QString>

// The last `width` characters of the number's decimal text padded on the left
// with "0": ZeroPad(5, 2) is "05", ZeroPad(12, 2) is "12".
QString ZeroPad(int number, int width);
// The same with a blank: BlankPad(5, 2) is " 5".
QString BlankPad(int number, int width);
// "January" .. "December" for 1..12, an empty text for any other number.
QString EnglishMonthName(int month);

// Day 1 of the month before / after the month of `date`; the day is reset
// first, so 31 March steps to 1 April, never to an impossible 31 April.
QDate PreviousMonth(QDate date);
QDate NextMonth(QDate date);

// "2005-03" for March 2005: the selector's label.
QString MonthLabel(QDate date);
