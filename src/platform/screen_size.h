#pragma once

#include <QSize>

class QScreen;

// The size of `screen` in device pixels: Qt reports screens in
// device-independent pixels, which a wallpaper bitmap must not be measured in
// on a scaled (high-DPI) display. The primary screen when `screen` is null;
// empty when there is no screen at all.
QSize ScreenSizeInDevicePixels(const QScreen* screen);
