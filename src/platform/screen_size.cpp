/*
 * Multiplies a screen's logical size by its device pixel ratio and rounds each side to nearest:
 * 1280 x 720 at 1.5 gives 1920 x 1080.
 */
#include "platform/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

QSize ScreenSizeInDevicePixels(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const qreal ratio = screen->devicePixelRatio();
    const QSize logical = screen->geometry().size();
    return {static_cast<int>(std::lround(logical.width() * ratio)),
        static_cast<int>(std::lround(logical.height() * ratio))};
}
