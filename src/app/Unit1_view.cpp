// Handlers of the view and layer controls and of the selection band. Their
// bodies come with the slider edit and the band.

#include "app/Unit1.h"

void TForm1::ImgViewMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { }

void TForm1::ImgViewMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { }

void TForm1::ImgViewMouseWheel(int, Qt::KeyboardModifiers, QPoint) { }

void TForm1::CheckBox1Click() { }

void TForm1::CheckBox2Click() { }

void TForm1::CheckBox3Click() { }

void TForm1::CheckBox5Click() { }

void TForm1::CheckBox6Click() { }

void TForm1::PSEdit1Change() { }

void TForm1::PSEdit1Click() { }

void TForm1::PSEdit1DblClick() { }

void TForm1::PSEdit2Change() { }

void TForm1::SpeedButton5Click(QObject*) { }

void TForm1::BandResizing(const QRectF&, QRectF&, int, Qt::KeyboardModifiers, float, float) { }
