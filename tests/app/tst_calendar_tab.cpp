// The Calendar tab as the user works it: the month selector and its labels,
// the colour panels and the calendar pages of the "Making" button.

#include "form_fixture.h"

#include "widgets/panel.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// Puts the month selector on a date as the window's start-up does: the date
// into the month grid, then UpdateMonthLabels.
void ShowMonth(TForm1& form, QDate date)
{
    form.Calendar1->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    form.Calendar1->setSelectedDate(date);
    form.UpdateMonthLabels();
}

// Answers the colour dialog once it is open: picks `colour` and presses OK,
// or presses Cancel when `colour` is invalid.
void AnswerColourDialog(QColorDialog* dialog, const QColor& colour)
{
    QTimer::singleShot(0, dialog, [dialog, colour] {
        QTRY_VERIFY(dialog->isVisible());
        if (colour.isValid()) {
            dialog->setCurrentColor(colour);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

} // namespace

class TestCalendarTab : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<FormFixture> m_fixture;

    TForm1& Form() { return *m_fixture->form; }

    QStringList Labels()
    {
        return {Form().Label3->text(), Form().Panel22->text(), Form().Panel24->text(), Form().Panel25->text()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fixture = std::make_unique<FormFixture>(m_dir.path());
    }
    void cleanupTestCase() { m_fixture.reset(); }

    void labelsAreRightFromStartUp()
    {
        const QDate today = Form().Calendar1->selectedDate();
        QCOMPARE(Form().Label3->text(),
            QString::number(today.year()) + "-" + QString::number(today.month()).rightJustified(2, '0'));
        QCOMPARE(Form().Panel22->text(), QString::number(today.year()));
        QCOMPARE(Form().Panel24->text(), QString::number(today.month()));
        QCOMPARE(Form().Panel25->text(), QLocale(QLocale::English).standaloneMonthName(today.month()));
    }

    // The holidays of the start date's year, 2025: worked out by hand in
    // tst_holiday_list.
    void holidayListStartsWithTheStartYear()
    {
        QStringList entries;
        for (int i = 0; i < Form().holi->count(); ++i)
            entries << Form().holi->item(i)->text();
        QCOMPARE(
            entries.join(' '), "0101 0128 0129 0130 0301 0303 0505 0506 0606 0815 1003 1005 1006 1007 1008 1009 1225");
    }

    void monthButtons_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("back from January")
            << QDate(2005, 1, 20) << false << QDate(2004, 12, 1) << QStringList({"2004-12", "2004", "12", "December"});
        QTest::newRow("forward from December")
            << QDate(2005, 12, 31) << true << QDate(2006, 1, 1) << QStringList({"2006-01", "2006", "1", "January"});
        QTest::newRow("forward from 31 March")
            << QDate(2005, 3, 31) << true << QDate(2005, 4, 1) << QStringList({"2005-04", "2005", "4", "April"});
        QTest::newRow("back into September")
            << QDate(2005, 10, 31) << false << QDate(2005, 9, 1) << QStringList({"2005-09", "2005", "9", "September"});
    }
    void monthButtons()
    {
        QFETCH(QDate, from);
        QFETCH(bool, forward);
        QFETCH(QDate, to);
        QFETCH(QStringList, labels);
        ShowMonth(Form(), from);
        QTest::mouseClick(forward ? Form().SpeedButton13 : Form().SpeedButton12, Qt::LeftButton);
        QCOMPARE(Form().Calendar1->selectedDate(), to);
        QCOMPARE(Form().Calendar1->monthShown(), to.month());
        QCOMPARE(Form().Calendar1->yearShown(), to.year());
        QCOMPARE(Labels(), labels);
    }

    void clickingADayLeavesTheLabels()
    {
        ShowMonth(Form(), QDate(2005, 9, 1));
        auto* table = Form().Calendar1->findChild<QTableView*>();
        QVERIFY(table);
        // Row 3 of the grid lies inside September whatever the first weekday.
        const QModelIndex index = table->model()->index(3, 3);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
        const QDate clicked = Form().Calendar1->selectedDate();
        QVERIFY(clicked != QDate(2005, 9, 1));
        QCOMPARE(clicked.month(), 9);
        QCOMPARE(Labels(), QStringList({"2005-09", "2005", "9", "September"}));

        // The last row shows 2 to 8 October in grey: clicking one changes
        // neither the month nor the day.
        const QModelIndex october = table->model()->index(table->model()->rowCount() - 1, 3);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(october).center());
        QCOMPARE(Form().Calendar1->selectedDate(), clicked);
        QCOMPARE(Form().Calendar1->monthShown(), 9);
        QCOMPARE(Labels(), QStringList({"2005-09", "2005", "9", "September"}));
    }

    void colourPanels_data()
    {
        QTest::addColumn<QString>("panel");
        for (const char* name :
            {"Panel22", "Panel24", "Panel25", "Panel27", "Panel28", "Panel29", "Panel34", "Panel5", "Panel50"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void colourPanels()
    {
        QFETCH(QString, panel);
        auto* swatch = Form().findChild<Panel*>(panel);
        QVERIFY(swatch);
        const QColor before = swatch->Color();

        AnswerColourDialog(Form().cd, QColor());
        QTest::mouseClick(swatch, Qt::LeftButton);
        QCOMPARE(swatch->Color(), before);

        const QColor chosen(12, 200, 99);
        AnswerColourDialog(Form().cd, chosen);
        QTest::mouseClick(swatch, Qt::LeftButton);
        QCOMPARE(swatch->Color(), chosen);
        // The dialog opened on the panel's colour the second time too.
        AnswerColourDialog(Form().cd, QColor());
        QTest::mouseClick(swatch, Qt::LeftButton);
        QCOMPARE(Form().cd->currentColor(), chosen);
        swatch->SetColor(before);
    }
};

QTEST_MAIN(TestCalendarTab)
#include "tst_calendar_tab.moc"
