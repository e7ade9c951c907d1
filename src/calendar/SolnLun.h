#pragma once

// Conversion between the Gregorian (solar) calendar and the Korean lunisolar
// (lunar) calendar for lunar years 1881 to 2043, from three constant tables.

#include <QDate>
#include <QObject>

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kFirstLunarYear = 1881;
inline constexpr int kLastLunarYear = 2043;
inline constexpr int kLunarYearCount = kLastLunarYear - kFirstLunarYear + 1; // 163
inline constexpr int kLunarRowLength = 13;

// One row of 13 digits per lunar year 1881..2043; the row of year Y starts at
// character 13 * (Y - 1881). The digits are the months of the year in order:
//   '1' regular month of 29 days     '2' regular month of 30 days
//   '3' leap month of 29 days        '4' leap month of 30 days
//   '0' only in the last position: the year has 12 months.
// A leap month stands directly after the regular month whose number it
// repeats; a 13-month year has exactly one '3' or '4' and a '1' or '2' last.
// The rows are the Korean calendar of the Korean Astronomy and Space Science
// Institute (new moons in Korean standard time). Where it parts from the
// Chinese calendar the Korean date is kept: 1966, 1990 and 2036 differ by a
// day, and 2033 puts its leap month after month 11 (position 12 of its row).
inline constexpr std::string_view LunarMonthTable = //
    "121212232212112121212212201121121222120211213212212221121121212202121211212120221232112121221221211212102122121212"
    "1201232122121212" // 1881-1890
    "121212122122011211232212221121121212220121211212122021212312121212221211212120122121212121021232212121212121212212"
    "1201211212232212" // 1891-1900
    "121121212221021211212122201212132112212221211211221022122112121201221412121212121212212121021122121221201231212122"
    "2121211212122210" // 1901-1910
    "212112312212221211211221202212112112120221223121211221221212121201212122121210213212212212121121212221201211212322"
    "1221211211221220" // 1911-1920
    "212112112122021221321121221221212121120212122121211021223212212121121212212210211212122122012312112212221211211212"
    "2201221123121221" // 1921-1930
    "222112112121022212121121201221241212112121221221212011212122122102114121212221211211212221022112114122122211211212"
    "1202212121121210" // 1931-1940
    "221221411212121221221211201212122122120112141212212211211212221202112112122120223121121212221212112121202212121321"
    "2122122121121210" // 1941-1950
    "212212121212012121421212121211221221220112112122122021141121212221212112121220212121123212212212112121201221212121"
    "2102121223212121" // 1951-1960
    "212121221212012112122122102121321212221212112121222012121121122201223211211221221221121212012212123212121212122121"
    "2102112212122120" // 1961-1970
    "121123212221212112121222102121121122210221231211221222121121121202212121232112212212121211022121221212102112124122"
    "1212112121221220" // 1971-1980
    "121121122122021213211221222121121121220212211211232212212121121201221221212110212212322121211212122122102112121221"
    "2201211231221222" // 1981-1990
    "121121121222012211211212201223212112121222121211212012212212321121212212122120112121221221021121322122212112112122"
    "2102211211212210" // 1991-2000
    "222132112121222121211212102212212112120123221212121212121221221102121212322122112112122212021121121221202211231212"
    "1222121211212120" // 2001-2010
    "212212112121021242121121212122121212120121212122321212112122212102121121221220121213212122212121121212202121211212"
    "1202122321121212" // 2011-2020
    "122121212121021212212121201232121221212121121221221021211232122212121121212220121211211222012212312112212212211211"
    "2201212212121210" // 2021-2030
    "212321221212121121221221201211212122232121121212221021211211221202212114112212221211211212022121212112102212232121"
    "2112122122121210" // 2031-2040
    "211212212212012312121221221211211221220"; // 2041-2043

