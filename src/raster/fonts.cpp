#include "raster/fonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QSet>

QStringList LoadApplicationFonts(const QString& fontDir)
{
    static QSet<QString> loadedDirs;
    static QStringList loadedFiles;
    if (!loadedDirs.contains(fontDir)) {
        loadedDirs.insert(fontDir);
        const QDir dir(fontDir);
        for (const char* name : {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) {
                loadedFiles << path;
            }
        }
        // When a Wine face is missing, fall back to a face of the same kind.
        QFont::insertSubstitutions(kTextFontFamily, {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(kFormFontFamily, {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(kHangulFontFamily,
            {QStringLiteral("Dotum"), QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
                QStringLiteral("DejaVu Sans")});
    }
    return loadedFiles;
}
