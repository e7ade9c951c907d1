#include "calendar/holiday_list.h"

#include "calendar/SolnLun.h"
#include "calendar/month_text.h"

#include <QStringView>

#include <algorithm>
#include <map>

namespace {

enum class DateKind { Solar, Lunar };

// When a day of the holiday is made up for by a substitute holiday: the
// first following day that is neither a Saturday, a Sunday nor a holiday.
enum class Substitute {
    None,
    OnSundayOrHoliday, // the day is a Sunday or also another holiday
    OnWeekendOrHoliday, // the day is a Saturday, a Sunday or also another holiday
    OnWeekend, // the day is a Saturday or a Sunday
};

struct HolidayRule {
    QStringView name; // as the calendar names the holiday
    int firstYear; // the first and last year the row applies to
    int lastYear;
    DateKind kind; // solar date, or lunar date through the converter
    int month;
    int day;
    int daysBefore; // the holiday also takes this many days before the date
    int daysAfter; // and this many after it
    Substitute substitute;
};

constexpr int kOpen = kLastHolidayYear; // still in force

using enum DateKind;
using enum Substitute;

// Every public holiday of the official calendar, one row per holiday and
// period in which its dates and substitute rule stayed the same; a change of
// the law ends a row and starts the next. Sundays are holidays by the same
// law and are coloured as such by the calendar anyway. Election days and
// one-off temporary holidays are not rules and are left out.
// clang-format off
constexpr HolidayRule kHolidayRules[] = {
    // name           first  last   kind   M   D  before after substitute
    // New Year's Day
    {u"신정",          1949, 1989,  Solar,  1,  1, 0, 2, None},               // 1949 holidays regulation: 1 to 3 January
    {u"신정",          1990, 1998,  Solar,  1,  1, 0, 1, None},               // 1989 revision: 3 January no longer
    {u"신정",          1999, kOpen, Solar,  1,  1, 0, 0, None},               // 1998 revision: 2 January no longer
    // Seollal, the lunar new year
    {u"설날",          1985, 1988,  Lunar,  1,  1, 0, 0, None},               // 1985 revision: the day itself
    {u"설날",          1989, 2013,  Lunar,  1,  1, 1, 1, None},               // 1989 revision: the day before, the day, the day after
    {u"설날",          2014, kOpen, Lunar,  1,  1, 1, 1, OnSundayOrHoliday},  // 2013 revision: substitute holidays from 2014
    // Independence Movement Day
    {u"삼일절",        1949, 2020,  Solar,  3,  1, 0, 0, None},               // 1949 holidays regulation
    {u"삼일절",        2021, kOpen, Solar,  3,  1, 0, 0, OnWeekend},          // 2021 public holidays act: substitutes for national days
    // Arbor Day
    {u"식목일",        1949, 1959,  Solar,  4,  5, 0, 0, None},               // 1949 holidays regulation; 1960 revision replaces it
    {u"식목일",        1961, 2005,  Solar,  4,  5, 0, 0, None},               // 1961 revision restores it; 2005 revision ends it
    // Labor Day
    {u"노동절",        2026, kOpen, Solar,  5,  1, 0, 0, OnWeekend},          // revision in force from 2026
    // Children's Day
    {u"어린이날",      1975, 2013,  Solar,  5,  5, 0, 0, None},               // 1975 revision
    {u"어린이날",      2014, kOpen, Solar,  5,  5, 0, 0, OnWeekendOrHoliday}, // 2013 revision: substitute holidays from 2014
    // Buddha's Birthday, lunar 8 April
    {u"부처님오신날",  1975, 2022,  Lunar,  4,  8, 0, 0, None},               // 1975 revision
    {u"부처님오신날",  2023, kOpen, Lunar,  4,  8, 0, 0, OnWeekend},          // 2023 revision: substitute holidays
    // Memorial Day
    {u"현충일",        1956, kOpen, Solar,  6,  6, 0, 0, None},               // 1956 revision
    // Constitution Day
    {u"제헌절",        1949, 2007,  Solar,  7, 17, 0, 0, None},               // 1949 holidays regulation; 2007 revision ends it
    {u"제헌절",        2026, kOpen, Solar,  7, 17, 0, 0, OnWeekend},          // revision in force from 2026 restores it
    // Liberation Day
    {u"광복절",        1949, 2020,  Solar,  8, 15, 0, 0, None},               // 1949 holidays regulation
    {u"광복절",        2021, kOpen, Solar,  8, 15, 0, 0, OnWeekend},          // 2021 public holidays act: substitutes for national days
    // Chuseok, lunar 15 August
    {u"추석",          1949, 1985,  Lunar,  8, 15, 0, 0, None},               // 1949 holidays regulation: the day itself
    {u"추석",          1986, 1988,  Lunar,  8, 15, 0, 1, None},               // 1986 revision: the day and the day after
    {u"추석",          1989, 2013,  Lunar,  8, 15, 1, 1, None},               // 1989 revision: the day before, the day, the day after
    {u"추석",          2014, kOpen, Lunar,  8, 15, 1, 1, OnSundayOrHoliday},  // 2013 revision: substitute holidays from 2014
    // Armed Forces Day
    {u"국군의 날",     1976, 1990,  Solar, 10,  1, 0, 0, None},               // 1976 revision; 1990 revision ends it
    // National Foundation Day
    {u"개천절",        1949, 2020,  Solar, 10,  3, 0, 0, None},               // 1949 holidays regulation
    {u"개천절",        2021, kOpen, Solar, 10,  3, 0, 0, OnWeekend},          // 2021 public holidays act: substitutes for national days
    // Hangul Day
    {u"한글날",        1949, 1990,  Solar, 10,  9, 0, 0, None},               // 1949 holidays regulation; 1990 revision ends it
    {u"한글날",        2013, 2020,  Solar, 10,  9, 0, 0, None},               // 2012 revision restores it
    {u"한글날",        2021, kOpen, Solar, 10,  9, 0, 0, OnWeekend},          // 2021 public holidays act: substitutes for national days
    // United Nations Day
    {u"국제연합일",    1950, 1975,  Solar, 10, 24, 0, 0, None},               // 1950 revision; 1976 revision ends it
    // Christmas
    {u"성탄절",        1949, 2022,  Solar, 12, 25, 0, 0, None},               // 1949 holidays regulation
    {u"성탄절",        2023, kOpen, Solar, 12, 25, 0, 0, OnWeekend},          // 2023 revision: substitute holidays
};
// clang-format on

constexpr QStringView kSubstituteName = u"대체공휴일";

// The solar date of a holiday rule's date in `year`; invalid when the
// converter does not cover it.
QDate RuleDate(const HolidayRule& rule, TSolLun& converter, int year)
{
    if (rule.kind == Solar)
        return QDate(year, rule.month, rule.day);
    converter.lunYear = static_cast<std::uint16_t>(year);
    converter.lunMonth = static_cast<std::uint16_t>(rule.month);
    converter.lunDay = static_cast<std::uint16_t>(rule.day);
    converter.isLeap = false;
    if (!converter.LunToSol())
        return {};
    return QDate(converter.solYear, converter.solMonth, converter.solDay);
}

bool IsWeekend(QDate date)
{
    return date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday;
}

// `others` is whether another rule's holiday falls on the same day.
bool TakesSubstitute(Substitute substitute, QDate date, bool others)
{
    switch (substitute) {
    case None:
        return false;
    case OnSundayOrHoliday:
        return date.dayOfWeek() == Qt::Sunday || others;
    case OnWeekendOrHoliday:
        return IsWeekend(date) || others;
    case OnWeekend:
        return IsWeekend(date);
    }
    return false;
}

struct RuleDay {
    QDate date;
    const HolidayRule* rule;
};

} // namespace

