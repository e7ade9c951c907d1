/*
 * Checks the PDF writer from three sides: the placement of a picture on the paper, the file as
 * pdfinfo and pdfimages read it, and the errors when writing fails. PlacePdfPage is compared with
 * numbers worked out by hand, and the test of several pages then takes its expected sizes from it.
 * Test pages are JPEG bytes with their pixel size, made by BandedJpeg or by PdfPageOf from a
 * composition; WritePdf puts them in a temporary folder and ProbePdf reads the file back. The
 * tests that probe a file need poppler's tools installed.
 */
#include "output/pdf_writer.h"

#include "jpeg/jpeg_encoder.h"
#include "output/flatten.h"
#include "pdf_probe.h"
#include "raster/composition.h"
#include "test_helpers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A JPEG of a picture with a few coloured bands, so a swapped or re-encoded
// page would show.
PdfPageImage BandedJpeg(QSize size, int seed)
{
    // seed moves the red channel by 40 a page and blue changes in squares of 8 pixels, so pages of
    // different seeds have different bytes.
    QImage image(size, kBitmapFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed * 40) & 255, (y * 5) & 255, ((x / 8 + y / 8) % 2) * 200));
    // The pixel size travels with the bytes, since the placement is worked out from it.
    return {EncodeJpeg(image, 90), size};
}

// The expected values are rounded to two decimals, so they can be off by up to 0.005.
bool Near(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

} // namespace

// Lets PdfPaper be a column of test data, which is stored by meta-type; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(PdfPaper)

