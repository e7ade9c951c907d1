// Handlers of the border strip and of the single-photo page, and the frame
// lists' choice.

#include "app/Unit1.h"

#include "app/busy_cursor.h"
#include "pages/border.h"
#include "pages/frame_image.h"
#include "pages/photo_page.h"
#include "raster/color32.h"
#include "raster/picture_loader.h"
#include "raster/text_image.h"
#include "widgets/ImgView.h"
#include "widgets/file_lists.h"
#include "widgets/image_control.h"
#include "widgets/panel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <exception>
#include <utility>

FrameChoice TForm1::FrameChoiceOf(const QComboBox* frameList) const
{
    FrameChoice choice;
    const int item = frameList->currentIndex();
    if (item < kFirstBuiltInFrameItem)
        return choice;
    if (item < kFirstFrameFileItem) {
        const ImageControl* const builtIns[kBuiltInFrameCount] = {Image4, Image5, Image6};
        choice.picture = builtIns[item - kFirstBuiltInFrameItem]->Bitmap();
        return choice;
    }
    choice.path = ResourceItemPath(frameList->itemText(item));
    return choice;
}

BorderFill TForm1::CurrentBorderFill() const
{
    BorderFill fill;
    fill.mode = RadioButton1->isChecked() ? FillMode::Colour : FillMode::Pattern;
    fill.colour = ColorToColor32(Panel10->Color());
    fill.pattern = Image327->Bitmap();
    return fill;
}

void TForm1::CheckBox4Click()
{
    const bool manual = !CheckBox4->isChecked();
    xw->setEnabled(manual);
    ud1->setEnabled(manual);
}

void TForm1::Panel9Click()
{
    cd->setCurrentColor(Panel10->Color());
    if (cd->exec() != QDialog::Accepted)
        return;
    const QColor colour = cd->currentColor();
    // Checking the radio button refills the canvas on its way: with this
    // fill, one step.
    m_fillGesture = m_history->NewGesture();
    RadioButton1->setChecked(true);
    Panel10->SetColor(colour);
    if (!ImgView->CanvasEmpty()) {
        ImgView->MutableCanvas().fill(ColorToColor32(colour));
        ImgView->Changed();
    }
    CommitEdit(PageEdit::BorderFill, std::exchange(m_fillGesture, 0));
}

void TForm1::Image327Click()
{
    op->selectFile(QString());
    if (op->exec() != QDialog::Accepted || op->selectedFiles().isEmpty())
        return;
    m_fillGesture = m_history->NewGesture();
    RadioButton2->setChecked(true);
    const LoadedPicture picture = LoadPicture(op->selectedFiles().constFirst());
    if (!picture.Ok()) {
        CommitEdit(PageEdit::BorderFill, std::exchange(m_fillGesture, 0));
        ShowError(picture.error);
        return;
    }
    Image327->SetBitmap(picture.image);
    m_patternFile = op->selectedFiles().constFirst();
    TilePattern(ImgView->MutableCanvas(), Image327->Bitmap());
    ImgView->Changed();
    CommitEdit(PageEdit::BorderFill, std::exchange(m_fillGesture, 0));
}

void TForm1::RadioButton1Click()
{
    if (!ImgView->CanvasEmpty()) {
        ImgView->MutableCanvas().fill(ColorToColor32(Panel10->Color()));
        ImgView->Changed();
    }
    CommitEdit(PageEdit::BorderFill, m_fillGesture);
    ImgView->setFocus();
}

void TForm1::RadioButton2Click()
{
    if (!ImgView->CanvasEmpty()) {
        TilePattern(ImgView->MutableCanvas(), Image327->Bitmap());
        ImgView->Changed();
    }
    CommitEdit(PageEdit::BorderFill, m_fillGesture);
    ImgView->setFocus();
}

void TForm1::FileListBox1Click()
{
    if (FileListBox1->count() == 0)
        return;
    BusyCursor busy;
    // The view takes the focus when a layer is selected, but not from the
    // list that started the build, so that the arrow keys go on walking the
    // list (and neither is repainted for focus passing to and fro).
    // The window's focus child is asked, not hasFocus(): a click that brings
    // the window to the front builds the page before the window is active.
    const bool listHadFocus = focusWidget() == FileListBox1;
    if (FileListBox1->currentRow() < 0)
        FileListBox1->setCurrentRow(0);
    try {
        PhotoPageRequest request;
        request.path = FileListBox1->FileName();
        request.autoBorder = CheckBox4->isChecked();
        request.borderSpin = ud1->value();
        request.fill = CurrentBorderFill();
        request.frame = FrameChoiceOf(ComboBox3);
        request.dateStamp = CheckBox7->isChecked();
        request.dateColour = ColorToColor32(Panel5->Color());
        request.makerStamp = CheckBox8->isChecked();
        request.makerColour = ColorToColor32(Panel50->Color());
        request.dotsPerInch = ScreenDotsPerInch();

        PhotoPageResult result;
        {
            const ::ImgView::ChangeHold hold(*ImgView);
            result = BuildPhotoPage(request, CurrentPage());
        }
        ShowPageNote(TruncatedPhotoNote(request.path, result.photoTruncated));
        ShowBuiltPage(result, busy, listHadFocus ? ViewFocus::LeaveAsIs : ViewFocus::Take);
        // A per-layer check box that changes with the new selection runs its
        // handler, which selects the layer again and takes the focus.
        if (result.Ok() && listHadFocus)
            FileListBox1->setFocus();
    } catch (const std::exception& e) {
        ShowBuildFailure(QString::fromLocal8Bit(e.what()), busy);
    }
}
