#pragma once

// The public holidays of South Korea of one year, as the calendar page
// colours them: derived from the rule table in holiday_list.cpp, which holds
// each holiday with the years it applies to and its substitute-holiday rule.
// The table covers 1949, the first holidays regulation, to 2043, the lunar
// converter's last year; other years have no holidays.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class TSolLun;

inline constexpr int kFirstHolidayYear = 1949;
inline constexpr int kLastHolidayYear = 2043;

// One holiday of the year: its date and the names of the rules that make it
// one, in table order (5 May 2025 is both 어린이날 and 부처님오신날).
struct Holiday {
    QDate date;
    QStringList names;
};

class HolidayList {
public:
    // No year: no holidays.
    HolidayList() = default;

    // Replaces the list with the holidays of `year`, lunar ones converted with
    // `converter`. Outside kFirstHolidayYear..kLastHolidayYear it is empty.
    void SetYear(TSolLun& converter, int year);

    // True when the day of the list's year is a holiday.
    bool IsHoliday(int month, int day) const;

    // The names of the day's holiday rules, empty on a working day.
    QStringList Names(int month, int day) const;

    // The holidays in date order, one per day.
    const std::vector<Holiday>& Days() const { return m_days; }

    // The holidays as MMDD texts, in date order.
    QStringList Entries() const;

private:
    std::vector<Holiday> m_days;
    // Index into m_days + 1 of each month (1..12) and day (1..31), 0 for none.
    std::array<std::array<std::uint8_t, 32>, 13> m_index {};
};