namespace solnlun_detail {

constexpr bool IsLeapDigit(char d)
{
    return d == '3' || d == '4';
}

// Days of a month from its digit: '1'/'2' are 29/30, '3'/'4' are 29/30.
constexpr int MonthLength(char d)
{
    return IsLeapDigit(d) ? d - '0' + 26 : d - '0' + 28;
}

constexpr std::string_view Row(std::string_view table, int index)
{
    return table.substr(static_cast<std::size_t>(index) * kLunarRowLength, kLunarRowLength);
}

constexpr int MonthCount(std::string_view row)
{
    return row[kLunarRowLength - 1] == '0' ? 12 : 13;
}

// A row is well formed when it is 12 regular months and '0', or 13 months of
// which exactly one, not the first, is a leap month.
constexpr bool RowIsValid(std::string_view row)
{
    if (row.size() != kLunarRowLength)
        return false;
    const int months = MonthCount(row);
    int leaps = 0;
    for (int p = 0; p < months; ++p) {
        const char d = row[static_cast<std::size_t>(p)];
        if (d < '1' || d > '4')
            return false;
        if (IsLeapDigit(d))
            ++leaps;
    }
    if (months == 13)
        return leaps == 1 && !IsLeapDigit(row[0]);
    return leaps == 0;
}

constexpr bool TableIsValid(std::string_view table)
{
    if (table.size() != static_cast<std::size_t>(kLunarYearCount) * kLunarRowLength)
        return false;
    for (int i = 0; i < kLunarYearCount; ++i) {
        if (!RowIsValid(Row(table, i)))
            return false;
    }
    return true;
}

constexpr int YearLength(std::string_view row)
{
    int days = 0;
    for (int p = 0; p < MonthCount(row); ++p)
        days += MonthLength(row[static_cast<std::size_t>(p)]);
    return days;
}

constexpr std::array<std::int32_t, kLunarYearCount> DeriveYearDays(std::string_view table)
{
    std::array<std::int32_t, kLunarYearCount> days {};
    for (int i = 0; i < kLunarYearCount; ++i)
        days[static_cast<std::size_t>(i)] = YearLength(Row(table, i));
    return days;
}

} // namespace solnlun_detail

static_assert(solnlun_detail::TableIsValid(LunarMonthTable), "LunarMonthTable: malformed row");

// Length in days of each lunar year 1881..2043, derived from LunarMonthTable.
inline constexpr std::array<std::int32_t, kLunarYearCount> LunarYearDays
    = solnlun_detail::DeriveYearDays(LunarMonthTable);

// Days of the Gregorian months, February of a common year.
inline constexpr std::array<std::uint8_t, 12> SolarMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr bool IsGregorianLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days of Gregorian month 1..12 of the year, February by the leap rule.
constexpr int SolarMonthLength(int year, int month)
{
    return month == 2 && IsGregorianLeapYear(year) ? 29 : SolarMonthDays[static_cast<std::size_t>(month - 1)];
}

// The converter: set the input fields, call one conversion, read the output
// fields. A conversion returns false, and leaves its output fields as they
// were, for a date outside the tables (solar 1881-01-30 to 2044-01-29, lunar
// 1881 to 2043) or one that does not exist (a month or day not in the year).
class TSolLun : public QObject {
    Q_OBJECT
public:
    // Starts on today's local date, converted.
    explicit TSolLun(QObject* owner = nullptr);
    // Starts on the given date, converted; for callers that pass "today" in.
    explicit TSolLun(QDate today, QObject* owner = nullptr);

    // solYear/solMonth/solDay -> lunYear/lunMonth/lunDay/isLeap.
    bool SolToLun();
    // lunYear/lunMonth/lunDay/isLeap -> solYear/solMonth/solDay. With isLeap
    // set for a month that has no leap month, the regular month's length is
    // still skipped: lunar 2021-05-01 leap gives the same as 2021-06-01.
    bool LunToSol();

    std::uint16_t solYear = 0; // Gregorian year
    std::uint16_t solMonth = 0; // Gregorian month, 1..12
    std::uint16_t solDay = 0; // day of the Gregorian month
    std::uint16_t lunYear = 0; // lunar year, 1881..2043
    std::uint16_t lunMonth = 0; // lunar month number 1..12; a leap month has the number of the month it follows
    std::uint16_t lunDay = 0; // day of the lunar month, 1..30
    bool isLeap = false; // the month is the leap month after regular month lunMonth
};
