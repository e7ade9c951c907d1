/*
 * Checks the arithmetic behind a calendar page without drawing one: where its parts go, which days
 * the month grid holds and what colour each day gets. The geometry is computed once from the photo
 * size and border, and the cell positions are then read from it. The grid supplies the cells,
 * whose in-month flag decides both their placement and their colour. The colour tests also need a
 * HolidayList, which has to be filled for the year through a converter before it is asked.
 */
#include "calendar/SolnLun.h"
#include "calendar/calendar_layout.h"
#include "calendar/holiday_list.h"

#include <QSize>
#include <QTest>

class TestCalendarLayout : public QObject {
    Q_OBJECT
private slots:
    // A 1200 x 900 photo with a border of 40 (a thirtieth of its width),
    // figures worked by hand.
    void geometryOf1200x900()
    {
        // The area under the photo is three quarters of its width, 1200 / 4 * 3 = 900. The canvas
        // is the photo plus a border on both sides, 1200 + 80 = 1280 wide, and photo, area and
        // borders high, 900 + 900 + 80 = 1880. The year's size is 900 / 13 = 69.2, cut to 69.
        const CalendarGeometry g = ComputeCalendarGeometry(1200, 900, 40);
        QCOMPARE(g.areaHeight, 900);
        QCOMPARE(g.canvasWidth, 1280);
        QCOMPARE(g.canvasHeight, 1880);
        QCOMPARE(g.yearPointSize, 69);
        QCOMPARE(g.monthNumberPointSize, 128);
        QCOMPARE(g.monthNamePointSize, 52);
        QCOMPARE(g.dayPointSize, 45);
        QCOMPARE(g.otherMonthDayPointSize, 22);
        QCOMPARE(g.yearTopLeft, QPointF(100, 940));
        QCOMPARE(g.monthNameTopLeft.x(), 790.0);
        QVERIFY(qAbs(g.monthNameTopLeft.y() - 973.333) < 0.001);
        QCOMPARE(g.monthNumberTop, 916.0);
        QCOMPARE(g.stripLeft, 100.0);
        QCOMPARE(g.stripTop, 1140.0);
        QCOMPARE(g.stripRight, 1180.0);
        QCOMPARE(g.stripBottom, 1185.0);
        // A 140-pixel number: 640 - 70 + 10.
        QCOMPARE(g.MonthNumberLeft(140), 580.0);
        for (int c = 0; c < 7; ++c) {
            for (int r = 0; r < 6; ++r) {
                const QPointF p = g.DayCellTopLeft(r, c);
                // The expected start and step are rounded to three decimals, so over six columns
                // they may drift by a few thousandths; the tolerance covers that.
                QVERIFY(qAbs(p.x() - (134.737 + 156.863 * c)) < 0.01);
                QVERIFY(qAbs(p.y() - (1215.862 + 109.091 * r)) < 0.01);
            }
        }
    }

    void areaHeightTruncates()
    {
        // 1001 / 4 * 3 = 750.75; 750 / 13 = 57.7.
        const CalendarGeometry g = ComputeCalendarGeometry(1001, 10, 0);
        QCOMPARE(g.areaHeight, 750);
        QCOMPARE(g.yearPointSize, 57);
        // With no border this is just 10 + 750, using the area height after it was cut.
        QCOMPARE(g.canvasHeight, 760);
    }

    void otherMonthCellsSitInTheMiddleOfTheirPlace()
    {
        const CalendarGeometry g = ComputeCalendarGeometry(1200, 900, 40);
        const CalendarCell inMonth {QDate(2009, 2, 1), 0, 0, true};
        const CalendarCell other {QDate(2009, 3, 1), 4, 0, false};
        QCOMPARE(CalendarCellTopLeft(g, inMonth, QSize(60, 40)), g.DayCellTopLeft(0, 0));
        // The smaller number is moved by half its own size, 30 x 20 giving 15 and 10, while the
        // in-month cell above ignores the size it is passed.
        QCOMPARE(CalendarCellTopLeft(g, other, QSize(30, 20)), g.DayCellTopLeft(4, 0) + QPointF(15, 10));
    }

