#include "calendar/SolnLun.h"
#include "calendar/holiday_list.h"

#include <QTest>

namespace {

QStringList HolidaysOf(int year)
{
    TSolLun con(QDate(2000, 1, 1));
    HolidayList list;
    list.SetYear(con, year);
    return list.Entries();
}

} // namespace

class TestHolidayList : public QObject {
    Q_OBJECT
private slots:
    // The expected lists were worked out by hand from the rules (which
    // holidays a year has, which of their days fall on a weekend or on each
    // other, where each substitute lands) with the solar dates of lunar 1-1,
    // 4-8 and 8-15 from `fotavel-cli lunar to-solar` and the weekdays from
    // `date`. The note of each row gives those dates.
    void yearLists_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1948, before the holidays regulation") << 1948 << "";
        // Chuseok 6 Oct.
        QTest::newRow("1949, the first year") << 1949 << "0101 0102 0103 0301 0405 0717 0815 1003 1006 1009 1225";
        // Chuseok 26 Sep; United Nations Day's first year.
        QTest::newRow("1950") << 1950 << "0101 0102 0103 0301 0405 0717 0815 0926 1003 1009 1024 1225";
        // Chuseok 19 Sep; Memorial Day's first year.
        QTest::newRow("1956") << 1956 << "0101 0102 0103 0301 0405 0606 0717 0815 0919 1003 1009 1024 1225";
        // Chuseok 5 Oct; no Arbor Day.
        QTest::newRow("1960") << 1960 << "0101 0102 0103 0301 0606 0717 0815 1003 1005 1009 1024 1225";
        // Buddha 18 May, Chuseok 20 Sep; Children's Day and Buddha's Birthday
        // start, United Nations Day's last year.
        QTest::newRow("1975") << 1975 << "0101 0102 0103 0301 0405 0505 0518 0606 0717 0815 0920 1003 1009 1024 1225";
        // Buddha 6 May, Chuseok 8 Sep; Armed Forces Day starts.
        QTest::newRow("1976") << 1976 << "0101 0102 0103 0301 0405 0505 0506 0606 0717 0815 0908 1001 1003 1009 1225";
        // Seollal 20 Feb (one day), Buddha 27 May, Chuseok 29 Sep (one day).
        QTest::newRow("1985") << 1985
                              << "0101 0102 0103 0220 0301 0405 0505 0527 0606 0717 0815 0929 1001 1003 1009 1225";
        // Seollal 9 Feb, Buddha 16 May, Chuseok 18 Sep and the day after.
        QTest::newRow("1986") << 1986
                              << "0101 0102 0103 0209 0301 0405 0505 0516 0606 0717 0815 0918 0919 1001 1003 1009 1225";
        // Seollal 18 Feb, Buddha 23 May, Chuseok 25 Sep and the day after.
        QTest::newRow("1988") << 1988
                              << "0101 0102 0103 0218 0301 0405 0505 0523 0606 0717 0815 0925 0926 1001 1003 1009 1225";
        // Seollal 6 Feb, Buddha 12 May, Chuseok 14 Sep, three days each.
        QTest::newRow("1989") << 1989
                              << "0101 0102 0103 0205 0206 0207 0301 0405 0505 0512 0606 0717 0815 0913 0914 0915 1001 "
                                 "1003 1009 1225";
        // Seollal 27 Jan, Buddha 2 May, Chuseok 3 Oct: its day is National
        // Foundation Day too, one entry.
        QTest::newRow("1990") << 1990
                              << "0101 0102 0126 0127 0128 0301 0405 0502 0505 0606 0717 0815 1001 1002 1003 1004 1009 "
                                 "1225";
        // Seollal 15 Feb, Buddha 21 May, Chuseok 22 Sep (a Sunday, no
        // substitutes yet); no Armed Forces Day, no Hangul Day.
        QTest::newRow("1991") << 1991
                              << "0101 0102 0214 0215 0216 0301 0405 0505 0521 0606 0717 0815 0921 0922 0923 1003 1225";
        // Seollal 28 Jan, Buddha 3 May, Chuseok 5 Oct.
        QTest::newRow("1998") << 1998
                              << "0101 0102 0127 0128 0129 0301 0405 0503 0505 0606 0717 0815 1003 1004 1005 1006 1225";
        // Seollal 16 Feb, Buddha 22 May, Chuseok 24 Sep; New Year one day.
        QTest::newRow("1999") << 1999
                              << "0101 0215 0216 0217 0301 0405 0505 0522 0606 0717 0815 0923 0924 0925 1003 1225";
        // Seollal 9 Feb, Buddha 15 May, Chuseok 18 Sep; Arbor Day's last year.
        QTest::newRow("2005") << 2005
                              << "0101 0208 0209 0210 0301 0405 0505 0515 0606 0717 0815 0917 0918 0919 1003 1225";
        // Seollal 29 Jan, Buddha 5 May with Children's Day, Chuseok 6 Oct.
        QTest::newRow("2006") << 2006 << "0101 0128 0129 0130 0301 0505 0606 0717 0815 1003 1005 1006 1007 1225";
        // Seollal 18 Feb, Buddha 24 May, Chuseok 25 Sep; Constitution Day's
        // last year.
        QTest::newRow("2007") << 2007 << "0101 0217 0218 0219 0301 0505 0524 0606 0717 0815 0924 0925 0926 1003 1225";
        // Seollal 7 Feb, Buddha 12 May, Chuseok 14 Sep.
        QTest::newRow("2008") << 2008 << "0101 0206 0207 0208 0301 0505 0512 0606 0815 0913 0914 0915 1003 1225";
        // Seollal 23 Jan, Buddha 28 May, Chuseok 30 Sep: its day after is
        // 1 October.
        QTest::newRow("2012") << 2012 << "0101 0122 0123 0124 0301 0505 0528 0606 0815 0929 0930 1001 1003 1225";
        // Seollal Sun 10 Feb, no substitute yet; Buddha 17 May, Chuseok 19
        // Sep; Hangul Day again.
        QTest::newRow("2013") << 2013 << "0101 0209 0210 0211 0301 0505 0517 0606 0815 0918 0919 0920 1003 1009 1225";
        // Seollal Thu 30 Jan to Sat 1 Feb: a Saturday gives none. Buddha 6
        // May. Chuseok Sun 7 to Tue 9 Sep: the Sunday gives Wed 10 Sep. 1 March
        // on a Saturday gives none before 2021.
        QTest::newRow("2014") << 2014
                              << "0101 0130 0131 0201 0301 0505 0506 0606 0815 0907 0908 0909 0910 1003 1009 1225";
        // Buddha 25 May. Chuseok Sat 26 to Mon 28 Sep: the Sunday gives Tue
        // 29 Sep. 15 August on a Saturday gives none before 2021.
        QTest::newRow("2015") << 2015
                              << "0101 0218 0219 0220 0301 0505 0525 0606 0815 0926 0927 0928 0929 1003 1009 1225";
        // Seollal Thu 11 to Sat 13 Feb, Buddha 19 May, Chuseok Mon 20 to Wed
        // 22 Sep. Sun 15 Aug gives Mon 16, Sun 3 Oct Mon 4, Sat 9 Oct Mon 11;
        // Christmas on a Saturday none before 2023; Memorial Day never.
        QTest::newRow("2021") << 2021
                              << "0101 0211 0212 0213 0301 0505 0519 0606 0815 0816 0920 0921 0922 1003 1004 1009 1011 "
                                 "1225";
        // Seollal Sat 21 to Mon 23 Jan: the Sunday gives Tue 24. Buddha Sat
        // 27 May gives Mon 29. Chuseok Thu 28 to Sat 30 Sep: none. New Year on
        // a Sunday: none.
        QTest::newRow("2023") << 2023
                              << "0101 0121 0122 0123 0124 0301 0505 0527 0529 0606 0815 0928 0929 0930 1003 1009 1225";
        // Seollal Fri 9 to Sun 11 Feb: the Sunday gives Mon 12. Children's Day
        // on a Sunday gives Mon 6 May. Buddha 15 May, Chuseok 16 to 18 Sep.
        QTest::newRow("2024") << 2024
                              << "0101 0209 0210 0211 0212 0301 0505 0506 0515 0606 0815 0916 0917 0918 1003 1009 1225";
        // Sat 1 March gives Mon 3. Children's Day and Buddha's Birthday both on
        // Mon 5 May: Children's Day on another holiday gives Tue 6 (Buddha's
        // Birthday gives one on a weekend only). Chuseok Sun 5 to Tue 7 Oct:
        // the Sunday gives Wed 8.
        QTest::newRow("2025") << 2025
                              << "0101 0128 0129 0130 0301 0303 0505 0506 0606 0815 1003 1005 1006 1007 1008 1009 1225";
        // Labor Day and Constitution Day start. Seollal 16 to 18 Feb. Sun
        // 1 March gives Mon 2, Buddha Sun 24 May Mon 25, Sat 15 Aug Mon 17,
        // Sat 3 Oct Mon 5. Chuseok Thu 24 to Sat 26 Sep: none. Memorial Day on
        // a Saturday: none.
        QTest::newRow("2026") << 2026
                              << "0101 0216 0217 0218 0301 0302 0501 0505 0524 0525 0606 0717 0815 0817 0924 0925 0926 "
                                 "1003 1005 1009 1225";
        // Seollal Sat 6 to Mon 8 Feb: the Sunday gives Tue 9. Sat 1 May gives
        // Mon 3, Sat 17 Jul Mon 19, Sun 15 Aug Mon 16, Sun 3 Oct Mon 4, Sat 9
        // Oct Mon 11, Sat 25 Dec Mon 27. Buddha 13 May, Chuseok 14 to 16 Sep.
        QTest::newRow("2027") << 2027
                              << "0101 0206 0207 0208 0209 0301 0501 0503 0505 0513 0606 0717 0719 0815 0816 0914 0915 "
                                 "0916 1003 1004 1009 1011 1225 1227";
        // Seollal 26 to 28 Jan, Buddha 2 May. Chuseok Mon 2 to Wed 4 Oct, its
        // day on National Foundation Day: Thu 5 Oct (National Foundation Day on
        // a Tuesday gives none of its own). New Year on a Saturday: none.
        QTest::newRow("2028") << 2028
                              << "0101 0126 0127 0128 0301 0501 0502 0505 0606 0717 0815 1002 1003 1004 1005 1009 1225";
        // Seollal Sun 30 Jan to Tue 1 Feb: the Sunday gives Wed 2 Feb. Sun
        // 1 May gives Mon 2, Sun 17 Jul Mon 18, Sun 9 Oct Mon 10, Sun 25 Dec
        // Mon 26. Buddha 6 May, Chuseok 7 to 9 Sep (the corrected table).
        QTest::newRow("2033") << 2033
                              << "0101 0130 0131 0201 0202 0301 0501 0502 0505 0506 0606 0717 0718 0815 0907 0908 0909 "
                                 "1003 1009 1010 1225 1226";
        // The converter's last year. Seollal 9 to 11 Feb, Chuseok 16 to 18 Sep.
        // Sun 1 March gives Mon 2, Buddha Sat 16 May Mon 18, Sat 15 Aug Mon 17,
        // Sat 3 Oct Mon 5.
        QTest::newRow("2043") << 2043
                              << "0101 0209 0210 0211 0301 0302 0501 0505 0516 0518 0606 0717 0815 0817 0916 0917 0918 "
                                 "1003 1005 1009 1225";
        QTest::newRow("2044, past the converter") << 2044 << "";
        QTest::newRow("negative year") << -3 << "";
    }
    void yearLists()
    {
        QFETCH(int, year);
        QFETCH(QString, expected);
        QCOMPARE(HolidaysOf(year), expected.split(' ', Qt::SkipEmptyParts));
    }

    void names_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("New Year 1989, third day") << 1989 << QDate(1989, 1, 3) << QStringList {QStringLiteral("신정")};
        QTest::newRow("Seollal's day before") << 2024 << QDate(2024, 2, 9) << QStringList {QStringLiteral("설날")};
        QTest::newRow("Seollal's substitute")
            << 2024 << QDate(2024, 2, 12) << QStringList {QStringLiteral("대체공휴일")};
        QTest::newRow("Chuseok on National Foundation Day")
            << 1990 << QDate(1990, 10, 3) << QStringList {QStringLiteral("추석"), QStringLiteral("개천절")};
        QTest::newRow("Children's Day and Buddha's Birthday")
            << 2025 << QDate(2025, 5, 5) << QStringList {QStringLiteral("어린이날"), QStringLiteral("부처님오신날")};
        QTest::newRow("their substitute") << 2025 << QDate(2025, 5, 6) << QStringList {QStringLiteral("대체공휴일")};
        QTest::newRow("Labor Day") << 2026 << QDate(2026, 5, 1) << QStringList {QStringLiteral("노동절")};
        QTest::newRow("Armed Forces Day") << 1976 << QDate(1976, 10, 1) << QStringList {QStringLiteral("국군의 날")};
        QTest::newRow("United Nations Day")
            << 1975 << QDate(1975, 10, 24) << QStringList {QStringLiteral("국제연합일")};
        QTest::newRow("a working day") << 2026 << QDate(2026, 4, 5) << QStringList();
    }
    void names()
    {
        QFETCH(int, year);
        QFETCH(QDate, date);
        QFETCH(QStringList, names);
        TSolLun con(QDate(2000, 1, 1));
        HolidayList list;
        list.SetYear(con, year);
        QCOMPARE(list.Names(date.month(), date.day()), names);
        QCOMPARE(list.IsHoliday(date.month(), date.day()), !names.isEmpty());
    }

    // Dates of the Korean public holiday calendar, including years where the
    // Chinese calendar differs by a day and 2033, whose leap month follows
    // month 11. A day off by one would still hit the day before or after,
    // which are the same holiday; two days after the date is not (it may be
    // a substitute holiday).
    void correctedHolidays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("Seollal 2006") << 2006 << QDate(2006, 1, 29) << QStringLiteral("설날");
        QTest::newRow("Seollal 2016") << 2016 << QDate(2016, 2, 8) << QStringLiteral("설날");
        QTest::newRow("Chuseok 2033") << 2033 << QDate(2033, 9, 8) << QStringLiteral("추석");
        QTest::newRow("Seollal 2017") << 2017 << QDate(2017, 1, 28) << QStringLiteral("설날");
        QTest::newRow("Chuseok 2017") << 2017 << QDate(2017, 10, 4) << QStringLiteral("추석");
        QTest::newRow("Buddha's birthday 2017") << 2017 << QDate(2017, 5, 3) << QStringLiteral("부처님오신날");
        QTest::newRow("Seollal 2004") << 2004 << QDate(2004, 1, 22) << QStringLiteral("설날");
        QTest::newRow("Chuseok 2016") << 2016 << QDate(2016, 9, 15) << QStringLiteral("추석");
        QTest::newRow("Buddha's birthday 2016") << 2016 << QDate(2016, 5, 14) << QStringLiteral("부처님오신날");
    }
    void correctedHolidays()
    {
        QFETCH(int, year);
        QFETCH(QDate, date);
        QFETCH(QString, name);
        TSolLun con(QDate(2000, 1, 1));
        HolidayList list;
        list.SetYear(con, year);
        QVERIFY(list.Names(date.month(), date.day()).contains(name));
        const QDate twoAfter = date.addDays(2);
        QVERIFY(!list.Names(twoAfter.month(), twoAfter.day()).contains(name));
        const QDate dayBefore = date.addDays(-1);
        QVERIFY(list.IsHoliday(dayBefore.month(), dayBefore.day()) == (name != QStringLiteral("부처님오신날")));
    }

    void aNewYearReplacesTheOld()
    {
        TSolLun con(QDate(2000, 1, 1));
        HolidayList list;
        list.SetYear(con, 2025);
        QVERIFY(list.IsHoliday(5, 6));
        list.SetYear(con, 2026);
        QCOMPARE(list.Entries(), HolidaysOf(2026));
        QVERIFY(!list.IsHoliday(5, 6));
        QVERIFY(list.Names(5, 6).isEmpty());
        list.SetYear(con, 1948);
        QVERIFY(list.Days().empty());
        QVERIFY(!list.IsHoliday(1, 1));
    }

    void isHolidayOutsideTheCalendar_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("month 0") << 0 << 1;
        QTest::newRow("month 13") << 13 << 1;
        QTest::newRow("day 0") << 1 << 0;
        QTest::newRow("day 32") << 1 << 32;
        QTest::newRow("negative") << -1 << -1;
    }
    void isHolidayOutsideTheCalendar()
    {
        QFETCH(int, month);
        QFETCH(int, day);
        TSolLun con(QDate(2000, 1, 1));
        HolidayList list;
        list.SetYear(con, 2025);
        QVERIFY(!list.IsHoliday(month, day));
        QVERIFY(list.Names(month, day).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHolidayList)
#include "tst_holiday_list.moc"
