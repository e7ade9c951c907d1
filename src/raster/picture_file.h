#pragma once

// The bytes of a picture file named by a QString: a file on disk read
// through InputFile (regular files only, bounded, no mapping), or one of the
// program's own resources (":/...").

#include "raster/input_file.h"

#include <QByteArrayView>
#include <QString>

// The file name as the system spells it, for the standard C++ and POSIX
// readers.
std::filesystem::path NativePath(const QString& path);

FileBytes ReadPictureFile(const QString& path);

// True when `a` and `b` name one existing file, whatever their spelling.
bool IsSameFile(const QString& a, const QString& b);

inline QByteArrayView ViewOf(const FileBytes& bytes)
{
    return QByteArrayView(bytes.data.get(), static_cast<qsizetype>(bytes.size));
}
