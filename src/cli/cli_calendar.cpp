// fotavel-cli lunar and holidays: the calendar page's converter and holiday
// list on their own.

#include "calendar/SolnLun.h"
#include "calendar/holiday_list.h"
#include "cli/cli_args.h"
#include "cli/cli_commands.h"

#include <QDate>

#include <array>
#include <cstdio>

namespace {

// The date limits stand in this text and again in the two error messages of RunLunar, so a change
// to the tables must reach all three places.
constexpr std::string_view kLunarHelp = R"(Usage: fotavel-cli lunar to-lunar YYYY-MM-DD
       fotavel-cli lunar to-solar YYYY-MM-DD [--leap]

Converts a date between the Gregorian (solar) calendar and the Korean
lunisolar (lunar) calendar, as the calendar page does for its holidays.
to-lunar prints the lunar date as YYYY-MM-DD, followed by " leap" when it
lies in a leap month. to-solar prints the solar date of a lunar date; with
--leap the date lies in the leap month that follows month MM.

The tables cover solar 1881-01-30 to 2044-01-29, lunar years 1881 to 2043.

Exit status: 0, 1 for a date outside the tables or one that does not exist,
2 for a wrong command line.
)";

// The years are written out here, while RunHolidays tests and reports kFirstHolidayYear and
// kLastHolidayYear; keep the text in step with them.
constexpr std::string_view kHolidaysHelp = R"(Usage: fotavel-cli holidays YEAR

Prints the public holidays of South Korea in YEAR as the calendar page
colours them, one MMDD entry per line in date order: the solar and lunar
holidays in force that year, with the substitute holidays of that year's
rules. Election days and one-off temporary holidays are not included. The
rules cover 1949 to 2043; for other years the list is empty, with a note on
standard error.

Exit status: 0, 2 for a wrong command line.
)";