void HolidayList::SetYear(TSolLun& converter, int year)
{
    m_days.clear();
    m_index = {};
    if (year < kFirstHolidayYear || year > kLastHolidayYear)
        return;

    std::vector<RuleDay> ruleDays;
    for (const HolidayRule& rule : kHolidayRules) {
        if (year < rule.firstYear || year > rule.lastYear)
            continue;
        const QDate date = RuleDate(rule, converter, year);
        if (!date.isValid())
            continue;
        for (int offset = -rule.daysBefore; offset <= rule.daysAfter; ++offset)
            ruleDays.push_back({date.addDays(offset), &rule});
    }
    // Date order, table order within a day: substitutes are handed out in
    // this order, each taking the first day still free.
    std::stable_sort(
        ruleDays.begin(), ruleDays.end(), [](const RuleDay& a, const RuleDay& b) { return a.date < b.date; });

    std::map<QDate, QStringList> names;
    for (const RuleDay& day : ruleDays)
        names[day.date].append(day.rule->name.toString());

    for (const RuleDay& day : ruleDays) {
        const bool others = names[day.date].size() > 1;
        if (!TakesSubstitute(day.rule->substitute, day.date, others))
            continue;
        QDate free = day.date.addDays(1);
        while (IsWeekend(free) || names.contains(free))
            free = free.addDays(1);
        names[free].append(kSubstituteName.toString());
    }

    // A year's list holds the days of that year only.
    for (auto& [date, dayNames] : names) {
        if (date.year() != year)
            continue;
        m_days.push_back({date, std::move(dayNames)});
        m_index[static_cast<std::size_t>(date.month())][static_cast<std::size_t>(date.day())]
            = static_cast<std::uint8_t>(m_days.size());
    }
}

bool HolidayList::IsHoliday(int month, int day) const
{
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    return m_index[static_cast<std::size_t>(month)][static_cast<std::size_t>(day)] != 0;
}

QStringList HolidayList::Names(int month, int day) const
{
    if (!IsHoliday(month, day))
        return {};
    return m_days[m_index[static_cast<std::size_t>(month)][static_cast<std::size_t>(day)] - 1u].names;
}

QStringList HolidayList::Entries() const
{
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(m_days.size()));
    for (const Holiday& holiday : m_days)
        entries.append(ZeroPad(holiday.date.month(), 2) + ZeroPad(holiday.date.day(), 2));
    return entries;
}
