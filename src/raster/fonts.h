#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The faces the program asks for by name and the free faces that stand in
// for them on Linux:
//   "tahoma" (text images, the splash, the read-out)  -> Wine's Tahoma
//   "MS Sans Serif" (the window's controls)            -> Wine's MS Sans Serif
//   "돋움" (drive, directory and file lists, Hangul)   -> Nanum Gothic
// Wine installs its faces outside fontconfig's folders, so they are loaded
// into the application's font database explicitly.
inline const QString kTextFontFamily = QStringLiteral("tahoma");
inline const QString kFormFontFamily = QStringLiteral("MS Sans Serif");
inline const QString kHangulFontFamily = QStringLiteral("돋움");

// Where Debian's fonts-wine puts its faces.
inline const QString kWineFontDir = QStringLiteral("/usr/share/wine/fonts");

// Loads the stand-in faces from `fontDir` (once per directory; needs a
// QGuiApplication) and installs the substitutions above. A missing file is
// skipped: the name then resolves to the fallback faces. Returns the files
// loaded from `fontDir`.
QStringList LoadApplicationFonts(const QString& fontDir = kWineFontDir);

// The face of the window's controls at `points` for a screen of `logicalDpi`
// and `deviceRatio` device pixels per view pixel. The stand-in for
// "MS Sans Serif" is a bitmap face with few strikes: where it has none for
// the device pixel size needed, Qt would draw a strike too small for the
// text's layout (letters spaced apart), so a scalable face (Tahoma, else
// DejaVu Sans) takes its place. At a ratio of 1 the face is always the
// design's.
QFont ControlFace(int points, double logicalDpi, double deviceRatio);
