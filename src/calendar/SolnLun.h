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

// One row of 13 digits per lunar year 1881..2043, one line each with its year
// beside it; the row of year Y starts at character 13 * (Y - 1881). The
// digits are the months of the year in order:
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
    "1212122322121" // 1881
    "1212121221220" // 1882
    "1121121222120" // 1883
    "2112132122122" // 1884
    "2112112121220" // 1885
    "2121211212120" // 1886
    "2212321121212" // 1887
    "2122121121210" // 1888
    "2122121212120" // 1889
    "1232122121212" // 1890
    "1212121221220" // 1891
    "1121123221222" // 1892
    "1121121212220" // 1893
    "1212112121220" // 1894
    "2121231212121" // 1895
    "2221211212120" // 1896
    "1221212121210" // 1897
    "2123221212121" // 1898
    "2121212212120" // 1899
    "1211212232212" // 1900
    "1211212122210" // 1901
    "2121121212220" // 1902
    "1212132112212" // 1903
    "2212112112210" // 1904
    "2212211212120" // 1905
    "1221412121212" // 1906
    "1212122121210" // 1907
    "2112212122120" // 1908
    "1231212122212" // 1909
    "1211212122210" // 1910
    "2121123122122" // 1911
    "2121121122120" // 1912
    "2212112112120" // 1913
    "2212231212112" // 1914
    "2122121212120" // 1915
    "1212122121210" // 1916
    "2132122122121" // 1917
    "2112121222120" // 1918
    "1211212322122" // 1919
    "1211211221220" // 1920
    "2121121121220" // 1921
    "2122132112122" // 1922
    "1221212121120" // 1923
    "2121221212110" // 1924
    "2122321221212" // 1925
    "1121212212210" // 1926
    "2112121221220" // 1927
    "1231211221222" // 1928
    "1211211212220" // 1929
    "1221123121221" // 1930
    "2221121121210" // 1931
    "2221212112120" // 1932
    "1221241212112" // 1933
    "1212212212120" // 1934
    "1121212212210" // 1935
    "2114121212221" // 1936
    "2112112122210" // 1937
    "2211211412212" // 1938
    "2211211212120" // 1939
    "2212121121210" // 1940
    "2212214112121" // 1941
    "2122122121120" // 1942
    "1212122122120" // 1943
    "1121412122122" // 1944
    "1121121222120" // 1945
    "2112112122120" // 1946
    "2231211212122" // 1947
    "2121211212120" // 1948
    "2212121321212" // 1949
    "2122121121210" // 1950
    "2122121212120" // 1951
    "1212142121212" // 1952
    "1211221221220" // 1953
    "1121121221220" // 1954
    "2114112121222" // 1955
    "1212112121220" // 1956
    "2121211232122" // 1957
    "1221211212120" // 1958
    "1221212121210" // 1959
    "2121223212121" // 1960
    "2121212212120" // 1961
    "1211212212210" // 1962
    "2121321212221" // 1963
    "2121121212220" // 1964
    "1212112112220" // 1965
    "1223211211221" // 1966
    "2212211212120" // 1967
    "1221212321212" // 1968
    "1212122121210" // 1969
    "2112212122120" // 1970
    "1211232122212" // 1971
    "1211212122210" // 1972
    "2121121122210" // 1973
    "2212312112212" // 1974
    "2212112112120" // 1975
    "2212121232112" // 1976
    "2122121212110" // 1977
    "2212122121210" // 1978
    "2112124122121" // 1979
    "2112121221220" // 1980
    "1211211221220" // 1981
    "2121321122122" // 1982
    "2121121121220" // 1983
    "2122112112322" // 1984
    "1221212112120" // 1985
    "1221221212110" // 1986
    "2122123221212" // 1987
    "1121212212210" // 1988
    "2112121221220" // 1989
    "1211231221222" // 1990
    "1211211212220" // 1991
    "1221121121220" // 1992
    "1223212112121" // 1993
    "2221212112120" // 1994
    "1221221232112" // 1995
    "1212212122120" // 1996
    "1121212212210" // 1997
    "2112132212221" // 1998
    "2112112122210" // 1999
    "2211211212210" // 2000
    "2221321121212" // 2001
    "2212121121210" // 2002
    "2212212112120" // 2003
    "1232212121212" // 2004
    "1212122122110" // 2005
    "2121212322122" // 2006
    "1121121222120" // 2007
    "2112112122120" // 2008
    "2211231212122" // 2009
    "2121211212120" // 2010
    "2122121121210" // 2011
    "2124212112121" // 2012
    "2122121212120" // 2013
    "1212121223212" // 2014
    "1211212221210" // 2015
    "2121121221220" // 2016
    "1212132121222" // 2017
    "1212112121220" // 2018
    "2121211212120" // 2019
    "2122321121212" // 2020
    "1221212121210" // 2021
    "2121221212120" // 2022
    "1232121221212" // 2023
    "1211212212210" // 2024
    "2121123212221" // 2025
    "2121121212220" // 2026
    "1212112112220" // 2027
    "1221231211221" // 2028
    "2212211211220" // 2029
    "1212212121210" // 2030
    "2123212212121" // 2031
    "2112122122120" // 2032
    "1211212122232" // 2033
    "1211212122210" // 2034
    "2121121122120" // 2035
    "2212114112212" // 2036
    "2212112112120" // 2037
    "2212121211210" // 2038
    "2212232121211" // 2039
    "2122122121210" // 2040
    "2112122122120" // 2041
    "1231212122122" // 2042
    "1211211221220"; // 2043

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
