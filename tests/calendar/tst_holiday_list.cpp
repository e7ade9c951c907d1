#include "calendar/SolnLun.h"
#include "calendar/holiday_list.h"

#include <QTest>

class TestHolidayList : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheFixedEntries()
    {
        const HolidayList list;
        QCOMPARE(
            list.Entries(), QStringList({"0101 ", "0301 ", "0405", "0505", "0606", "0717", "0815", "1003", "1225"}));
    }

    void lunarEntries_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("appended");
        QTest::newRow("2005") << 2005 << QStringList({"0209", "0208", "0210", "0918", "0917", "0919", "0515"});
        // Seollal 2006 was on 29 January.
        QTest::newRow("2006") << 2006 << QStringList({"0129", "0128", "0130", "1006", "1005", "1007", "0505"});
        // A lunar new year on 1 October would step back over a month end; a
        // real one: Chuseok 2020 on 1 October gives 0930 for the day before.
        QTest::newRow("2020") << 2020 << QStringList({"0125", "0124", "0126", "1001", "0930", "1002", "0430"});
        QTest::newRow("outside the tables") << 2044 << QStringList();
        QTest::newRow("before the tables") << 1880 << QStringList();
        QTest::newRow("negative year") << -3 << QStringList();
    }
    void lunarEntries()
    {
        QFETCH(int, year);
        QFETCH(QStringList, appended);
        TSolLun con(QDate(2000, 1, 1));
        HolidayList list;
        list.AddLunarHolidays(con, year);
        QCOMPARE(list.Entries(), HolidayList::FixedEntries() + appended);
    }

    // Dates of the Korean public holiday calendar, including years where the
    // Chinese calendar differs by a day and 2033, whose leap month follows
    // month 11.
    void correctedHolidays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("notMonth");
        QTest::addColumn<int>("notDay");
        // A day off by one would still hit the day before or after, which are
        // holidays too; two days after the true date is not one.
        QTest::newRow("Seollal 2006") << 2006 << 1 << 29 << 1 << 31;
        QTest::newRow("Seollal 2016") << 2016 << 2 << 8 << 2 << 10;
        QTest::newRow("Chuseok 2033") << 2033 << 9 << 8 << 10 << 7;
        QTest::newRow("Seollal 2017") << 2017 << 1 << 28 << 1 << 30;
        QTest::newRow("Chuseok 2017") << 2017 << 10 << 4 << 10 << 6;
        QTest::newRow("Buddha's birthday 2017") << 2017 << 5 << 3 << 5 << 4;
        QTest::newRow("Seollal 2004") << 2004 << 1 << 22 << 1 << 24;
        QTest::newRow("Chuseok 2016") << 2016 << 9 << 15 << 9 << 17;
        QTest::newRow("Buddha's birthday 2016") << 2016 << 5 << 14 << 5 << 15;
    }
    void correctedHolidays()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, notMonth);
        QFETCH(int, notDay);
        TSolLun con(QDate(2000, 1, 1));
        HolidayList list;
        list.AddLunarHolidays(con, year);
        QVERIFY(list.IsHoliday(month, day));
        QVERIFY(!list.IsHoliday(notMonth, notDay));
    }

    void aNewYearReplacesTheOld()
    {
        TSolLun con(QDate(2000, 1, 1));
        HolidayList list;
        list.AddLunarHolidays(con, 2005);
        QVERIFY(list.IsHoliday(2, 9));
        list.AddLunarHolidays(con, 2006);
        QCOMPARE(list.Entries().size(), 16);
        QVERIFY(!list.IsHoliday(2, 9));
        QVERIFY(!list.IsHoliday(9, 18));
        QVERIFY(!list.IsHoliday(5, 15));
        QVERIFY(list.IsHoliday(1, 29));
    }

    void isHoliday_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("holiday");
        QTest::newRow("1 January through its trailing blank") << 1 << 1 << true;
        QTest::newRow("1 March through its trailing blank") << 3 << 1 << true;
        QTest::newRow("25 December") << 12 << 25 << true;
        QTest::newRow("6 April") << 4 << 6 << false;
        QTest::newRow("day and month swapped") << 5 << 4 << false;
        QTest::newRow("month 0") << 0 << 0 << false;
    }
    void isHoliday()
    {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, holiday);
        QCOMPARE(HolidayList().IsHoliday(month, day), holiday);
    }
};

QTEST_GUILESS_MAIN(TestHolidayList)
#include "tst_holiday_list.moc"
