/*
 * Turns the start-up directory and the platform's data locations into cleaned absolute paths,
 * without creating the folders or dropping those that do not exist.
 */
#include "pages/resource_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString kProgramFolder = QStringLiteral("fotavel");

QString Clean(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// The same folder also when one of the names goes through a symbolic link.
bool SameFolder(const QString& a, const QString& b)
{
    const QString canonicalA = QDir(a).canonicalPath();
    const QString canonicalB = QDir(b).canonicalPath();
    // canonicalPath is empty for a folder that does not exist, so without this test two different
    // missing folders would compare equal.
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return Clean(a) == Clean(b);
}

} // namespace

QStringList ResourceFolders(ResourceKind kind, const QString& startupDir)
{
    const QString sub = kind == ResourceKind::Frames ? QStringLiteral("frames") : QStringLiteral("titles");
    QStringList folders {Clean(startupDir)};
    // $XDG_DATA_HOME first, then $XDG_DATA_DIRS with their defaults.
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        // For frames, a data location /usr/share gives /usr/share/fotavel/frames; cleaning first
        // lets the text comparison below catch repeats.
        const QString folder = Clean(data + QLatin1Char('/') + kProgramFolder + QLatin1Char('/') + sub);
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QString ClipPictureFolder(const QString& startupDir)
{
    // A start-up directory that is only a link to the home folder counts as home too.
    if (!SameFolder(startupDir, QDir::homePath()))
        return Clean(startupDir);
    return Clean(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + kProgramFolder);
}
