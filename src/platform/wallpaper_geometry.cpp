/*
 * Turns a placement code, a page size and a screen size into the size of the bitmap to make and
 * the page's rectangle in it.
 */
#include "platform/wallpaper_geometry.h"

#include "raster/rounding.h"

namespace {

// `length` scaled by numerator / denominator, in the order the fit computes it.
int Scale(int numerator, int denominator, int length)
{
    return RoundHalfEven(static_cast<double>(numerator) / denominator * length);
}

} // namespace

WallpaperPlacement PlacementFromCode(const QString& code)
{
    if (code == kRightCode)
        return WallpaperPlacement::FillRight;
    if (code == kAutoCode)
        return WallpaperPlacement::Fit;
    if (code == kTiledCode)
        return WallpaperPlacement::Tile;
    if (code == kStretchedCode)
        return WallpaperPlacement::Stretch;
    return WallpaperPlacement::Center;
}

WallpaperGeometry ComputeWallpaperGeometry(const QString& code, QSize page, QSize screen)
{
    if (page.isEmpty() || screen.isEmpty())
        return {};
    int w = page.width();
    int h = page.height();
    const int sw = screen.width();
    const int sh = screen.height();

    if (code == kRightCode) {
        // A 2000 x 1000 page on a 1920 x 1080 screen scales to 2160 wide, so left is -240. QRect
        // takes inclusive corners, hence the - 1.
        const int left = sw - Scale(sh, h, w);
        return {screen, QRect(QPoint(left, 0), QPoint(sw - 1, sh - 1))};
    }
    if (code == kAutoCode) {
        if (sh < h) {
            w = Scale(sh, h, w);
            h = sh;
        }
        // A 4000 x 2000 page on 1920 x 1080 is 2160 x 1080 by now and becomes 1920 x 960. The
        // height comes first because it needs the old width.
        if (sw < w) {
            h = Scale(sw, w, h);
            w = sw;
        }
    }
    return {QSize(w, h), QRect(0, 0, w, h)};
}
