#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// The sample photos used by benchmarks: $FOTAVEL_PHOTOS or the shared folder
// beside the checkout. Empty when neither exists; benchmarks then skip.
inline QString BenchPhotoDir()
{
    const QByteArray env = qgetenv("FOTAVEL_PHOTOS");
    const QString dir = env.isEmpty() ? QStringLiteral(FOTAVEL_DEFAULT_PHOTOS) : QString::fromLocal8Bit(env);
    return QDir(dir).exists() ? dir : QString();
}

inline QStringList BenchPhotos(const QString& pattern = QStringLiteral("p0*.jpg"))
{
    const QString dir = BenchPhotoDir();
    if (dir.isEmpty())
        return {};
    QStringList out;
    for (const QString& name : QDir(dir).entryList({pattern}, QDir::Files, QDir::Name))
        out << QDir(dir).filePath(name);
    return out;
}
