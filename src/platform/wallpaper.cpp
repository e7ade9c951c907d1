/*
 * Saves a flattened page as a bitmap, records its path and asks the desktop to show it.
 * InstallWallpaper runs the chain: the base path and the recorded wallpaper decide which of two
 * file names to use, then the file is written, recorded and applied, and the first failure returns
 * with its own result. The superseded file is deleted only after the desktop has accepted the new
 * one.
 */
#include "platform/wallpaper.h"

#include "platform/user_registry.h"
#include "raster/bmp_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString AlternateFile(const QString& baseFile)
{
    const QFileInfo info(baseFile);
    // suffix() comes without its dot, so the dot is put back only when there is a suffix:
    // "a.b.bmp" becomes "a.b-alt.bmp", and "wall" becomes "wall-alt".
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-alt") + suffix);
}

QString WriteBmpFile(const QImage& bitmap, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create the folder %1").arg(folder);
    // QSaveFile collects the data in a temporary file and replaces `path` only at commit, so a
    // failed write leaves an earlier bitmap whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot create %1: %2").arg(path, file.errorString());
    if (!WriteBmp32(bitmap, file)) {
        // Taken before cancelWriting, which puts the file in an error state of its own. A refusal
        // without a file error is reported as an empty picture.
        const QString reason
            = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("empty picture");
        file.cancelWriting();
        return QStringLiteral("Cannot write %1: %2").arg(path, reason);
    }
    if (!file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return {};
}

} // namespace

QString DefaultWallpaperFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/fotavel/wallpaper.bmp");
}

QString WallpaperBaseFile(const QString& registryFile)
{
    const QString custom = ReadRegistryString(registryFile, kFotavelKey, kWallpaperFileValue);
    // A relative custom path is made absolute here because ApplyDesktopWallpaper needs an absolute
    // one.
    return custom.isEmpty() ? DefaultWallpaperFile() : QFileInfo(custom).absoluteFilePath();
}

QString NextWallpaperFile(const QString& baseFile, const QString& current)
{
    // Comparing QFileInfo objects lets two spellings of one existing path match, where comparing
    // strings would not.
    return QFileInfo(current) == QFileInfo(baseFile) ? AlternateFile(baseFile) : baseFile;
}

WallpaperOutcome InstallWallpaper(
    const QImage& bitmap, const QString& code, const QString& registryFile, Desktop desktop, DesktopChannel& channel)
{
    const QString base = WallpaperBaseFile(registryFile);
    // Must be read before WriteRegistryStrings replaces it with the new path.
    const QString previous = ReadRegistryString(registryFile, kDesktopKey, kWallpaperValue);
    WallpaperOutcome outcome;
    outcome.file = NextWallpaperFile(base, previous);

    if (QString error = WriteBmpFile(bitmap, outcome.file); !error.isEmpty()) {
        outcome.result = WallpaperOutcome::Result::FileFailed;
        outcome.message = error;
        return outcome;
    }
    const QString settingsError = WriteRegistryStrings(
        registryFile, kDesktopKey, {{kWallpaperValue, outcome.file}, {kTileWallpaperValue, code}});
    if (!settingsError.isEmpty()) {
        outcome.result = WallpaperOutcome::Result::SettingsFailed;
        outcome.message = QStringLiteral("The wallpaper was saved as %1, but the settings were not: %2")
                              .arg(outcome.file, settingsError);
        return outcome;
    }
    const DesktopApplyResult applied = ApplyDesktopWallpaper(desktop, outcome.file, PlacementFromCode(code), channel);
    if (!applied.applied) {
        outcome.result = WallpaperOutcome::Result::DesktopFailed;
        outcome.message = QStringLiteral("The wallpaper was saved as %1 and recorded in the settings.\n%2")
                              .arg(outcome.file, applied.error);
        return outcome;
    }
    // The desktop now shows the new file; the other of the pair is stale.
    for (const QString& stale : {base, AlternateFile(base)})
        if (QFileInfo(stale) != QFileInfo(outcome.file))
            QFile::remove(stale);
    outcome.result = WallpaperOutcome::Result::Applied;
    outcome.message = QStringLiteral("The wallpaper was applied through %1.").arg(applied.route);
    return outcome;
}
