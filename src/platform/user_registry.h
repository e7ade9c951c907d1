#pragma once

#include <QString>

// Our stand-in for the current user's registry hive: one settings file per
// user, with keys grouped the way the registry nests them.

// "<config dir>/fotavel/registry.ini", in the user's configuration folder.
QString DefaultUserRegistryFile();

// The desktop values the wallpaper command records, under "Control Panel/desktop".
inline const QString kDesktopKey = QStringLiteral("Control Panel/desktop");
inline const QString kWallpaperValue = QStringLiteral("Wallpaper");
inline const QString kTileWallpaperValue = QStringLiteral("TileWallpaper");

// Our own values, under "Software/Fotavel".
inline const QString kFotavelKey = QStringLiteral("Software/Fotavel");
// The base path of the wallpaper bitmap, overriding DefaultWallpaperFile().
inline const QString kWallpaperFileValue = QStringLiteral("WallpaperFile");

// Reads a string value; empty when the key or value is missing.
QString ReadRegistryString(const QString& registryFile, const QString& key, const QString& value);

// Writes string values under `key` (creating it), in the order given, and
// flushes them to disk. Returns the reason when the file cannot be written.
struct RegistryEntry {
    QString value;
    QString data;
};
QString WriteRegistryStrings(const QString& registryFile, const QString& key, const QList<RegistryEntry>& entries);
