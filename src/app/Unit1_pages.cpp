// Handlers of the border strip and of the single-photo page. Their bodies
// come with the page builders.

#include "app/Unit1.h"

void TForm1::CheckBox4Click() { }

void TForm1::Panel9Click() { }

void TForm1::RadioButton1Click() { }

void TForm1::RadioButton2Click() { }

void TForm1::Image327Click() { }

void TForm1::FileListBox1Click() { }
