// Handlers of the multi-photo sheet buttons. Their bodies come with the
// sheet builder.

#include "app/Unit1.h"

void TForm1::SpeedButton8Click() { }

void TForm1::SpeedButton1Click(QObject*) { }
