// Handlers of the view and layer controls and of the selection band.

#include "app/Unit1.h"

#include "compose/band_geometry.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"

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

void TForm1::ImgViewMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    ImgView->setFocus();
}

void TForm1::ImgViewMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    Label1->hide();
}

// One notch away from the user (+120) zooms out by a percentage point;
// deltas under a notch change nothing.
void TForm1::ImgViewMouseWheel(int wheelDelta, Qt::KeyboardModifiers, QPoint)
{
    PSEdit1->SetValue(PSEdit1->Value() - wheelDelta / kWheelNotch);
}

void TForm1::CheckBox1Click() { }

void TForm1::CheckBox2Click() { }

void TForm1::CheckBox3Click() { }

void TForm1::CheckBox5Click() { }

void TForm1::CheckBox6Click() { }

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
    PSEdit1->SetValue(100);
}

void TForm1::PSEdit2Change() { }

// The view's size is that of the whole control, scroll bars included.
void TForm1::SpeedButton5Click(QObject* sender)
{
    if (ImgView->CanvasEmpty())
        return;
    const QImage& canvas = ImgView->Canvas();
    switch (ControlTag(sender)) {
    case kZoomFull:
        PSEdit1->SetValue(100);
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

void TForm1::BandResizing(const QRectF&, QRectF&, int, Qt::KeyboardModifiers, float, float) { }
