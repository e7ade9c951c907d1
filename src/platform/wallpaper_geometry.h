#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// The placement codes of the "Set Wallpaper" submenu. A code picks the
// geometry of the wallpaper bitmap and is recorded unchanged as the desktop
// setting TileWallpaper.
inline const QString kRightCode = QStringLiteral("000");
inline const QString kAutoCode = QStringLiteral("00");
inline const QString kTiledCode = QStringLiteral("1");
inline const QString kStretchedCode = QStringLiteral("2");
inline const QString kCenteredCode = QStringLiteral("0");

// How a desktop should show the bitmap written for a code.
enum class WallpaperPlacement {
    FillRight, // "000": a screen-sized picture, the page against the right edge
    Fit, // "00": the page shrunk into the screen, shown as it is
    Tile, // "1"
    Stretch, // "2"
    Center, // "0" and any other code
};

WallpaperPlacement PlacementFromCode(const QString& code);

// The bitmap to flatten the page into, and where the page goes in it.
struct WallpaperGeometry {
    QSize bitmapSize;
    QRect destRect;

    bool operator==(const WallpaperGeometry&) const = default;
};

// The geometry for a page of `page` canvas pixels on a screen of `screen`
// device pixels. "000": the page scaled to the screen's height with its right
// edge on the screen's right edge, in a screen-sized bitmap (a page wider than
// the screen at that scale starts left of 0 and loses its left part); "00": the
// page shrunk to the screen's height, then to its width, never enlarged; any
// other code: the page at canvas size. Scaled sizes round to nearest, ties to
// even. An empty page or screen gives an empty geometry.
WallpaperGeometry ComputeWallpaperGeometry(const QString& code, QSize page, QSize screen);
