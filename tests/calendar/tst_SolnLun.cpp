/*
 * Checks the conversion between solar and lunar dates in both directions, at the edges of the
 * tables and for every day they cover. The two helpers load a TSolLun with one side of a date, run
 * the conversion and hand back the other side, with year 0 or a null date standing for failure.
 * Fixed rows pin known dates and leap months, while the round trip catches gaps and jumps between
 * them. The failure tests set the fields directly instead, because they also check that a refused
 * conversion leaves its result fields as they were.
 */
#include "calendar/SolnLun.h"

#include <QTest>

namespace {

// Plain ints, so the values compare directly with the int columns of the data tables. Year 0 marks
// a failed conversion, which no covered date can produce.
struct Lunar {
    int year;
    int month;
    int day;
    bool leap;
};

Lunar ToLunar(QDate solar)
{
    // Any date in the tables will do here: the constructor needs one, and its solar fields are
    // overwritten before the conversion. A new converter for each call keeps an earlier result
    // from passing for this one.
    TSolLun con(QDate(2000, 1, 1));
    con.solYear = static_cast<std::uint16_t>(solar.year());
    con.solMonth = static_cast<std::uint16_t>(solar.month());
    con.solDay = static_cast<std::uint16_t>(solar.day());
    if (!con.SolToLun())
        return {0, 0, 0, false};
    return {con.lunYear, con.lunMonth, con.lunDay, con.isLeap};
}

QDate ToSolar(int year, int month, int day, bool leap)
{
    TSolLun con(QDate(2000, 1, 1));
    con.lunYear = static_cast<std::uint16_t>(year);
    con.lunMonth = static_cast<std::uint16_t>(month);
    con.lunDay = static_cast<std::uint16_t>(day);
    // Part of the input in this direction: it chooses between a month and the leap month of the
    // same number.
    con.isLeap = leap;
    if (!con.LunToSol())
        return {};
    return QDate(con.solYear, con.solMonth, con.solDay);
}

} // namespace

class TestSolnLun : public QObject {
    Q_OBJECT
private slots:
    void yearDaysMatchTheMonthTable()
    {
        // The figures the table is known by: the first ten year lengths and
        // the range, 354 to 385 days.
        const std::array<int, 10> first = {384, 355, 354, 384, 354, 354, 384, 354, 355, 384};
        for (std::size_t i = 0; i < first.size(); ++i)
            QCOMPARE(LunarYearDays[i], first[i]);
        QCOMPARE(*std::min_element(LunarYearDays.begin(), LunarYearDays.end()), 354);
        QCOMPARE(*std::max_element(LunarYearDays.begin(), LunarYearDays.end()), 385);
        // 2119 is 163 x 13, and 1881 to 2043 are 163 lunar years.
        QCOMPARE(LunarMonthTable.size(), std::size_t(2119));
        // The whole table spans solar 1881-01-30 .. 2044-01-29.
        const long total = std::accumulate(LunarYearDays.begin(), LunarYearDays.end(), 0L);
        QCOMPARE(total, QDate(1881, 1, 30).daysTo(QDate(2044, 1, 29)) + 1);
    }

