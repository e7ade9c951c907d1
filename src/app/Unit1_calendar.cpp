// Handlers of the Calendar tab: the month selector, the colour panels and the
// calendar page built from the selected file of the "Run" tab.

#include "app/Unit1.h"

#include "app/busy_cursor.h"
#include "calendar/SolnLun.h"
#include "calendar/calendar_page.h"
#include "calendar/month_text.h"
#include "pages/border.h"
#include "pages/frame_image.h"
#include "pages/photo_page.h"
#include "raster/color32.h"
#include "raster/picture_loader.h"
#include "raster/text_image.h"
#include "widgets/file_lists.h"
#include "widgets/image_control.h"
#include "widgets/panel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

#include <algorithm>
#include <exception>

namespace {

// Title items 0 to 2 are the built-in title pictures; later items name files.
constexpr int kBuiltInTitleCount = 3;

CalendarColours CalendarPanelColours(const TForm1& form)
{
    CalendarColours colours;
    colours.year = form.Panel22->Color();
    colours.monthNumber = form.Panel24->Color();
    colours.monthName = form.Panel25->Color();
    colours.weekday = form.Panel27->Color();
    colours.saturday = form.Panel28->Color();
    colours.sundayAndHoliday = form.Panel29->Color();
    colours.otherMonth = form.Panel34->Color();
    return colours;
}

} // namespace

void TForm1::UpdateMonthLabels()
{
    const QDate date = Calendar1->selectedDate();
    Label3->setText(MonthLabel(date));
    Panel22->setText(QString::number(date.year()));
    Panel24->setText(QString::number(date.month()));
    Panel25->setText(EnglishMonthName(date.month()));
    // The month grid also shows days of the months before and after; held to
    // the labelled month, a click on one of them cannot change the month
    // behind the labels' back: clicking a day changes only the day.
    Calendar1->setDateRange(QDate(date.year(), date.month(), 1), QDate(date.year(), date.month(), date.daysInMonth()));
}

void TForm1::SpeedButton9Click()
{
    if (FileListBox1->count() == 0)
        return;
    BusyCursor busy;
    try {
        const QDate month = Calendar1->selectedDate();
        m_holidays.SetYear(*con1, month.year());
        ShowHolidayList();
        if (FileListBox1->currentRow() < 0)
            FileListBox1->setCurrentRow(0);

        CalendarPageRequest request;
        request.year = month.year();
        request.month = month.month();
        request.path = FileListBox1->FileName();
        request.autoBorder = CheckBox4->isChecked();
        request.borderSpin = ud1->value();
        request.fill = CurrentBorderFill();
        request.frame = FrameChoiceOf(ComboBox1);
        request.title = TitleChoiceOf(ComboBox2);
        request.colours = CalendarPanelColours(*this);
        request.holidays = &m_holidays;
        request.lunarDates = CheckBox9->isChecked();
        request.clipColour = Image323->Bitmap();
        request.clipMask = Image324->Bitmap();
        request.dotsPerInch = ScreenDotsPerInch();
        // Every build steps the selection on, so repeated clicks make pages
        // from successive photos; past the last file nothing is selected and
        // the next build starts again from the first.
        FileListBox1->setCurrentRow(FileListBox1->currentRow() + 1);

        const CalendarPageResult result = BuildCalendarPage(request, m_page);
        ShowPageNote(TruncatedPhotoNote(request.path, result.photoTruncated));
        ShowBuiltPage(result, busy);
    } catch (const std::exception& error) {
        ShowBuildFailure(QString::fromLocal8Bit(error.what()), busy);
    }
}

// Day 1 of the month before or after: the range narrowed to that day moves
// the selection there, and UpdateMonthLabels widens it to the month.
void TForm1::SpeedButton10Click()
{
    const QDate target = PreviousMonth(Calendar1->selectedDate());
    Calendar1->setDateRange(target, target);
    UpdateMonthLabels();
}

void TForm1::SpeedButton11Click()
{
    const QDate target = NextMonth(Calendar1->selectedDate());
    Calendar1->setDateRange(target, target);
    UpdateMonthLabels();
}

void TForm1::Panel22Click(QObject* sender)
{
    auto* panel = qobject_cast<Panel*>(sender);
    if (!panel)
        return;
    cd->setCurrentColor(panel->Color());
    if (cd->exec() == QDialog::Accepted)
        panel->SetColor(cd->selectedColor());
}

void TForm1::ShowHolidayList()
{
    holi->clear();
    holi->addItems(m_holidays.Entries());
}

TitleChoice TForm1::TitleChoiceOf(const QComboBox* titleList) const
{
    // No selection counts as the first built-in title.
    const int item = std::max(titleList->currentIndex(), 0);
    TitleChoice choice;
    if (item < kBuiltInTitleCount) {
        const ImageControl* const builtIn[kBuiltInTitleCount] = {Image325, Image326, Image321};
        choice.picture = builtIn[item]->Bitmap();
        return choice;
    }
    choice.path = ResourceItemPath(titleList->itemText(item));
    return choice;
}
