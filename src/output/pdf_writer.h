#pragma once

// PDF output: pages as JPEG pictures, each one PDF page with the picture's
// own JPEG bytes embedded as they are (a DCT image), so the PDF adds no
// second lossy compression. Written through cairo's PDF surface.

#include "output/jpeg_save.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

class Composition;

// The paper of a PDF page.
enum class PdfPaper {
    Page, // the picture's own size at the resolution given
    A4, // 210 x 297 mm, fitted
    Letter, // 8.5 x 11 in, fitted
};

// "page", "a4", "letter" (any case); nothing for another name.
std::optional<PdfPaper> PdfPaperNamed(std::string_view name);

// The resolution a page is written at when its own size is the paper's.
inline constexpr double kPdfDotsPerInch = 300;
// The margin kept on every side of A4 and Letter paper, in points (1/2 in).
inline constexpr double kPdfPaperMargin = 36;

struct PdfPlacement {
    QSizeF paper; // points
    QRectF image; // points, from the paper's top-left
};

// Where a picture of `pixels` goes. Page: the paper is the picture at `dpi`
// (3200 x 2200 at 300 dpi: 768 x 528 pt) and the picture fills it. A4 and
// Letter: upright for a picture taller than wide, else turned; the picture
// is scaled, keeping its aspect ratio, to the largest size that fits inside
// the margins, and centred.
PdfPlacement PlacePdfPage(QSize pixels, PdfPaper paper, double dpi = kPdfDotsPerInch);

// One page of a PDF: a baseline JPEG and its size in pixels.
struct PdfPageImage {
    QByteArray jpeg;
    QSize pixels;
};

// A page as the JPEG "Save as..." writes it (EncodePageJpeg at `quality`).
// Throws JpegError.
PdfPageImage PdfPageOf(const Composition& composition, int quality);

// Writes `pages` in order, one PDF page each, to `path`, through a temporary
// file renamed over `path` once complete (a failure leaves an existing file
// as it was). No pages, or a page without a picture, is an error.
SaveResult WritePdf(
    const std::vector<PdfPageImage>& pages, PdfPaper paper, const QString& path, double dpi = kPdfDotsPerInch);
