// Handlers of the layer stack and the layers panel. Their bodies come with
// the layer stack; until then they leave the page untouched.

#include "app/Unit1.h"

#include <QCheckBox>

void TForm1::SelectLayer(TBitmapLayer* layer)
{
    // Only the part that needs no layer stack: the per-layer check boxes are
    // enabled exactly while a layer is selected.
    const bool selected = layer != nullptr;
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox5, CheckBox6}) {
        box->setEnabled(selected);
    }
}

void TForm1::SpeedButton6Click() { }

void TForm1::LayerMouseDown(TBitmapLayer*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { }

void TForm1::RowMouseDown(TMovePanel*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { }

void TForm1::RowMouseMove(TMovePanel*, Qt::MouseButtons, Qt::KeyboardModifiers, int, int) { }

void TForm1::RowMouseUp(TMovePanel*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { }

void TForm1::eyeImageMouseDown(ImageControl*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { }
