/*
 * Rings the desktop's bell through Qt's widget application class.
 */
#include "platform/beep.h"

#include <QApplication>

void PlatformBeep()
{
    QApplication::beep();
}
