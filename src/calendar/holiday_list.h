#pragma once

// The holiday list of the calendar page: nine fixed solar holidays and the
// solar dates of three lunar holidays of one year. Each entry is the month and
// day as four digits, MMDD; characters after the fourth are not read.

#include <QStringList>

class TSolLun;

class HolidayList {
public:
    // Starts with the fixed entries.
    HolidayList();

    // Resets the list to the fixed entries and appends, converted with
    // `converter`, lunar 1-1, its day before and after; lunar 8-15, its day
    // before and after; lunar 4-8. A date the converter does not cover is
    // left out, so a year outside the tables gives the fixed entries only.
    void AddLunarHolidays(TSolLun& converter, int year);

    // True when an entry's first two characters read as the month and its
    // third and fourth as the day.
    bool IsHoliday(int month, int day) const;

    const QStringList& Entries() const { return m_entries; }

    static QStringList FixedEntries();

private:
    QStringList m_entries;
};
