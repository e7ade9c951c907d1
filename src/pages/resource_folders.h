#pragma once

// Where the window finds the user's frame files (*.frm), title files (*.ttl)
// and clip pictures (rgb.jpg, alpha.jpg) besides its built-in pictures.

#include <QString>
#include <QStringList>

enum class ResourceKind { Frames, Titles };

// The folders listed for frame or title files, in order: the start-up
// directory, then "fotavel/frames" (or "fotavel/titles") under
// $XDG_DATA_HOME and under each folder of $XDG_DATA_DIRS, as the XDG base
// directory rules give them. A folder that comes twice (the
// start-up directory is one of the others) is listed once, first.
QStringList ResourceFolders(ResourceKind kind, const QString& startupDir);

// The folder of the clip pictures: the start-up directory, unless it is the
// home folder (where stray files of that name are likely another program's);
// then "fotavel" under $XDG_DATA_HOME.
QString ClipPictureFolder(const QString& startupDir);
