/*
 * Runs pdfinfo once and pdfimages twice over one PDF and turns their text and the extracted files
 * into a PdfProbe. The three runs follow each other, and a run that fails ends the probe with
 * error set and ok still false, while the fields filled before it keep their values. A caller
 * therefore checks ok before using the lists. The calls block, and the tools are looked up by
 * name.
 */
#pragma once

// What poppler's tools (pdfinfo, pdfimages) read in a PDF file: the page
// count, each page's size in points, and each embedded image's size,
// encoding and bytes.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

struct PdfImageInfo {
    int page = 0;
    QSize pixels;
    QString encoding; // "jpeg" for a DCT image
};

struct PdfProbe {
    bool ok = false;
    QString error;
    int pages = 0;
    std::vector<QSizeF> pageSizes; // points
    std::vector<PdfImageInfo> images;
    std::vector<QByteArray> jpegs; // pdfimages -j: the DCT images' bytes, in order
};

// Waits up to 60 seconds; a tool that cannot start, crashes, runs over or exits with a code other
// than 0 sets ok to false. Standard output comes first and error text after it, so a failure's
// message reaches the caller.
inline QString RunTool(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

inline PdfProbe ProbePdf(const QString& path)
{
    PdfProbe probe;
    bool ok = false;
    // The page range makes pdfinfo print one numbered size line per page, which the pattern below
    // needs.
    const QString info = RunTool(QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), path}, &ok);
    if (!ok) {
        probe.error = QStringLiteral("pdfinfo: ") + info;
        return probe;
    }
    probe.pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                      .match(info)
                      .captured(1)
                      .toInt();
    const QRegularExpression size(
        QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"), QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        probe.pageSizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }

    const QString list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, &ok);
    if (!ok) {
        probe.error = QStringLiteral("pdfimages: ") + list;
        return probe;
    }
    // page num type width height color comp bpc enc ...
    for (const QString& line : list.split(QLatin1Char('\n')).mid(2)) {
        // Collapsing the padding gives one field per column, so f[3] and f[4] are width and height
        // and f[8] is the encoding.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 9)
            continue;
        probe.images.push_back({f[0].toInt(), QSize(f[3].toInt(), f[4].toInt()), f[8]});
    }

    QTemporaryDir dir;
    RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), path, dir.filePath(QStringLiteral("img"))}, &ok);
    if (!ok) {
        probe.error = QStringLiteral("pdfimages -j failed");
        return probe;
    }
    // Other encodings get other extensions and stay out; the numbers are zero-padded, so name
    // order is image order.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("img-*.jpg")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        probe.jpegs.push_back(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    probe.ok = true;
    return probe;
}
