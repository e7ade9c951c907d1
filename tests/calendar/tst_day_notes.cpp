/*
 * Checks what a calendar cell prints beside its day: the lunar date, the holiday names, the muted
 * colour, the text fitted to a width and the place of the two note lines. QtTest runs each _data
 * slot first and then the slot of the same name once per row, so column names and types must agree
 * between the two. Every row builds its own converter and holiday list, and only the loaded fonts
 * are shared by the tests.
 */
#include "calendar/SolnLun.h"
#include "calendar/calendar_layout.h"
#include "calendar/day_notes.h"
#include "calendar/holiday_list.h"
#include "raster/fonts.h"
#include "raster/text_image.h"

#include <QTest>

namespace {

// One resolution for every measurement, so that widths and heights from separate calls can be
// compared.
constexpr qreal kDpi = 96;

} // namespace

class TestDayNotes : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this once before the first test. Fitting and layout measure text in
    // kHangulFontFamily, so the fonts have to be loaded by then.
    void initTestCase() { LoadApplicationFonts(); }

    // Lunar dates of the Korean calendar: 2020 has a leap fourth month from
    // 23 May (its regular fourth month began 23 April and had 30 days, the
    // leap month 29); 2023 a leap second month from 22 March; Seollal 2026 is
    // 17 February, so 16 February is the last day (12.29) of lunar 2025;
    // Chuseok 2025 is 6 October.
    void lunarNotes_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("monthStart");
        QTest::newRow("last day of the regular fourth month") << QDate(2020, 5, 22) << "4.30" << false;
        // The leap month repeats the number 4, so the prefix is what tells 23 May (윤4.1) from 23
        // April (4.1). Its first day counts as a month start like that of a regular month.
        QTest::newRow("first day of a leap month") << QDate(2020, 5, 23) << QStringLiteral("윤4.1") << true;
        // The 29th and last day: 23 May plus 28 days is 20 June.
        QTest::newRow("inside the leap month") << QDate(2020, 6, 20) << QStringLiteral("윤4.29") << false;
        QTest::newRow("after the leap month") << QDate(2020, 6, 21) << "5.1" << true;
        QTest::newRow("leap second month 2023") << QDate(2023, 3, 22) << QStringLiteral("윤2.1") << true;
        QTest::newRow("last day of a lunar year") << QDate(2026, 2, 16) << "12.29" << false;
        QTest::newRow("Seollal") << QDate(2026, 2, 17) << "1.1" << true;
        QTest::newRow("Seollal's day after") << QDate(2026, 2, 18) << "1.2" << false;
        QTest::newRow("Chuseok") << QDate(2025, 10, 6) << "8.15" << false;
        // Outside the converter's range the note is empty and never a month start, as it is for an
        // invalid date.
        QTest::newRow("before the converter") << QDate(1881, 1, 29) << "" << false;
        QTest::newRow("after the converter") << QDate(2044, 1, 30) << "" << false;
        QTest::newRow("invalid date") << QDate() << "" << false;
    }
    void lunarNotes()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QFETCH(bool, monthStart);
        TSolLun con(QDate(2000, 1, 1));
        const LunarNote note = LunarNoteOf(con, date);
        QCOMPARE(note.text, text);
        QCOMPARE(note.monthStart, monthStart);
    }

    // Names on the cells of two years with substitute holidays (the lists
    // are worked out in tst_holiday_list).
    void holidayNames_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("names");
        QTest::newRow("Seollal's day before 2024") << QDate(2024, 2, 9) << QStringLiteral("설날");
        QTest::newRow("Seollal on a Sunday 2024") << QDate(2024, 2, 11) << QStringLiteral("설날");
        QTest::newRow("its substitute") << QDate(2024, 2, 12) << QStringLiteral("대체공휴일");
        QTest::newRow("the day after the substitute") << QDate(2024, 2, 13) << "";
        QTest::newRow("National Foundation Day 2025") << QDate(2025, 10, 3) << QStringLiteral("개천절");
        QTest::newRow("Chuseok on a Sunday 2025") << QDate(2025, 10, 5) << QStringLiteral("추석");
        QTest::newRow("Chuseok's substitute") << QDate(2025, 10, 8) << QStringLiteral("대체공휴일");
        QTest::newRow("Hangul Day") << QDate(2025, 10, 9) << QStringLiteral("한글날");
        // Names sharing a day are joined by a middle dot into one string, Children's Day first.
        QTest::newRow("two holidays on one day") << QDate(2025, 5, 5) << QStringLiteral("어린이날·부처님오신날");
    }
    void holidayNames()
    {
        QFETCH(QDate, date);
        QFETCH(QString, names);
        TSolLun con(QDate(2000, 1, 1));
        HolidayList holidays;
        // The list holds one year at a time, so it is filled for the row's year before the notes
        // are asked for.
        holidays.SetYear(con, date.year());
        QCOMPARE(DayNotesOf(con, holidays, date).names, names);
    }

    // In these rows each colour channel moves halfway to mid-grey and alpha stays FF: 0 becomes (0
    // + 127.5) / 2, rounded to 0x40, and 255 becomes (255 + 127.5) / 2, rounded to 0xBF.
    void mutedColours_data()
    {
        QTest::addColumn<Color32>("colour");
        QTest::addColumn<Color32>("muted");
        QTest::newRow("black") << Color32(0xFF000000) << Color32(0xFF404040);
        QTest::newRow("red") << Color32(0xFFFF0000) << Color32(0xFFBF4040);
        QTest::newRow("blue") << Color32(0xFF0000FF) << Color32(0xFF4040BF);
    }
    void mutedColours()
    {
        QFETCH(Color32, colour);
        QFETCH(Color32, muted);
        QCOMPARE(MutedColour(colour), muted);
    }

    // The fitted text's image, drawn, is never wider than asked; shrinking
    // comes before eliding.
    void fitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<double>("maxWidthShare"); // of the text's width at pointSize
        QTest::addColumn<QString>("expected"); // "same", "shrunk", "elided", "none"
        const QString longest = QStringLiteral("어린이날·부처님오신날");
        QTest::newRow("room to spare") << longest << 20 << 1.5 << "same";
        QTest::newRow("a little too wide") << longest << 20 << 0.85 << "shrunk";
        QTest::newRow("far too wide") << longest << 20 << 0.4 << "elided";
        QTest::newRow("no room") << longest << 20 << 0.01 << "none";
        QTest::newRow("lunar date") << QStringLiteral("윤12.30") << 12 << 0.6 << "elided";
    }
    void fitting()
    {
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        QFETCH(double, maxWidthShare);
        QFETCH(QString, expected);
        const QString face = kHangulFontFamily;
        // The limit is a share of the measured width, so the rows don't depend on the font's exact
        // metrics.
        const double maxWidth = MakeTextImage(text, pointSize, 0xFF000000, kDpi, face).width() * maxWidthShare;
        // Integer division: 20 gives 13 and 12 gives 8. Width goes roughly with point size, so
        // shrinking reaches about 0.65 of the full width: enough for the 0.85 row, not for 0.4 or
        // 0.6.
        const int smallest = pointSize * 2 / 3;
        const FittedText fitted = FitTextImage(text, pointSize, smallest, maxWidth, kDpi, face);
        if (expected == "none") {
            QVERIFY(fitted.text.isEmpty());
            return;
        }
        // Drawn again from the returned text and size, so the result itself is measured.
        QVERIFY(MakeTextImage(fitted.text, fitted.pointSize, 0xFF000000, kDpi, face).width() <= maxWidth);
        if (expected == "same") {
            QCOMPARE(fitted.text, text);
            QCOMPARE(fitted.pointSize, pointSize);
        } else if (expected == "shrunk") {
            QCOMPARE(fitted.text, text);
            QVERIFY(fitted.pointSize < pointSize && fitted.pointSize >= smallest);
        } else {
            QCOMPARE(fitted.pointSize, smallest);
            QVERIFY(fitted.text.endsWith(u'…'));
            // Without its ellipsis the text must be an unchanged beginning of the original.
            QVERIFY(text.startsWith(fitted.text.chopped(1)));
        }
    }

    // The note lines lie inside their cell, which lies inside its column and
    // row of the grid, for photos from tiny to large.
    void layoutKeepsInsideTheCell_data()
    {
        QTest::addColumn<int>("photoWidth");
        QTest::newRow("40 pixels") << 40;
        QTest::newRow("300 pixels") << 300;
        QTest::newRow("3000 pixels") << 3000;
    }
    void layoutKeepsInsideTheCell()
    {
        QFETCH(int, photoWidth);
        const CalendarGeometry g = ComputeCalendarGeometry(photoWidth, photoWidth * 2 / 3, photoWidth / 30);
        for (const CalendarCell& cell : CalendarGrid(2025, 5)) {
            const DayNoteLayout layout = ComputeDayNoteLayout(g, cell, kDpi, kHangulFontFamily);
            // Column pitch W / 7.65, row pitch W / 11.
            QVERIFY(qAbs(layout.cell.width() - photoWidth / 7.65) < 1e-9);
            // The divisor is a double because integer division would turn 40 / 11 = 3.64 into 3.
            // The tolerance covers rounding only.
            QVERIFY(qAbs(layout.cell.height() - photoWidth / 11.0) < 1e-9);
            QVERIFY(layout.left >= layout.cell.left());
            QVERIFY(layout.left + layout.maxWidth <= layout.cell.right() + 1e-9);
            QVERIFY(layout.top + 2 * layout.lineHeight <= layout.cell.bottom() + 1e-9);
            // At 40 pixels a row is 3.64 pixels high, under 2 for each of the two lines, so the
            // size may fall below one point, where there is no text to measure.
            if (layout.pointSize >= 1) {
                const QSize size = TextImageSize(QStringLiteral("윤12.30"), layout.pointSize, kDpi, kHangulFontFamily);
                QVERIFY(size.height() <= layout.lineHeight);
            }
        }
    }
};

// Fonts need a GUI application object, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestDayNotes)
#include "tst_day_notes.moc"
