// Handlers of the Calendar tab: the month selector, the colour panels and the
// calendar page built from the selected file of the "Run" tab.

#include "app/Unit1.h"

#include "calendar/month_text.h"
#include "raster/color32.h"
#include "raster/picture_loader.h"
#include "widgets/image_control.h"
#include "widgets/panel.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace {

// Title items 0 to 2 are the built-in title pictures; later items name files.
constexpr int kBuiltInTitleCount = 3;

} // namespace

void TForm1::UpdateMonthLabels()
{
    const QDate date = Calendar1->selectedDate();
    Label3->setText(MonthLabel(date));
    Panel22->setText(QString::number(date.year()));
    Panel24->setText(QString::number(date.month()));
    Panel25->setText(EnglishMonthName(date.month()));
}

void TForm1::SpeedButton9Click() { }

void TForm1::SpeedButton10Click()
{
    Calendar1->setSelectedDate(PreviousMonth(Calendar1->selectedDate()));
    UpdateMonthLabels();
}

void TForm1::SpeedButton11Click()
{
    Calendar1->setSelectedDate(NextMonth(Calendar1->selectedDate()));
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

LoadedPicture TForm1::LoadTitleImage(QComboBox* titleList)
{
    // No selection counts as the first built-in title.
    const int item = std::max(titleList->currentIndex(), 0);
    if (item < kBuiltInTitleCount) {
        const ImageControl* const builtIn[kBuiltInTitleCount] = {Image325, Image326, Image321};
        return {builtIn[item]->Bitmap().convertToFormat(kBitmapFormat), {}, false};
    }
    return LoadPicture(ResourceItemPath(titleList->itemText(item)));
}
