#include "calendar/SolnLun.h"

#include <numeric>

namespace {

using solnlun_detail::IsLeapDigit;
using solnlun_detail::MonthCount;
using solnlun_detail::MonthLength;

// Day 1 of the lunar table, lunar 1881-01-01, is solar 1881-01-30: the day
// after day 686685 of the proleptic Gregorian count from 0001-01-01 as day 1.
constexpr long kDaysBeforeTable = 686685;
// The same day counted from solar 1881-01-01 as day 1.
constexpr int kTableStartInYear1881 = 30;

constexpr long kTableDays = std::accumulate(LunarYearDays.begin(), LunarYearDays.end(), 0L);

std::string_view RowOf(int year)
{
    return solnlun_detail::Row(LunarMonthTable, year - kFirstLunarYear);
}

// Day count of a valid Gregorian date, 0001-01-01 being day 1.
long GregorianDayNumber(int year, int month, int day)
{
    const long y = year - 1;
    long n = 365 * y + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        n += SolarMonthLength(year, m);
    return n + day;
}

} // namespace

TSolLun::TSolLun(QObject* owner)
    : TSolLun(QDate::currentDate(), owner)
{
}

TSolLun::TSolLun(QDate today, QObject* owner)
    : QObject(owner)
    , solYear(static_cast<std::uint16_t>(today.year()))
    , solMonth(static_cast<std::uint16_t>(today.month()))
    , solDay(static_cast<std::uint16_t>(today.day()))
{
    SolToLun();
}

bool TSolLun::SolToLun()
{
    if (solYear < 1 || solMonth < 1 || solMonth > 12 || solDay < 1 || solDay > SolarMonthLength(solYear, solMonth))
        return false;
    long n = GregorianDayNumber(solYear, solMonth, solDay) - kDaysBeforeTable;
    if (n < 1 || n > kTableDays)
        return false;

    // The year whose running total first reaches n; n <= kTableDays keeps i
    // inside the table.
    int i = 0;
    long total = LunarYearDays[0];
    while (total < n) {
        ++i;
        total += LunarYearDays[static_cast<std::size_t>(i)];
    }
    n -= total - LunarYearDays[static_cast<std::size_t>(i)];

    const std::string_view row = solnlun_detail::Row(LunarMonthTable, i);
    const int months = MonthCount(row);
    int number = 0;
    int p = 0;
    for (; p < months; ++p) {
        const char d = row[static_cast<std::size_t>(p)];
        if (!IsLeapDigit(d))
            ++number;
        if (MonthLength(d) >= n)
            break;
        n -= MonthLength(d);
    }
    // The year length is the sum of its months, so the walk always stops.
    lunYear = static_cast<std::uint16_t>(kFirstLunarYear + i);
    lunMonth = static_cast<std::uint16_t>(number);
    lunDay = static_cast<std::uint16_t>(n);
    isLeap = IsLeapDigit(row[static_cast<std::size_t>(p)]);
    return true;
}

bool TSolLun::LunToSol()
{
    if (lunYear < kFirstLunarYear || lunYear > kLastLunarYear || lunMonth < 1 || lunMonth > 12 || lunDay < 1
        || lunDay > 30)
        return false;

    // b counts days from solar 1881-01-01 as day 1.
    long b = std::accumulate(LunarYearDays.begin(), LunarYearDays.begin() + (lunYear - kFirstLunarYear), 0L);
    const std::string_view row = RowOf(lunYear);
    const int months = MonthCount(row);
    int target = lunMonth - 1;
    int p = 0;
    for (; p < months; ++p) {
        const char d = row[static_cast<std::size_t>(p)];
        if (IsLeapDigit(d)) {
            b += MonthLength(d);
            ++target;
        } else if (p == target) {
            break;
        } else {
            b += MonthLength(d);
        }
    }
    if (p == months)
        return false;

    // The month the day is counted in: the regular month found, or with
    // isLeap the month after it (the leap month when there is one).
    int monthLength = MonthLength(row[static_cast<std::size_t>(p)]);
    if (isLeap) {
        b += monthLength;
        monthLength = p + 1 < months ? MonthLength(row[static_cast<std::size_t>(p + 1)]) : 30;
    }
    if (lunDay > monthLength)
        return false;
    b += lunDay + kTableStartInYear1881 - 1;
    const long tableDay = b - (kTableStartInYear1881 - 1);
    if (tableDay < 1 || tableDay > kTableDays)
        return false;

    int year = kFirstLunarYear;
    while (b > (IsGregorianLeapYear(year) ? 366 : 365)) {
        b -= IsGregorianLeapYear(year) ? 366 : 365;
        ++year;
    }
    int month = 1;
    while (b > SolarMonthLength(year, month)) {
        b -= SolarMonthLength(year, month);
        ++month;
    }
    solYear = static_cast<std::uint16_t>(year);
    solMonth = static_cast<std::uint16_t>(month);
    solDay = static_cast<std::uint16_t>(b);
    return true;
}
