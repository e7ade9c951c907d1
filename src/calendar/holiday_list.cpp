#include "calendar/holiday_list.h"

#include "calendar/SolnLun.h"
#include "calendar/month_text.h"

#include <QDate>

namespace {

QString Entry(QDate date)
{
    return ZeroPad(date.month(), 2) + ZeroPad(date.day(), 2);
}

struct LunarHoliday {
    int month;
    int day;
    bool withNeighbours; // the day before and the day after are holidays too
};

// Lunar new year, the harvest moon festival, the Buddha's birthday.
constexpr LunarHoliday kLunarHolidays[] = {{1, 1, true}, {8, 15, true}, {4, 8, false}};

} // namespace

HolidayList::HolidayList()
    : m_entries(FixedEntries())
{
}

QStringList HolidayList::FixedEntries()
{
    // The trailing blanks of the first two are part of the list as it was
    // always written; the lookup reads four characters only.
    return {QStringLiteral("0101 "), QStringLiteral("0301 "), QStringLiteral("0405"), QStringLiteral("0505"),
        QStringLiteral("0606"), QStringLiteral("0717"), QStringLiteral("0815"), QStringLiteral("1003"),
        QStringLiteral("1225")};
}

void HolidayList::AddLunarHolidays(TSolLun& converter, int year)
{
    m_entries = FixedEntries();
    for (const LunarHoliday& holiday : kLunarHolidays) {
        converter.lunYear = static_cast<std::uint16_t>(year);
        converter.lunMonth = static_cast<std::uint16_t>(holiday.month);
        converter.lunDay = static_cast<std::uint16_t>(holiday.day);
        converter.isLeap = false;
        if (year < kFirstLunarYear || year > kLastLunarYear || !converter.LunToSol())
            continue;
        const QDate date(converter.solYear, converter.solMonth, converter.solDay);
        m_entries.append(Entry(date));
        if (holiday.withNeighbours) {
            m_entries.append(Entry(date.addDays(-1)));
            m_entries.append(Entry(date.addDays(1)));
        }
    }
}

bool HolidayList::IsHoliday(int month, int day) const
{
    for (const QString& entry : m_entries) {
        bool monthOk = false;
        bool dayOk = false;
        const int entryMonth = entry.mid(0, 2).toInt(&monthOk);
        const int entryDay = entry.mid(2, 2).toInt(&dayOk);
        if (monthOk && dayOk && entryMonth == month && entryDay == day)
            return true;
    }
    return false;
}