    void grids_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The month fills four weeks exactly, 1 to 28 February, and still gets a fifth row made up
        // of March days. A month that ends on a Saturday is followed by a full row of the next
        // one.
        QTest::newRow("February 2009, ends on a Saturday") << 2009 << 2 << 5 << QDate(2009, 2, 1) << QDate(2009, 3, 7);
        QTest::newRow("September 2005") << 2005 << 9 << 5 << QDate(2005, 8, 28) << QDate(2005, 10, 1);
        // Six July days come first, and 6 + 31 = 37 cells need a sixth row.
        QTest::newRow("August 2009, starts on a Saturday") << 2009 << 8 << 6 << QDate(2009, 7, 26) << QDate(2009, 9, 5);
        // Four leading days and 31 make exactly 35, yet there are six rows by the same rule as for
        // February 2009.
        QTest::newRow("December 2005, 31st a Saturday") << 2005 << 12 << 6 << QDate(2005, 11, 27) << QDate(2006, 1, 7);
        QTest::newRow("February 2015, four full weeks") << 2015 << 2 << 5 << QDate(2015, 2, 1) << QDate(2015, 3, 7);
        QTest::newRow("May 2006") << 2006 << 5 << 5 << QDate(2006, 4, 30) << QDate(2006, 6, 3);
    }
    void grids()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, rows);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const std::vector<CalendarCell> cells = CalendarGrid(year, month);
        QCOMPARE(int(cells.size()), rows * 7);
        QCOMPARE(cells.front().date, first);
        QCOMPARE(cells.back().date, last);
        int inMonth = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const CalendarCell& cell = cells[i];
            QCOMPARE(cell.row, int(i) / 7);
            QCOMPARE(cell.column, int(i) % 7);
            QCOMPARE(cell.date, first.addDays(qint64(i)));
            // Qt counts Monday as 1 and Sunday as 7; modulo 7 puts Sunday in column 0 and leaves
            // Saturday in 6.
            QCOMPARE(cell.column, cell.date.dayOfWeek() % 7);
            QCOMPARE(cell.inMonth, cell.date.month() == month && cell.date.year() == year);
            inMonth += cell.inMonth;
        }
        // Together with the consecutive dates checked above, this shows that no day of the month
        // is cut off at either end.
        QCOMPARE(inMonth, QDate(year, month, 1).daysInMonth());
    }

    void invalidMonthGivesNoGrid()
    {
        QVERIFY(CalendarGrid(2005, 13).empty());
        QVERIFY(CalendarGrid(2005, 0).empty());
    }

    void coloursOfMay2006()
    {
        TSolLun con(QDate(2000, 1, 1));
        HolidayList holidays;
        holidays.SetYear(con, 2006);
        const CalendarColours colours;
        const Color32 red = qRgb(255, 0, 0);
        const Color32 blue = qRgb(0, 0, 255);
        const Color32 black = qRgb(0, 0, 0);
        const Color32 silver = qRgb(192, 192, 192);
        for (const CalendarCell& cell : CalendarGrid(2006, 5)) {
            const Color32 colour = CalendarCellColour(cell, holidays, colours);
            const int day = cell.date.day();
            Color32 expected = black;
            // The order matters: a day of another month is silver even on a Sunday, as 30 April
            // is, and a holiday or Sunday is decided before Saturday's blue.
            if (!cell.inMonth)
                expected = silver; // 30 April, 1 to 3 June
            else if (day == 5 || cell.column == 0)
                expected = red; // 5 May, Children's Day and the Buddha's birthday; Sundays
            else if (cell.column == 6)
                expected = blue;
            QVERIFY2(colour == expected, qPrintable(cell.date.toString(Qt::ISODate)));
        }
    }

    void holidayOnASaturdayIsRed()
    {
        // 25 December 2004 was a Saturday.
        TSolLun con(QDate(2000, 1, 1));
        HolidayList holidays;
        holidays.SetYear(con, 2004);
        const CalendarColours colours;
        // Built by hand in the Saturday column, where the colour would be blue if the holiday did
        // not come first.
        const CalendarCell christmas {QDate(2004, 12, 25), 3, 6, true};
        QCOMPARE(CalendarCellColour(christmas, holidays, colours), qRgb(255, 0, 0));
        // Other-month cells are never holidays: 1 January shown under December.
        const CalendarCell newYear {QDate(2005, 1, 1), 5, 6, false};
        QCOMPARE(CalendarCellColour(newYear, holidays, colours), qRgb(192, 192, 192));
    }
};

QTEST_GUILESS_MAIN(TestCalendarLayout)
#include "tst_calendar_layout.moc"
