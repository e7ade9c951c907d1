/*
 * Bridges Qt path strings to the POSIX file reader, and reads Qt resources through QFile because
 * the system cannot open them by path.
 */
#include "raster/picture_file.h"

#include <QFile>

#include <cstring>

std::filesystem::path NativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool IsSameFile(const QString& a, const QString& b)
{
    const std::optional<FileIdentity> first = IdentityOf(NativePath(a));
    // Without the check on first, two missing files would compare equal, as both identities are
    // empty.
    return first && first == IdentityOf(NativePath(b));
}

FileBytes ReadPictureFile(const QString& path)
{
    if (!path.startsWith(QLatin1Char(':')))
        return ReadFileBytes(NativePath(path));
    // The resources are compiled into the program: trusted, small, in memory.
    FileBytes bytes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        bytes.error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()).toStdString();
        return bytes;
    }
    const QByteArray all = file.readAll();
    bytes.size = static_cast<std::size_t>(all.size());
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size);
    // Copied because the QByteArray frees its buffer on return, while FileBytes must own its data.
    std::memcpy(bytes.data.get(), all.constData(), bytes.size);
    return bytes;
}
