#pragma once

#include "exif/ExifReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <string>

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

// A copy of the JPEG photo `jpeg` whose Exif says it is stored with the
// given orientation: its Exif segments replaced by one that holds the
// photo's date, maker and model texts as read and the Orientation. Copies
// with orientation 1 and 6 differ only in that number, so pages built from
// them compare the turn alone. The sample photos are well-formed; this walk
// trusts their segment lengths.
inline QByteArray WithOrientation(const QByteArray& jpeg, int orientation)
{
    PhotoInfo info;
    ReadPhotoInfo(std::span(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), std::size_t(jpeg.size())),
        PhotoFileKind::Jpeg, info);
    // Little-endian TIFF block: header, IFD0 of Make, Model, Orientation and
    // DateTime (tag order), the next-directory offset, then the texts.
    const auto le16 = [](QByteArray& out, int v) { out += char(v & 0xFF), out += char(v >> 8 & 0xFF); };
    const auto le32 = [&](QByteArray& out, std::uint32_t v) { le16(out, int(v & 0xFFFF)), le16(out, int(v >> 16)); };
    const std::string texts[3] = {info.MakerText, info.ModelText, info.DateTimeText};
    const int tags[3] = {0x010F, 0x0110, 0x0132};
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    le16(tiff, 4);
    QByteArray data;
    std::uint32_t dataAt = 8 + 2 + 4 * 12 + 4;
    for (int i = 0; i < 3; ++i) {
        if (i == 2) { // Orientation, SHORT, in its value field
            le16(tiff, 0x0112), le16(tiff, 3), le32(tiff, 1), le16(tiff, orientation), le16(tiff, 0);
        }
        const QByteArray text = QByteArray::fromStdString(texts[i]) + '\0';
        le16(tiff, tags[i]), le16(tiff, 2), le32(tiff, std::uint32_t(text.size())), le32(tiff, dataAt + data.size());
        data += text;
    }
    le32(tiff, 0);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff + data;
    QByteArray out = jpeg.left(2);
    out += "\xFF\xE1";
    out += char((body.size() + 2) >> 8), out += char((body.size() + 2) & 0xFF);
    out += body;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF && quint8(jpeg[at + 1]) != 0xDA) {
        const qsizetype length = quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]);
        if (!(quint8(jpeg[at + 1]) == 0xE1 && jpeg.mid(at + 4, 6) == QByteArray("Exif\0\0", 6)))
            out += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return out + jpeg.mid(at);
}

// Copies of `photos` into `dir` with the given orientation (see
// WithOrientation), named o<orientation>-<name>; empty when one fails.
inline QStringList OrientedCopies(const QStringList& photos, int orientation, const QString& dir)
{
    QStringList out;
    for (const QString& photo : photos) {
        QFile in(photo);
        const QString path
            = QDir(dir).filePath(QStringLiteral("o%1-%2").arg(orientation).arg(QFileInfo(photo).fileName()));
        QFile copy(path);
        if (!in.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
            return {};
        const QByteArray bytes = WithOrientation(in.readAll(), orientation);
        if (copy.write(bytes) != bytes.size())
            return {};
        out << path;
    }
    return out;
}
