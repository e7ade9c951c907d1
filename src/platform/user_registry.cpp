/*
 * Keeps string values in an INI file through QSettings, joining key and value name with a slash
 * into one settings path. Reading and writing each open the file anew and share no state but the
 * file itself.
 */
#include "platform/user_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString DefaultUserRegistryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/fotavel/registry.ini");
}

QString ReadRegistryString(const QString& registryFile, const QString& key, const QString& value)
{
    const QSettings settings(registryFile, QSettings::IniFormat);
    // A missing value converts to an empty string, so callers cannot tell it from one stored
    // empty.
    return settings.value(key + QLatin1Char('/') + value).toString();
}

QString WriteRegistryStrings(const QString& registryFile, const QString& key, const QList<RegistryEntry>& entries)
{
    // QSettings creates a missing file but not a missing folder, and reports
    // failures only as a status: make the folder and check both.
    const QFileInfo info(registryFile);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("Cannot create the folder %1").arg(info.absolutePath());
    QSettings settings(registryFile, QSettings::IniFormat);
    // Checked before any setValue, so a file that does not parse is reported and left as it is.
    if (settings.status() == QSettings::FormatError)
        return QStringLiteral("%1 is not a settings file").arg(registryFile);
    for (const RegistryEntry& entry : entries)
        settings.setValue(key + QLatin1Char('/') + entry.value, entry.data);
    // Forces the write now, so that the status below covers it.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return QStringLiteral("Cannot write the settings file %1").arg(registryFile);
    return {};
}
