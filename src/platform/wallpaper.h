#pragma once

#include "platform/desktop_wallpaper.h"

#include <QImage>
#include <QString>

// "<data dir>/fotavel/wallpaper.bmp", in the user's data folder.
QString DefaultWallpaperFile();

// The base path of the wallpaper bitmap: the WallpaperFile value of our
// settings when it is set, else DefaultWallpaperFile().
QString WallpaperBaseFile(const QString& registryFile);

// Desktops skip a picture whose file name they already show, so the bitmap
// alternates between the base path and "<stem>-alt.<suffix>" beside it: the
// one that is not `current` (the path last recorded as Wallpaper).
QString NextWallpaperFile(const QString& baseFile, const QString& current);

struct WallpaperOutcome {
    enum class Result {
        Applied, // file, settings and desktop all done
        FileFailed, // nothing else was attempted
        SettingsFailed, // the file is written; the desktop was not asked
        DesktopFailed, // file and settings written; the desktop could not be reached
    };
    Result result = Result::FileFailed;
    QString file; // the bitmap written (or meant to be)
    QString message; // for the user: where it was applied, or what failed and why
};

// Everything "Set Wallpaper" does after flattening: writes `bitmap` as a
// 32-bit BMP file (never leaving a half-written one), records Wallpaper and
// TileWallpaper = `code` under "Control Panel/desktop" in `registryFile`, then
// applies the file to `desktop` in the placement of `code`. A failed step ends
// the command. Once applied, the previous alternate file is removed.
WallpaperOutcome InstallWallpaper(
    const QImage& bitmap, const QString& code, const QString& registryFile, Desktop desktop, DesktopChannel& channel);
