/*
 * Registers fallback families and font files with Qt's application-wide font database, then picks
 * a control face by asking that database what a name really resolves to. ControlFace therefore
 * sees the loaded faces only if LoadApplicationFonts ran before it. The record of loaded
 * directories is a function-local static without a lock, so calls must not overlap.
 */
#include "raster/fonts.h"

#include "raster/text_image.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

#include <cmath>

QStringList LoadApplicationFonts(const QString& fontDir)
{
    static QHash<QString, QStringList> loaded; // font directory -> files loaded from it
    static bool substituted = false;
    if (!substituted) {
        substituted = true;
        // When a Wine face is missing, fall back to a face of the same kind.
        QFont::insertSubstitutions(kTextFontFamily, {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(kFormFontFamily, {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(kHangulFontFamily,
            {QStringLiteral("Dotum"), QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
                QStringLiteral("DejaVu Sans")});
    }
    const auto known = loaded.constFind(fontDir);
    if (known != loaded.constEnd()) {
        return *known;
    }
    QStringList files;
    const QDir dir(fontDir);
    for (const char* name : {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) {
            files << path;
        }
    }
    // An empty or partial list is remembered too, so files that appear in the directory later are
    // not picked up.
    loaded.insert(fontDir, files);
    // Texts drawn before may have been drawn in the faces that stood in.
    ClearTextImageCache();
    return files;
}

QFont ControlFace(int points, double logicalDpi, double deviceRatio)
{
    QFont face(kFormFontFamily, points);
    if (deviceRatio == 1.0)
        return face;
    // The family Qt resolved to after substitution, which may differ from the one requested.
    const QString family = QFontInfo(face).family();
    if (QFontDatabase::isScalable(family))
        return face;
    QFont strike(family);
    // For example, 8 points at 96 dpi and ratio 1.5: 8 * 96 / 72 * 1.5 = 16 device pixels.
    const int needed = static_cast<int>(std::lround(points * logicalDpi / 72.0 * deviceRatio));
    strike.setPixelSize(needed);
    // A bitmap face resolves to a strike it has, so an equal size means the needed one exists.
    if (QFontInfo(strike).pixelSize() == needed)
        return face;
    for (const char* scalable : {"Tahoma", "DejaVu Sans"}) {
        const QString name = QString::fromLatin1(scalable);
        if (QFontDatabase::isScalable(name))
            return QFont(name, points);
    }
    return face;
}
