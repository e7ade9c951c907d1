/*
 * Turns pages already encoded as JPEG into one PDF, with the JPEG bytes passed to cairo as they
 * are instead of being decoded and compressed again. PdfPageOf gives the bytes and pixel size of a
 * page, and WritePdf takes a list of such pages, asks PlacePdfPage for the sheet and picture
 * rectangle of each and draws them in order. Cairo's output goes through WriteToFile into a
 * QSaveFile, so the target is replaced only by the final commit, once cairo has finished without
 * an error.
 */
#include "output/pdf_writer.h"

#include "jpeg/jpeg_encoder.h"
#include "output/jpeg_save.h"
#include "raster/composition.h"

#include <QBuffer>
#include <QSaveFile>

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <memory>

namespace {

constexpr double kPointsPerInch = 72;
// Portrait sizes in points: A4 is 210 x 297 mm, Letter 8.5 x 11 in.
constexpr QSizeF kA4 {210 / 25.4 * kPointsPerInch, 297 / 25.4 * kPointsPerInch};
constexpr QSizeF kLetter {8.5 * kPointsPerInch, 11 * kPointsPerInch};

// The write callback of cairo's PDF stream: the bytes go to a QSaveFile.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    // A false return stops the document: cairo keeps the write error on the surface, where
    // WritePdf finds it at the end.
    auto* file = static_cast<QSaveFile*>(closure);
    return WriteWhole(*file, reinterpret_cast<const char*>(data), length) ? CAIRO_STATUS_SUCCESS
                                                                          : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// An image surface that stands for the JPEG: cairo's PDF surface embeds the
// attached JPEG data in its place and never reads the surface's own pixels,
// which stay untouched (zero pages the system does not commit).
SurfacePtr JpegSurface(const PdfPageImage& page)
{
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.pixels.width(), page.pixels.height()));
    // Cairo returns an error surface rather than null, for instance for sides beyond its limit, so
    // the status is tested and not the pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // This heap copy keeps the bytes alive for as long as cairo holds them; cairo calls the lambda
    // when it lets go.
    auto* bytes = new QByteArray(page.jpeg);
    const cairo_status_t status = cairo_surface_set_mime_data(
        surface.get(), CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(bytes->constData()),
        static_cast<unsigned long>(bytes->size()), [](void* data) { delete static_cast<QByteArray*>(data); }, bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        // Cairo did not take the data, so its lambda will not run.
        delete bytes;
        return nullptr;
    }
    return surface;
}

QString CairoError(cairo_status_t status)
{
    return QString::fromUtf8(cairo_status_to_string(status));
}

} // namespace

std::optional<PdfPaper> PdfPaperNamed(std::string_view name)
{
    // Case does not matter, but spaces do: "A4" is found, " a4" is not.
    const QString n = QString::fromUtf8(name.data(), qsizetype(name.size())).toLower();
    if (n == QLatin1String("page"))
        return PdfPaper::Page;
    if (n == QLatin1String("a4"))
        return PdfPaper::A4;
    if (n == QLatin1String("letter"))
        return PdfPaper::Letter;
    return std::nullopt;
}

PdfPlacement PlacePdfPage(QSize pixels, PdfPaper paper, double dpi)
{
    // At 300 dpi, 2550 x 3300 pixels come to 612 x 792 points.
    const QSizeF natural(pixels.width() * kPointsPerInch / dpi, pixels.height() * kPointsPerInch / dpi);
    if (paper == PdfPaper::Page)
        return {natural, QRectF(QPointF(0, 0), natural)};
    QSizeF size = paper == PdfPaper::A4 ? kA4 : kLetter;
    // The sheet follows the picture's orientation; a square picture stays on portrait paper.
    if (pixels.width() > pixels.height())
        size.transpose();
    const QSizeF room(size.width() - 2 * kPdfPaperMargin, size.height() - 2 * kPdfPaperMargin);
    // Small pictures are enlarged to the margins as well as large ones reduced, so on A4 and
    // Letter `dpi` does not affect the printed size.
    const QSizeF fitted = natural.scaled(room, Qt::KeepAspectRatio);
    const QPointF at((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2);
    return {size, QRectF(at, fitted)};
}

PdfPageImage PdfPageOf(const Composition& composition, int quality)
{
    PdfPageImage page;
    QBuffer buffer(&page.jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A JpegError passes through to the caller.
    EncodePageJpeg(composition, quality, buffer);
    page.pixels = composition.CanvasSize();
    return page;
}

SaveResult WritePdf(const std::vector<PdfPageImage>& pages, PdfPaper paper, const QString& path, double dpi)
{
    // Checked before the file is opened, so bad input creates nothing on the disk.
    if (pages.empty())
        return {QStringLiteral("Cannot write %1: there is no page").arg(path)};
    for (const PdfPageImage& page : pages)
        if (page.jpeg.isEmpty() || page.pixels.isEmpty())
            return {QStringLiteral("Cannot write %1: a page has no picture").arg(path)};

    // Declared before the surface, and so destroyed after it: a surface dropped on an early return
    // may still write its last bytes here.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {QStringLiteral("Cannot create %1: %2").arg(path, file.errorString())};
    const PdfPlacement first = PlacePdfPage(pages.front().pixels, paper, dpi);
    SurfacePtr pdf(cairo_pdf_surface_create_for_stream(&WriteToFile, &file, first.paper.width(), first.paper.height()));
    cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATOR, "Fotavel " FOTAVEL_VERSION);
    ContextPtr cr(cairo_create(pdf.get()));
    for (const PdfPageImage& page : pages) {
        const PdfPlacement place = PlacePdfPage(page.pixels, paper, dpi);
        // The size holds for the current page and must be set before anything is drawn on it.
        cairo_pdf_surface_set_size(pdf.get(), place.paper.width(), place.paper.height());
        SurfacePtr image = JpegSurface(page);
        if (!image) {
            file.cancelWriting();
            return {QStringLiteral("Cannot write %1: a page of %2 x %3 pixels is too large")
                        .arg(path)
                        .arg(page.pixels.width())
                        .arg(page.pixels.height())};
        }
        cairo_save(cr.get());
        // Moving before scaling keeps the offset in points; the scale then maps one pixel to its
        // share of the rectangle, 612 / 2550 = 0.24 points in the example above.
        cairo_translate(cr.get(), place.image.x(), place.image.y());
        cairo_scale(cr.get(), place.image.width() / page.pixels.width(), place.image.height() / page.pixels.height());
        cairo_set_source_surface(cr.get(), image.get(), 0, 0);
        cairo_paint(cr.get());
        // Without this the next page's offset and scale would add to this one's.
        cairo_restore(cr.get());
        cairo_show_page(cr.get());
    }
    cr.reset();
    // Finishing writes the rest of the document through WriteToFile, so the status is read only
    // afterwards.
    cairo_surface_finish(pdf.get());
    const cairo_status_t status = cairo_surface_status(pdf.get());
    pdf.reset();
    if (status != CAIRO_STATUS_SUCCESS) {
        // Cairo knows only that a write failed; the file has the system's reason.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : CairoError(status);
        file.cancelWriting();
        return {QStringLiteral("Cannot write %1: %2").arg(path, reason)};
    }
    return CommitSaveFile(file);
}
