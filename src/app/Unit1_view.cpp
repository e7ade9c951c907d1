// Handlers of the view and layer controls and of the selection band.

#include "app/Unit1.h"

#include "compose/selection_band.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"
#include "widgets/corner_note.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>

namespace {

// The presets of SpeedButton5, SpeedButton18 and SpeedButton7, by tag.
constexpr int kZoomFull = 1;
constexpr int kFitHeight = 2;
constexpr int kFitWidth = 3;
// A fitted page takes 97 % of the view.
constexpr double kFitPercent = 97;
constexpr int kWheelNotch = 120;

} // namespace

void TForm1::ShowPageNote(const QString& text)
{
    m_pageNote->Show(text);
}

QString TForm1::TruncatedPhotoNote(const QString& path, bool truncated)
{
    return truncated ? QStringLiteral("%1: the JPEG data ends early").arg(QDir::toNativeSeparators(path)) : QString();
}

void TForm1::ImgViewMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    // Every step of a band drag started by this press is one step.
    m_dragGesture = m_history->NewGesture();
    ImgView->setFocus();
}

void TForm1::ImgViewMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    Label1->hide();
}

// One notch away from the user (+120) zooms out by a percentage point, with
// or without Ctrl. Smooth-scrolling devices send parts of a notch: they add
// up until they make whole notches, and a turn the other way starts afresh.
void TForm1::ImgViewMouseWheel(int wheelDelta, Qt::KeyboardModifiers, QPoint)
{
    if ((m_wheelRest < 0 && wheelDelta > 0) || (m_wheelRest > 0 && wheelDelta < 0))
        m_wheelRest = 0;
    m_wheelRest += wheelDelta;
    const int notches = m_wheelRest / kWheelNotch;
    m_wheelRest -= notches * kWheelNotch;
    if (notches != 0)
        PSEdit1->SetValue(PSEdit1->Value() - notches);
}

void TForm1::CheckBox1Click()
{
    if (m_page.selectedRow)
        m_page.selectedRow->freeresize = CheckBox1->isChecked();
    SelectLayer(m_page.selectedLayer);
    CommitEdit(PageEdit::Locks);
}

void TForm1::CheckBox2Click()
{
    if (m_page.selectedRow)
        m_page.selectedRow->draglock = CheckBox2->isChecked();
    SelectLayer(m_page.selectedLayer);
    CommitEdit(PageEdit::Locks);
}

void TForm1::CheckBox3Click()
{
    if (m_page.selectedRow)
        m_page.selectedRow->resizelock = CheckBox3->isChecked();
    SelectLayer(m_page.selectedLayer);
    CommitEdit(PageEdit::Locks);
}

void TForm1::CheckBox5Click()
{
    TBitmapLayer* layer = SelectedBitmapLayer(m_page);
    if (!layer)
        return;
    layer->SetFilter(CheckBox5->isChecked() ? StretchFilter::Linear : StretchFilter::Nearest);
    SelectLayer(m_page.selectedLayer);
    CommitEdit(PageEdit::Smoothing);
}

void TForm1::CheckBox6Click()
{
    if (TBitmapLayer* layer = SelectedBitmapLayer(m_page))
        layer->SetCropped(CheckBox6->isChecked());
    SelectLayer(m_page.selectedLayer);
    CommitEdit(PageEdit::Crop);
}

void TForm1::PSEdit1Change()
{
    ImgView->SetScale(static_cast<float>(PSEdit1->Value() / 100.0));
}

void TForm1::PSEdit1Click()
{
    ImgView->setFocus();
}

void TForm1::PSEdit1DblClick()
{
    PSEdit1->SetValue(kFullZoomPercent);
}

void TForm1::PSEdit2Change()
{
    if (TBitmapLayer* layer = SelectedBitmapLayer(m_page)) {
        layer->SetMasterAlpha(PSEdit2->Value());
        CommitEdit(PageEdit::Opacity, m_opacityGesture);
    }
}

// The view's size is that of the whole control, scroll bars included.
void TForm1::SpeedButton5Click(QObject* sender)
{
    if (ImgView->CanvasEmpty())
        return;
    const QImage& canvas = ImgView->Canvas();
    switch (ControlTag(sender)) {
    case kZoomFull:
        PSEdit1->SetValue(kFullZoomPercent);
        break;
    case kFitHeight:
        PSEdit1->SetValue(RoundHalfEven(double(ImgView->height()) / canvas.height() * kFitPercent));
        break;
    case kFitWidth:
        PSEdit1->SetValue(RoundHalfEven(double(ImgView->width()) / canvas.width() * kFitPercent));
        break;
    default:
        break;
    }
}

void TForm1::AttachBand(PositionedLayer* layer)
{
    TRubberbandLayer* band = ::AttachBand(m_page, layer,
        [this](TRubberbandLayer& sender, const FloatRect& oldLocation, FloatRect& newLocation, DragState state,
            Qt::KeyboardModifiers shift, float dy,
            float dx) { BandResizing(sender, oldLocation, newLocation, state, shift, dy, dx); });
    band->onCursor = [this](Qt::CursorShape shape) { ImgView->viewport()->setCursor(shape); };
    band->onUserChange = [this](TRubberbandLayer& sender) {
        CommitEdit(sender.CurrentDragState() == DragState::MoveDrag ? PageEdit::Move : PageEdit::Resize, m_dragGesture);
    };
    connect(ImgView, &::ImgView::MouseMove, this, &TForm1::ResetBandCursor, Qt::UniqueConnection);
}

// The band sets the cursor while the mouse hovers over it; off the band the
// arrow comes back.
void TForm1::ResetBandCursor(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y)
{
    const Composition& layers = ImgView->Layers();
    if (!layers.MouseCapture() && layers.LayerAt(QPointF(x, y), ImgView->Mapping()) != m_page.band)
        ImgView->viewport()->setCursor(Qt::ArrowCursor);
}

void TForm1::BandResizing(TRubberbandLayer& sender, const FloatRect&, FloatRect& newLocation, DragState dragState,
    Qt::KeyboardModifiers, float dy, float dx)
{
    const QRectF before = sender.TargetRect(ImgView->Mapping());
    DragLinkedLayers(m_page, dragState, dx, dy);
    const BandReadout readout = ReadoutFor(dragState, newLocation, before);
    Label1->setText(readout.text);
    Label1->adjustSize();
    Label1->move(readout.position);
    Label1->show();
    Label1->raise();
}