// Holds the three numbers as typed, in either calendar. A lunar date such as 02-30 can exist where
// no solar one does, so nothing here may reject it by solar rules.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Strictly YYYY-MM-DD, digits and dashes; whether the date exists is left
// to the converter.
Date ParseDate(std::string_view text)
{
    // Indexes without a bounds check, so it may run only once the length is known to be 10.
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The length is tested first: && stops there for a shorter text, and the loop below skips
    // digit() in the same way once ok is false.
    bool ok = text.size() == 10 && text[4] == '-' && text[7] == '-';
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        ok = ok && digit(i);
    if (!ok)
        throw UsageError("a date is written YYYY-MM-DD, not \"" + std::string(text) + "\"");
    // Needs digits at all the places it reads, which the check above ensures. For "2023-03-22",
    // number(5, 2) goes from 0 to 0 to 3. At most four digits are read, so the value cannot
    // overflow.
    const auto number = [&](std::size_t at, std::size_t width) {
        int value = 0;
        for (std::size_t i = at; i < at + width; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    return {number(0, 4), number(5, 2), number(8, 2)};
}

std::string FormatDate(int year, int month, int day)
{
    // Zero-filled and far longer than a date of ten characters. The return builds the string from
    // the text up to its terminating zero.
    std::array<char, 32> text {};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", year, month, day);
    return text.data();
}

} // namespace

// Both directions use one converter object: fill in one calendar's fields, call the conversion,
// then read the other calendar's fields. Nothing is printed on standard output unless the
// conversion succeeded.
int RunLunar(std::span<const std::string> args)
{
    static constexpr std::array<OptionDef, 1> kOptions = {{{"--leap", false}}};
    const ParsedArgs parsed = ParseArgs(args, kOptions);
    // Tested before the arguments are counted, so that --help works without a direction and a
    // date.
    if (parsed.help) {
        Print(kLunarHelp);
        return kExitOk;
    }
    if (parsed.positional.size() != 2)
        throw UsageError("lunar: give to-lunar or to-solar and one date");
    const std::string& direction = parsed.positional[0];
    const bool leap = parsed.LastOf({"--leap"}).has_value();
    // Parsed before the direction is looked at, so with both wrong the date is the one reported.
    const Date date = ParseDate(parsed.positional[1]);

    // Started on any fixed date: each conversion sets all of its inputs.
    TSolLun converter(QDate(2000, 1, 1));
    if (direction == "to-lunar") {
        if (leap)
            throw UsageError("lunar: --leap goes with to-solar");
        // ParseDate yields at most 9999, so the narrowing to 16 bits loses nothing.
        converter.solYear = static_cast<std::uint16_t>(date.year);
        converter.solMonth = static_cast<std::uint16_t>(date.month);
        converter.solDay = static_cast<std::uint16_t>(date.day);
        if (!converter.SolToLun()) {
            ReportError("lunar: solar " + parsed.positional[1] + " is not a date from 1881-01-30 to 2044-01-29");
            return kExitFailed;
        }
        // The parentheses around the choice are needed, since + binds tighter than ?:.
        Print(FormatDate(converter.lunYear, converter.lunMonth, converter.lunDay) + (converter.isLeap ? " leap" : "")
            + '\n');
        return kExitOk;
    }
    if (direction == "to-solar") {
        converter.lunYear = static_cast<std::uint16_t>(date.year);
        converter.lunMonth = static_cast<std::uint16_t>(date.month);
        converter.lunDay = static_cast<std::uint16_t>(date.day);
        // The leap flag is an input here, whereas SolToLun gives it as a result. It is set in both
        // cases, so that no earlier value of the converter counts.
        converter.isLeap = leap;
        if (!converter.LunToSol()) {
            ReportError("lunar: lunar " + parsed.positional[1] + (leap ? " leap" : "")
                + " is not a date of lunar years 1881 to 2043");
            return kExitFailed;
        }
        // The converter counts a leap month the year does not have as the
        // month after; converted back, the date shows whether it is one.
        if (leap) {
            // A second object, because the solar date in converter is still to be printed.
            TSolLun back(QDate(2000, 1, 1));
            back.solYear = converter.solYear;
            back.solMonth = converter.solMonth;
            back.solDay = converter.solDay;
            // Both the flag and the month must match. Asked for a leap month 3 in a year without
            // one, the converter takes month 4; converted back, that is month 4 and not leap, so
            // the date is refused.
            if (!back.SolToLun() || !back.isLeap || back.lunMonth != date.month) {
                ReportError("lunar: lunar year " + std::to_string(date.year) + " has no leap month after month "
                    + std::to_string(date.month));
                return kExitFailed;
            }
        }
        Print(FormatDate(converter.solYear, converter.solMonth, converter.solDay) + '\n');
        return kExitOk;
    }
    throw UsageError("lunar: the direction is to-lunar or to-solar, not \"" + direction + "\"");
}

int RunHolidays(std::span<const std::string> args)
{
    const ParsedArgs parsed = ParseArgs(args, {});
    if (parsed.help) {
        Print(kHolidaysHelp);
        return kExitOk;
    }
    if (parsed.positional.size() != 1)
        throw UsageError("holidays: give one YEAR");
    // Wider than the years the rules cover: 1900 is a valid argument that gets an empty list and a
    // note, while 0 is a usage error.
    const int year = ParseInt(parsed.positional[0], 1, 9999, "holidays: YEAR");

    TSolLun converter(QDate(2000, 1, 1));
    HolidayList holidays;
    holidays.SetYear(converter, year);
    // Only a note: the status stays kExitOk, and as it goes to standard error, a script reading
    // the entries sees no stray line.
    if (year < kFirstHolidayYear || year > kLastHolidayYear) {
        ReportError("holidays: the rules cover " + std::to_string(kFirstHolidayYear) + " to "
            + std::to_string(kLastHolidayYear) + ", not " + std::to_string(year) + "; no holidays listed");
    }
    for (const QString& entry : holidays.Entries())
        Print(entry.toStdString() + '\n');
    return kExitOk;
}
