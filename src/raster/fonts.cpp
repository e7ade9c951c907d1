#include "raster/fonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>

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
    loaded.insert(fontDir, files);
    return files;
}