class TestPdfWriter : public QObject {
    Q_OBJECT
private slots:
    // Sizes in points computed by hand: 72 / 300 pt per pixel on the page's
    // own paper; A4 = 595.28 x 841.89 pt and Letter 612 x 792 pt, less a
    // 36 pt margin, the picture's aspect kept.
    void placement_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<PdfPaper>("paper");
        QTest::addColumn<QSizeF>("paperSize");
        QTest::addColumn<QRectF>("image");
        // 3200 * 72 / 300 = 768 and 2200 * 72 / 300 = 528; the picture covers the whole paper,
        // with no margin.
        QTest::newRow("page 3200 x 2200")
            << QSize(3200, 2200) << PdfPaper::Page << QSizeF(768, 528) << QRectF(0, 0, 768, 528);
        QTest::newRow("page 3000 x 4450")
            << QSize(3000, 4450) << PdfPaper::Page << QSizeF(720, 1068) << QRectF(0, 0, 720, 1068);
        // Landscape A4: room 769.89 x 523.28, height-bound: 761.13 wide.
        QTest::newRow("a4 landscape") << QSize(3200, 2200) << PdfPaper::A4 << QSizeF(841.89, 595.28)
                                      << QRectF(40.38, 36, 761.13, 523.28);
        // Upright Letter: room 540 x 720, width-bound: 540 x 801 is too tall,
        // so height-bound: 720 * 3000 / 4450 = 485.39 wide.
        QTest::newRow("letter portrait") << QSize(3000, 4450) << PdfPaper::Letter << QSizeF(612, 792)
                                         << QRectF(63.30, 36, 485.39, 720);
        // Landscape Letter: room 720 x 540, width-bound: 720 x 495.
        QTest::newRow("letter landscape")
            << QSize(3200, 2200) << PdfPaper::Letter << QSizeF(792, 612) << QRectF(36, 58.5, 720, 495);
        // A square is upright: (841.89 - 523.28) / 2 = 159.31 above.
        QTest::newRow("square counts as upright")
            << QSize(1000, 1000) << PdfPaper::A4 << QSizeF(595.28, 841.89) << QRectF(36, 159.31, 523.28, 523.28);
    }
    void placement()
    {
        QFETCH(QSize, pixels);
        QFETCH(PdfPaper, paper);
        QFETCH(QSizeF, paperSize);
        QFETCH(QRectF, image);
        const PdfPlacement place = PlacePdfPage(pixels, paper);
        QVERIFY2(Near(place.paper.width(), paperSize.width()) && Near(place.paper.height(), paperSize.height()),
            qPrintable(QStringLiteral("%1 x %2").arg(place.paper.width()).arg(place.paper.height())));
        QVERIFY2(Near(place.image.x(), image.x()) && Near(place.image.y(), image.y())
                && Near(place.image.width(), image.width()) && Near(place.image.height(), image.height()),
            qPrintable(QStringLiteral("%1,%2 %3 x %4")
                           .arg(place.image.x())
                           .arg(place.image.y())
                           .arg(place.image.width())
                           .arg(place.image.height())));
    }

    void paperNames()
    {
        QCOMPARE(PdfPaperNamed("page"), std::optional(PdfPaper::Page));
        QCOMPARE(PdfPaperNamed("A4"), std::optional(PdfPaper::A4));
        QCOMPARE(PdfPaperNamed("Letter"), std::optional(PdfPaper::Letter));
        // An unknown name gives an empty optional, not a default paper.
        QCOMPARE(PdfPaperNamed("a5"), std::nullopt);
    }

    // Pages in order, each at its own size, each picture the very JPEG bytes
    // it was given.
    void pagesKeepTheirJpegBytes_data()
    {
        QTest::addColumn<PdfPaper>("paper");
        QTest::newRow("page") << PdfPaper::Page;
        QTest::newRow("a4") << PdfPaper::A4;
    }
    void pagesKeepTheirJpegBytes()
    {
        QFETCH(PdfPaper, paper);
        // The three sizes and seeds all differ, so pages in the wrong order would show in the
        // picture sizes and in the bytes.
        const std::vector<PdfPageImage> pages
            = {BandedJpeg({300, 150}, 1), BandedJpeg({120, 240}, 2), BandedJpeg({600, 300}, 3)};
        QTemporaryDir dir;
        const QString path = dir.filePath("pages.pdf");
        const SaveResult result = WritePdf(pages, paper, path);
        QVERIFY2(result.ok(), qPrintable(result.error));

        const PdfProbe probe = ProbePdf(path);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.pages, 3);
        // A failed comparison returns from the test, so these counts guard the indexing in the
        // loop.
        QCOMPARE(probe.pageSizes.size(), size_t(3));
        QCOMPARE(probe.images.size(), size_t(3));
        QCOMPARE(probe.jpegs.size(), size_t(3));
        for (size_t i = 0; i < pages.size(); ++i) {
            const QSizeF expected = PlacePdfPage(pages[i].pixels, paper).paper;
            QVERIFY(std::abs(probe.pageSizes[i].width() - expected.width()) < 0.01);
            QVERIFY(std::abs(probe.pageSizes[i].height() - expected.height()) < 0.01);
            // pdfimages numbers pages from 1.
            QCOMPARE(probe.images[i].page, int(i) + 1);
            QCOMPARE(probe.images[i].pixels, pages[i].pixels);
            QCOMPARE(probe.images[i].encoding, QStringLiteral("jpeg"));
            QVERIFY2(probe.jpegs[i] == pages[i].jpeg, "the JPEG is embedded as it was given");
        }
    }

    // The page's picture is the page as flattened (the JPEG "Save as..."
    // would write), not the canvas alone.
    void pageOfCompositionIsTheFlattenedPage()
    {
        Composition composition;
        composition.SetCanvas(Filled(64, 48, qRgb(0, 0, 255)));
        // The 8 x 8 layer is stretched to 32 x 16 in the middle of the canvas, so the page differs
        // from both its parts.
        AddLayer(composition, Filled(8, 8, qRgb(255, 255, 0)), {16, 16, 48, 32});
        const PdfPageImage page = PdfPageOf(composition, 95);
        QCOMPARE(page.pixels, QSize(64, 48));
        QTemporaryDir dir;
        const QString path = dir.filePath("page.pdf");
        QVERIFY(WritePdf({page}, PdfPaper::Page, path).ok());
        const PdfProbe probe = ProbePdf(path);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        // 64 * 72 / 300 = 15.36 and 48 * 72 / 300 = 11.52.
        QCOMPARE(probe.pageSizes.front(), QSizeF(15.36, 11.52));
        QCOMPARE(probe.jpegs.size(), size_t(1));
        const QImage embedded = QImage::fromData(probe.jpegs.front()).convertToFormat(QImage::Format_RGB32);
        const QImage flat = FlattenComposition(composition, {64, 48}, {0, 0, 64, 48});
        QCOMPARE(embedded.size(), flat.size());
        // (32, 24) lies inside the yellow layer and the other three on the blue canvas, away from
        // the layer's edges, where JPEG loss is largest.
        for (const QPoint at : {QPoint(2, 2), QPoint(32, 24), QPoint(60, 44), QPoint(20, 40)}) {
            const QRgb a = embedded.pixel(at);
            const QRgb b = flat.pixel(at);
            // The picture went through JPEG at quality 95, so a channel may be off by up to 11.
            QVERIFY2(std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12
                    && std::abs(qBlue(a) - qBlue(b)) < 12,
                qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        }
    }

    // Failures leave an existing file as it was and name the file.
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("noPages");
        QTest::addColumn<bool>("emptyPicture");
        QTest::newRow("no pages") << true << false;
        QTest::newRow("a page without a picture") << false << true;
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(bool, noPages);
        QFETCH(bool, emptyPicture);
        QTemporaryDir dir;
        const QString path = dir.filePath("old.pdf");
        {
            // The file is closed at the end of this block, so its eight bytes are written out
            // before WritePdf runs.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("precious") == 8);
        }
        std::vector<PdfPageImage> pages;
        // The picture without bytes comes second, so the writer has a good page before the bad
        // one; with noPages the list stays empty.
        if (!noPages)
            pages = {BandedJpeg({30, 20}, 1), emptyPicture ? PdfPageImage {} : BandedJpeg({30, 20}, 2)};
        const SaveResult result = WritePdf(pages, PdfPaper::Page, path);
        QVERIFY(!result.ok());
        QVERIFY(result.error.contains(path));
        QCOMPARE(ReadAll(path), QByteArray("precious"));
        // One entry means that old.pdf is still there and no second visible file stands beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // The folder named missing does not exist, and the write has to fail rather than create
        // it.
        const QString path = dir.filePath("missing/page.pdf");
        const SaveResult result = WritePdf({BandedJpeg({30, 20}, 1)}, PdfPaper::Page, path);
        QVERIFY(!result.ok());
        QVERIFY(result.error.contains(path));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestPdfWriter)
#include "tst_pdf_writer.moc"
