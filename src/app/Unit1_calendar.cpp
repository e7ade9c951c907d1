// Handlers of the calendar page and the month selector. Their bodies come
// with the calendar maker.

#include "app/Unit1.h"

void TForm1::UpdateMonthLabels() { }

void TForm1::SpeedButton9Click() { }

void TForm1::SpeedButton10Click() { }

void TForm1::SpeedButton11Click() { }

void TForm1::Panel22Click(QObject*) { }
