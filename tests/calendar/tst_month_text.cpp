/*
 * Checks the text and month-step helpers of the calendar against fixed values: numbers padded to a
 * width of two, English month names counted from 1, the first day of the month before and after a
 * date, and the year-month label. Qt Test runs a slot ending in _data first and then calls the
 * slot of the same name once per row, which fetches the columns by name.
 */
#include "calendar/month_text.h"

#include <QTest>

class TestMonthText : public QObject {
    Q_OBJECT
private slots:
    void padding_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("zero");
        QTest::addColumn<QString>("blank");
        QTest::newRow("1") << 1 << "01"
                           << " 1";
        QTest::newRow("9") << 9 << "09"
                           << " 9";
        QTest::newRow("12") << 12 << "12"
                            << "12";
        QTest::newRow("31") << 31 << "31"
                            << "31";
        // The last two characters only.
        QTest::newRow("123") << 123 << "23"
                             << "23";
    }
    void padding()
    {
        QFETCH(int, number);
        QFETCH(QString, zero);
        QFETCH(QString, blank);
        QCOMPARE(ZeroPad(number, 2), zero);
        QCOMPARE(BlankPad(number, 2), blank);
    }

    void monthNames()
    {
        QCOMPARE(EnglishMonthName(1), QStringLiteral("January"));
        QCOMPARE(EnglishMonthName(5), QStringLiteral("May"));
        QCOMPARE(EnglishMonthName(9), QStringLiteral("September"));
        QCOMPARE(EnglishMonthName(12), QStringLiteral("December"));
        // Zero, 13 and a negative number lie outside 1 to 12 and must give an empty name.
        QVERIFY(EnglishMonthName(0).isEmpty());
        QVERIFY(EnglishMonthName(13).isEmpty());
        QVERIFY(EnglishMonthName(-1).isEmpty());
    }

    void monthSteps_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("back");
        QTest::addColumn<QDate>("forward");
        QTest::newRow("January back over the year end")
            << QDate(2005, 1, 17) << QDate(2004, 12, 1) << QDate(2005, 2, 1);
        QTest::newRow("December forward over the year end")
            << QDate(2005, 12, 9) << QDate(2005, 11, 1) << QDate(2006, 1, 1);
        // February and April have no day 31, so a step that kept the day would ask for a date that
        // does not exist; going to the first of the month avoids that.
        QTest::newRow("31 March") << QDate(2005, 3, 31) << QDate(2005, 2, 1) << QDate(2005, 4, 1);
        QTest::newRow("31 January into February") << QDate(2004, 1, 31) << QDate(2003, 12, 1) << QDate(2004, 2, 1);
    }
    void monthSteps()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, back);
        QFETCH(QDate, forward);
        QCOMPARE(PreviousMonth(from), back);
        QCOMPARE(NextMonth(from), forward);
    }

    void label()
    {
        QCOMPARE(MonthLabel(QDate(2005, 9, 30)), QStringLiteral("2005-09"));
        QCOMPARE(MonthLabel(QDate(2004, 12, 1)), QStringLiteral("2004-12"));
    }
};

QTEST_GUILESS_MAIN(TestMonthText)
#include "tst_month_text.moc"