    void solarToLunar_data()
    {
        QTest::addColumn<QDate>("solar");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("leap");
        QTest::newRow("first day") << QDate(1881, 1, 30) << 1881 << 1 << 1 << false;
        // Month 1 of 1881 therefore has 29 days, 30 January to 27 February.
        QTest::newRow("1881 month 2") << QDate(1881, 2, 28) << 1881 << 2 << 1 << false;
        // The solar year is already 2044, but the lunar year 2043 runs on until this day.
        QTest::newRow("last day") << QDate(2044, 1, 29) << 2043 << 12 << 30 << false;
        QTest::newRow("2002-10-14") << QDate(2002, 10, 14) << 2002 << 9 << 9 << false;
        // The four 2020 rows sit on both edges of the leap month. Month 4 ends with day 30 on 22
        // May, the leap month takes 23 May to 20 June, 29 days, and month 5 follows. The number
        // stays 4 throughout the leap month, and only the flag tells the two apart.
        QTest::newRow("before 2020 leap") << QDate(2020, 5, 22) << 2020 << 4 << 30 << false;
        QTest::newRow("first of 2020 leap") << QDate(2020, 5, 23) << 2020 << 4 << 1 << true;
        QTest::newRow("last of 2020 leap") << QDate(2020, 6, 20) << 2020 << 4 << 29 << true;
        QTest::newRow("after 2020 leap") << QDate(2020, 6, 21) << 2020 << 5 << 1 << false;
        QTest::newRow("29 February 2004") << QDate(2004, 2, 29) << 2004 << 2 << 10 << false;
        // 2033: the leap month follows month 11 (Korean calendar).
        QTest::newRow("2033 month 11") << QDate(2033, 11, 22) << 2033 << 11 << 1 << false;
        QTest::newRow("2033 leap 11") << QDate(2033, 12, 22) << 2033 << 11 << 1 << true;
        // The leap month lasts from 22 December to 19 January, so lunar month 12 of 2033 lies
        // wholly in solar 2034.
        QTest::newRow("2033 month 12") << QDate(2034, 1, 20) << 2033 << 12 << 1 << false;
    }
    void solarToLunar()
    {
        QFETCH(QDate, solar);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, leap);
        const Lunar l = ToLunar(solar);
        QCOMPARE(l.year, year);
        QCOMPARE(l.month, month);
        QCOMPARE(l.day, day);
        QCOMPARE(l.leap, leap);
    }

    void lunarToSolar_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<QDate>("solar");
        QTest::newRow("lunar new year 1997") << 1997 << 1 << 1 << false << QDate(1997, 2, 8);
        QTest::newRow("2000-01-01") << 2000 << 1 << 1 << false << QDate(2000, 2, 5);
        QTest::newRow("2000-04-08") << 2000 << 4 << 8 << false << QDate(2000, 5, 11);
        QTest::newRow("2000-08-15") << 2000 << 8 << 15 << false << QDate(2000, 9, 12);
        // This row and the next differ in the flag alone, and the results lie 30 days apart, the
        // length of the regular month 4.
        QTest::newRow("2020-04-01") << 2020 << 4 << 1 << false << QDate(2020, 4, 23);
        QTest::newRow("2020 leap 4-01") << 2020 << 4 << 1 << true << QDate(2020, 5, 23);
        QTest::newRow("2004-02-10") << 2004 << 2 << 10 << false << QDate(2004, 2, 29);
        // isLeap on a month without a leap month skips the regular month.
        QTest::newRow("2021 leap 5 without one") << 2021 << 5 << 1 << true << QDate(2021, 7, 10);
        // The same solar day as the row above: skipping month 5 lands on the first day of month 6.
        QTest::newRow("2021-06-01") << 2021 << 6 << 1 << false << QDate(2021, 7, 10);
        QTest::newRow("first day") << 1881 << 1 << 1 << false << QDate(1881, 1, 30);
        QTest::newRow("last day") << 2043 << 12 << 30 << false << QDate(2044, 1, 29);
        QTest::newRow("2033 leap 11") << 2033 << 11 << 1 << true << QDate(2033, 12, 22);
    }
    void lunarToSolar()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, leap);
        QFETCH(QDate, solar);
        QCOMPARE(ToSolar(year, month, day, leap), solar);
    }

    // Every covered solar date goes to lunar and back unchanged, and the lunar
    // dates advance one day at a time: the day grows by one, or a new month
    // starts at day 1 (the next number, or the leap month of the same
    // number), or a new year starts at 1-1.
    void roundTripEveryCoveredDay()
    {
        const QDate first(1881, 1, 30);
        const QDate last(2044, 1, 29);
        // An invented day before the table, chosen so that the first covered day, 1881-1-1, passes
        // as the start of a new year without a special case in the loop.
        Lunar previous {1880, 12, 30, false};
        long days = 0;
        for (QDate d = first; d <= last; d = d.addDays(1), ++days) {
            const Lunar l = ToLunar(d);
            QVERIFY2(l.year != 0, qPrintable(d.toString(Qt::ISODate)));
            const bool nextDay = l.year == previous.year && l.month == previous.month && l.leap == previous.leap
                && l.day == previous.day + 1;
            // A lunar month has 29 or 30 days, so a new one may start only after day 29 or later.
            // From month 4 the next start is either 5 or leap 4; from leap 4 it can only be 5, as
            // the last condition refuses a second leap month.
            const bool nextMonth = l.year == previous.year && l.day == 1 && previous.day >= 29
                && ((l.month == previous.month + 1 && !l.leap)
                    || (l.month == previous.month && l.leap && !previous.leap));
            // Month 12 has to come before, so a year that breaks off early is caught even when the
            // next one starts correctly at 1-1.
            const bool nextYear = l.year == previous.year + 1 && l.month == 1 && l.day == 1 && !l.leap
                && previous.month == 12 && previous.day >= 29;
            if (!(nextDay || nextMonth || nextYear))
                QFAIL(qPrintable(QStringLiteral("lunar date does not follow at %1").arg(d.toString(Qt::ISODate))));
            if (ToSolar(l.year, l.month, l.day, l.leap) != d)
                QFAIL(qPrintable(QStringLiteral("round trip fails at %1").arg(d.toString(Qt::ISODate))));
            previous = l;
        }
        // The same number of days as the year lengths add up to, so the loop has walked the whole
        // table.
        QCOMPARE(days, 59534L);
        QCOMPARE(previous.year, 2043);
    }

    void outsideTheTablesFails_data()
    {
        QTest::addColumn<QDate>("solar");
        // This row and the next lie one day outside the covered range, where an error of one in a
        // bounds check would show.
        QTest::newRow("day before the table") << QDate(1881, 1, 29);
        QTest::newRow("day after the table") << QDate(2044, 1, 30);
        QTest::newRow("year 1") << QDate(1, 1, 1);
        QTest::newRow("far future") << QDate(9999, 12, 31);
    }
    void outsideTheTablesFails()
    {
        QFETCH(QDate, solar);
        TSolLun con(QDate(2000, 1, 1));
        // The constructor has already converted 2000-01-01, so these are real values and not
        // zeros; a conversion that cleared or half wrote its results would be noticed.
        const auto before = std::tuple(con.lunYear, con.lunMonth, con.lunDay, con.isLeap);
        con.solYear = static_cast<std::uint16_t>(solar.year());
        con.solMonth = static_cast<std::uint16_t>(solar.month());
        con.solDay = static_cast<std::uint16_t>(solar.day());
        QVERIFY(!con.SolToLun());
        QCOMPARE(std::tuple(con.lunYear, con.lunMonth, con.lunDay, con.isLeap), before);
    }

    void impossibleInputsFail_data()
    {
        QTest::addColumn<bool>("solarSide");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("leap");
        QTest::newRow("solar month 0") << true << 2000 << 0 << 1 << false;
        QTest::newRow("solar month 13") << true << 2000 << 13 << 1 << false;
        QTest::newRow("solar day 0") << true << 2000 << 1 << 0 << false;
        QTest::newRow("30 February") << true << 2004 << 2 << 30 << false;
        // 2004 is a leap year and 2001 is not, so the day has to be checked against the length of
        // that month in that year.
        QTest::newRow("29 February 2001") << true << 2001 << 2 << 29 << false;
        QTest::newRow("lunar 1880") << false << 1880 << 1 << 1 << false;
        // Would begin on 30 January 2044, the day after the table ends.
        QTest::newRow("lunar 2044") << false << 2044 << 1 << 1 << false;
        QTest::newRow("lunar year 0") << false << 0 << 1 << 1 << false;
        QTest::newRow("lunar month 0") << false << 2000 << 0 << 1 << false;
        QTest::newRow("lunar month 13") << false << 2000 << 13 << 1 << false;
        QTest::newRow("lunar day 0") << false << 2000 << 1 << 0 << false;
        QTest::newRow("lunar day 31") << false << 2000 << 1 << 31 << false;
        // 2020 month 4 has 30 days, its leap month 29.
        QTest::newRow("day 30 of a 29-day leap month") << false << 2020 << 4 << 30 << true;
        // 2043 month 12 is its last month: a leap 12 would run past the table.
        QTest::newRow("leap 12 of the last year") << false << 2043 << 12 << 1 << true;
        // The largest value the 16-bit year field can hold.
        QTest::newRow("lunar 65535") << false << 65535 << 12 << 30 << false;
    }
    void impossibleInputsFail()
    {
        QFETCH(bool, solarSide);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, leap);
        TSolLun con(QDate(2000, 1, 1));
        // Elements 0 to 2 are the solar side and 3 to 5 the lunar side. Both are saved before
        // either is overwritten, and each branch compares only the side it did not write, the one
        // a conversion would have filled in.
        const auto before = std::tuple(con.solYear, con.solMonth, con.solDay, con.lunYear, con.lunMonth, con.lunDay);
        if (solarSide) {
            con.solYear = static_cast<std::uint16_t>(year);
            con.solMonth = static_cast<std::uint16_t>(month);
            con.solDay = static_cast<std::uint16_t>(day);
            QVERIFY(!con.SolToLun());
            QCOMPARE(std::tuple(con.lunYear, con.lunMonth, con.lunDay),
                std::tuple(std::get<3>(before), std::get<4>(before), std::get<5>(before)));
        } else {
            con.lunYear = static_cast<std::uint16_t>(year);
            con.lunMonth = static_cast<std::uint16_t>(month);
            con.lunDay = static_cast<std::uint16_t>(day);
            con.isLeap = leap;
            QVERIFY(!con.LunToSol());
            QCOMPARE(std::tuple(con.solYear, con.solMonth, con.solDay),
                std::tuple(std::get<0>(before), std::get<1>(before), std::get<2>(before)));
        }
    }

    void constructionConvertsToday()
    {
        // No conversion is called here: the lunar fields must be filled by the constructor, from
        // the date it is given.
        TSolLun con(QDate(2002, 10, 14));
        QCOMPARE(int(con.solYear), 2002);
        QCOMPARE(int(con.lunMonth), 9);
        QCOMPARE(int(con.lunDay), 9);
        QVERIFY(!con.isLeap);
    }
};

QTEST_GUILESS_MAIN(TestSolnLun)
#include "tst_SolnLun.moc"
