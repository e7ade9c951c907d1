// Handlers of the output commands: save, wallpaper, clipboard. Their bodies
// come with the output subsystem.

#include "app/Unit1.h"

void TForm1::GaugeBar1Change() { }

void TForm1::SpeedButton3Click() { }

void TForm1::PopupMenu1Popup() { }

void TForm1::Right1Click() { }

void TForm1::Auto1Click() { }

void TForm1::iled1Click() { }

void TForm1::Strectched1Click() { }

void TForm1::ile1Click() { }

void TForm1::Setwallpaper1Click() { }
