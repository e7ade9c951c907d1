/*
 * Builds photo pages from files written on the spot and checks their canvas, layers, stamps,
 * messages and encoded bytes. Most tests go one way: Write puts the fixture into a temporary
 * folder, a request names the file, BuildPhotoPage fills a Page, and LayerAt reads the layers
 * back, the photo first, then the frame, the date stamp and the maker stamp, as far as they are
 * present. The page built for the window is the reference for the quicker ways of building: a page
 * sharing its canvas with the photo, or decoding the photo while it is encoded, must give the same
 * JPEG bytes.
 */
#include "../jpeg/jpeg_fixtures.h"
#include "orientation_fixtures.h"
#include "photo_fixtures.h"

#include "compose/page_history.h"
#include "jpeg/jpeg_decoder.h"
#include "output/flatten.h"
#include "output/jpeg_save.h"
#include "pages/photo_page.h"
#include "raster/fonts.h"
#include "raster/text_image.h"
#include "tasks/task_runner.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace {

QImage WhiteFrame(int width, int height)
{
    // White colours, a black window in the mask half: clear inside, opaque margins.
    QImage frame(width, height, QImage::Format_ARGB32);
    frame.fill(0xFFFFFFFF);
    // For 1024x1536 the window covers columns 128 to 895 and rows 960 to 1343. After the split
    // these are rows 192 to 575 of a bitmap 768 high, so the clear part has opaque margins on all
    // four sides.
    for (int y = height / 2 + height / 8; y < height - height / 8; ++y) {
        for (int x = width / 8; x < width - width / 8; ++x)
            frame.setPixel(x, y, 0xFF000000);
    }
    return frame;
}

// The page's JPEG bytes as a saved file holds them, its pending rows (if any)
// made as it is encoded.
QByteArray EncodedPage(const Page& page, PendingCanvasRows* rows = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // With rows given, it is this call that has the photo's pixels made, so the rows must come
    // from the same build as the page. Null is for a page whose pixels are all there already.
    EncodePageJpeg(page.composition, 100, buffer, rows);
    return buffer.data();
}

// Gives null for a layer of another type. The layer stays the page's, so the tests ask for it
// again after an undo or a redo instead of keeping the pointer.
TBitmapLayer* LayerAt(const Page& page, int index)
{
    return dynamic_cast<TBitmapLayer*>(page.composition.At(index));
}

} // namespace

class TestPhotoPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Ends the run with qFatal because QVERIFY returns without a value and cannot be used in a
    // function that returns a path. A file of the same name is replaced, which
    // keptPageMakesItsPhotoAgain uses to change a photo after its page was built. The file is
    // closed on return, so the bytes are complete when the builder reads them.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return path;
    }

private slots:
    // Qt Test runs this before all other slots and skips them if it fails. The fonts must be
    // loaded first because the stamps are drawn text, which geometry compares pixel for pixel.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LoadApplicationFonts();
    }

    // The canvas is the photo plus the border on both sides: 3000 / 30 = 100 gives 3200 x 2200,
    // and 640 / 30 = 21 gives 682 x 522. The expected point sizes are the photo's width over 50,
    // rounded down: 60 and 12. They do not change with the border, as the two rows of 640x480
    // show.
    void geometry_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<bool>("autoBorder");
        QTest::addColumn<int>("border");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("points");
        QTest::newRow("3000x2000 auto") << QSize(3000, 2000) << true << 100 << QSize(3200, 2200) << 60;
        QTest::newRow("640x480 auto") << QSize(640, 480) << true << 21 << QSize(682, 522) << 12;
        QTest::newRow("640x480 spin 0") << QSize(640, 480) << false << 0 << QSize(640, 480) << 12;
    }
    void geometry()
    {
        QFETCH(QSize, photo);
        QFETCH(bool, autoBorder);
        QFETCH(int, border);
        QFETCH(QSize, canvas);
        QFETCH(int, points);
        QCOMPARE(StampPointSize(photo.width()), points);

        PhotoPageRequest request;
        request.path = Write(QStringLiteral("geometry.jpg"), PhotoJpeg(photo.width(), photo.height(), kFullExif));
        request.autoBorder = autoBorder;
        // The automatic rows must ignore this 0; the last row must take it as its border.
        request.borderSpin = 0;
        request.fill.mode = FillMode::Colour;
        request.fill.colour = 0xFF808080;
        Page page;
        const PhotoPageResult result = BuildPhotoPage(request, page);
        QCOMPARE(result.status, PageBuildStatus::Built);
        // A missing border reads as -1, which no row expects, so it fails as a plain mismatch.
        QCOMPARE(result.border.value_or(-1), border);
        QCOMPARE(page.composition.CanvasSize(), canvas);
        // The frame and the maker stamp are not asked for, so the photo and the date stamp are all
        // there is, although the Exif data also names a maker and a model.
        QCOMPARE(page.composition.Count(), 2);

        const TBitmapLayer* photoLayer = LayerAt(page, 0);
        QCOMPARE(photoLayer->Location(),
            (FloatRect {float(border), float(border), float(border + photo.width()), float(border + photo.height())}));
        QCOMPARE(photoLayer->Bitmap().size(), photo);
        QCOMPARE(photoLayer->Filter(), StretchFilter::Linear);

        // The date stamp: the text image at the photo's point size, its right
        // edge on the photo's right edge, its bottom on the canvas's bottom.
        const TBitmapLayer* stamp = LayerAt(page, 1);
        // Drawn again from the same text, size, colour and resolution, so a stamp made with any
        // other of these differs.
        const QImage expected = MakeTextImage(
            QStringLiteral("2024:05:17 09:41:03"), points, kDefaultDateStampColour, request.dotsPerInch);
        QCOMPARE(stamp->Bitmap(), expected);
        // The photo's right edge: for 640x480 it is 682 - 21 = 661.
        const float right = float(canvas.width() - border);
        QCOMPARE(stamp->Location(),
            (FloatRect {right - float(expected.width()), float(canvas.height() - expected.height()), right,
                float(canvas.height())}));
        QCOMPARE(stamp->Mode(), DrawMode::Blend);
        QCOMPARE(stamp->MasterAlpha(), 255);
        // The layer added last is left selected. The cast gives both sides of QCOMPARE the same
        // type.
        QCOMPARE(page.selectedLayer, static_cast<const PositionedLayer*>(stamp));
        // The canvas holds the fill everywhere, under the photo too.
        QCOMPARE(page.composition.Canvas().pixel(canvas.width() / 2, canvas.height() / 2), 0xFF808080u);
    }

    // A photo stored turned, with its Exif orientation, makes the page of the
    // upright photo: the canvas and the border follow the upright width (a
    // thirtieth of it), and the photo layer shows the upright picture.
    void upright_data()
    {
        QTest::addColumn<QSize>("upright");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("canvas");
        // 96 / 30 = 3, 64 / 30 = 2.
        QTest::newRow("no Exif") << QSize(96, 64) << 0 << QSize(102, 70);
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("landscape, %d", orientation) << QSize(96, 64) << orientation << QSize(102, 70);
        // Stored on its side, this photo is 96 wide and 64 high. Its border must come from the
        // upright width, 64 / 30 = 2; the stored width would give 3 and another canvas.
        QTest::newRow("portrait shot stored on its side, 6") << QSize(64, 96) << 6 << QSize(68, 100);
        QTest::newRow("portrait shot stored on its side, 8") << QSize(64, 96) << 8 << QSize(68, 100);
    }
    void upright()
    {
        QFETCH(QSize, upright);
        QFETCH(int, orientation);
        QFETCH(QSize, canvas);
        const QImage picture = UprightQuadrants(upright);
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("turned.jpg"), OrientedPhotoJpeg(picture, orientation));
        Page page;
        const PhotoPageResult result = BuildPhotoPage(request, page);
        QCOMPARE(result.status, PageBuildStatus::Built);
        QCOMPARE(page.composition.CanvasSize(), canvas);
        // The border worked back from the expected canvas: (102 - 96) / 2 = 3, or (68 - 64) / 2 =
        // 2.
        const int b = (canvas.width() - upright.width()) / 2;
        QCOMPARE(result.border.value_or(-1), b);
        const TBitmapLayer* photoLayer = LayerAt(page, 0);
        QCOMPARE(photoLayer->Location(),
            (FloatRect {float(b), float(b), float(b + upright.width()), float(b + upright.height())}));
        // JPEG changes the pixels a little, so the pictures are compared by their mean difference.
        // One of another size gives infinity and fails here too.
        const double difference = MeanDifference(photoLayer->Bitmap(), picture);
        QVERIFY2(difference < kJpegTolerance, qPrintable(QString::number(difference)));
    }

    void frameAndBothStamps()
    {
        // The fullest page there is in these tests, with all four kinds of layer. The border is
        // 800 / 30 = 26, so the photo spans 26 to 826 across and 26 to 626 down on a canvas of 852
        // x 652.
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("framed.jpg"), PhotoJpeg(800, 600, kFullExif));
        request.frame.picture = WhiteFrame(1024, 1536);
        request.makerStamp = true;
        Page page;
        const PhotoPageResult result = BuildPhotoPage(request, page);
        QCOMPARE(result.status, PageBuildStatus::Built);
        QCOMPARE(result.border.value_or(-1), 26);
        QCOMPARE(result.dateText, QStringLiteral("2024:05:17 09:41:03"));
        // Maker and model are each trimmed, then joined by one space. The model text here begins
        // with the maker's name, which is not removed, so the name stands twice.
        QCOMPARE(result.makerText, QStringLiteral("Canon Canon EOS 5D"));
        QCOMPARE(page.composition.Count(), 4);
        QCOMPARE(int(page.rows.size()), 4);
        // The page's rows and the composition's layers have the same count and are read by the
        // same index. Every layer must be movable and scaled, with a row neither linked nor locked
        // against dragging.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(LayerAt(page, i)->Tag(), kMovableTag);
            QVERIFY(LayerAt(page, i)->Scaled());
            QVERIFY(!page.rows[size_t(i)]->linked);
            QVERIFY(!page.rows[size_t(i)]->draglock);
        }
        const TBitmapLayer* frame = LayerAt(page, 1);
        // The frame keeps the size the split gave it, half of 1536 rows, and is placed over
        // exactly the photo's rectangle. It is stretched to 800x600 when it is drawn, which is why
        // its filter matters.
        QCOMPARE(frame->Bitmap().size(), QSize(1024, 768));
        QCOMPARE(frame->Location(), (FloatRect {26, 26, 826, 626}));
        QCOMPARE(frame->Mode(), DrawMode::Blend);
        QCOMPARE(frame->Filter(), StretchFilter::Linear);
        // (2, 2) lies in the white margin of the mask and (512, 384) in its black window, so the
        // frame covers the photo's edge and leaves its middle visible.
        QCOMPARE(qAlpha(frame->Bitmap().pixel(2, 2)), 255);
        QCOMPARE(qAlpha(frame->Bitmap().pixel(512, 384)), 0);

        const TBitmapLayer* date = LayerAt(page, 2);
        const TBitmapLayer* maker = LayerAt(page, 3);
        // The date ends at the photo's right edge, 26 + 800. The maker text starts at its left
        // edge and ends at the canvas's bottom, 600 + 2 * 26 = 652.
        QCOMPARE(date->Location().right, 826.0f);
        QCOMPARE(maker->Location().left, 26.0f);
        QCOMPARE(maker->Location().bottom, 652.0f);
        // Rebuilding the pixel with qRgb sets its alpha to 255, so only the colour is compared,
        // whether or not a letter touches the corner.
        QCOMPARE(qRgb(qRed(maker->Bitmap().pixel(0, 0)), qGreen(maker->Bitmap().pixel(0, 0)),
                     qBlue(maker->Bitmap().pixel(0, 0))),
            kDefaultMakerStampColour);
        QCOMPARE(page.selectedLayer, static_cast<const PositionedLayer*>(maker));
    }

    // A missing text and a blank one must come to the same: no space is left where it would have
    // been joined, and with both gone there is no maker stamp at all.
    void stampTexts_data()
    {
        QTest::addColumn<QByteArray>("make");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("makerText");
        QTest::newRow("maker without model") << QByteArray("NIKON CORPORATION ") << QByteArray() << "NIKON CORPORATION";
        QTest::newRow("model without maker") << QByteArray() << QByteArray(" E995") << "E995";
        QTest::newRow("both blank") << QByteArray("   ") << QByteArray("\t") << "";
    }
    void stampTexts()
    {
        QFETCH(QByteArray, make);
        QFETCH(QByteArray, model);
        QFETCH(QString, makerText);
        QList<QPair<int, QByteArray>> exif;
        // An empty array leaves the tag out of the Exif data, while blanks are written as a text,
        // so a missing tag and a blank one are tested apart.
        if (!make.isEmpty())
            exif.append({kMake, make});
        if (!model.isEmpty())
            exif.append({kModel, model});
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("texts.jpg"), PhotoJpeg(200, 100, exif));
        request.makerStamp = true;
        Page page;
        const PhotoPageResult result = BuildPhotoPage(request, page);
        QCOMPARE(result.status, PageBuildStatus::Built);
        QCOMPARE(result.makerText, makerText);
        QCOMPARE(result.dateText, QString());
        // No date tag is written, so there is no date stamp: the page has the photo and, where a
        // text is left, the maker stamp.
        QCOMPARE(page.composition.Count(), makerText.isEmpty() ? 1 : 2);
    }

    void trimStampText()
    {
        QCOMPARE(TrimStampText(QStringLiteral(" \t\r\n Canon\x01 ")), QStringLiteral("Canon"));
        // The length is given because the two zero bytes belong to the string under test; without
        // it the text would end at the first of them.
        QCOMPARE(TrimStampText(QString::fromLatin1("EOS\0\0", 5)), QStringLiteral("EOS"));
        QCOMPARE(TrimStampText(QStringLiteral("a b")), QStringLiteral("a b"));
        // A text of nothing but spaces and control characters comes out empty, which stampTexts
        // relies on to get no stamp.
        QCOMPARE(TrimStampText(QStringLiteral(" \x1F ")), QString());
    }

    void badPhotoAfterAPage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("not a JPEG") << QByteArray("GIF89a and so on") << "Not a JPEG file" << false;
        QTest::newRow("zero bytes") << QByteArray() << "Empty input file" << false;
        QTest::newRow("enormous header") << [] {
            QByteArray jpeg = EncodeImage(GradientImage(16, 16));
            // Finds the marker of the frame header. After the marker's two bytes come a length of
            // two and a precision of one, so the height starts at offset 5 and the width at offset
            // 7, high byte first.
            const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
            jpeg[sof + 5] = char(0xEA); // 60000 = EA 60
            jpeg[sof + 6] = char(0x60);
            jpeg[sof + 7] = char(0xEA);
            jpeg[sof + 8] = char(0x60);
            return jpeg;
        }() << "60000 x 60000" << true;
        // 65400 x 100 passes the megapixel limit and fits in a JPEG file; its
        // page, with the border of 100 the width gives, does not.
        QTest::newRow("page wider than a JPEG file") <<
            [] {
                // The automatic border is 65400 / 30 = 2180 held at 100, so the page would be
                // 65400 + 200 = 65600 wide and 100 + 200 = 300 high. The width is 100 over the
                // limit though the photo alone is within it.
                QByteArray jpeg = EncodeImage(GradientImage(16, 16));
                const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
                jpeg[sof + 5] = char(0x00); // height 100
                jpeg[sof + 6] = char(0x64);
                jpeg[sof + 7] = char(0xFF); // width 65400 = FF 78
                jpeg[sof + 8] = char(0x78);
                return jpeg;
            }() << "65600 x 300 pixels; a JPEG file holds at most 65500"
                                                     << true;
    }
    void badPhotoAfterAPage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(bool, tooLarge);
        Page page;
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("good.jpg"), PhotoJpeg(300, 200, kFullExif));
        // A good page comes first so that the failure has layers, rows and a selection to clear
        // away. Its canvas is 320 x 220, from the border 300 / 30 = 10.
        QCOMPARE(BuildPhotoPage(request, page).status, PageBuildStatus::Built);
        const QSize oldSize = page.composition.CanvasSize();

        request.path = Write(QStringLiteral("bad.jpg"), bytes);
        const PhotoPageResult result = BuildPhotoPage(request, page);
        QCOMPARE(result.status, PageBuildStatus::PhotoFailed);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(result.photoTooLarge, tooLarge);
        // Only a photo refused for its size tells why.
        const QString shown = QStringLiteral("Not JPG Format !\r\r") + request.path;
        // The parts are parted by two carriage returns. A file that is no JPEG gets the path
        // alone, although result.error holds a reason in that case too.
        QCOMPARE(result.message, tooLarge ? shown + QStringLiteral("\r\r") + result.error : shown);
        QVERIFY(!result.border);
        QCOMPARE(page.composition.Count(), 0);
        QVERIFY(page.rows.empty());
        QCOMPARE(page.selectedLayer, nullptr);
        // The failed build leaves the canvas at the size of the page before, but opaque black, so
        // nothing of the old photo or its fill remains.
        QImage black(oldSize, QImage::Format_ARGB32);
        black.fill(0xFF000000);
        QCOMPARE(page.composition.Canvas(), black);

        // With no page before, the canvas stays empty.
        Page fresh;
        QCOMPARE(BuildPhotoPage(request, fresh).status, PageBuildStatus::PhotoFailed);
        QVERIFY(fresh.composition.CanvasEmpty());
    }

    // The reason is optional; without one, nothing may follow the path, not even the separator.
    void failureMessage()
    {
        QCOMPARE(PhotoLoadFailureMessage(QStringLiteral("/photos/x.jpg")),
            QStringLiteral("Not JPG Format !\r\r/photos/x.jpg"));
        QCOMPARE(PhotoLoadFailureMessage(QStringLiteral("/photos/x.jpg"), QStringLiteral("too big")),
            QStringLiteral("Not JPG Format !\r\r/photos/x.jpg\r\rtoo big"));
    }

    // A truncated JPEG shows what libjpeg decoded, the rest grey.
    void truncatedPhotoIsShown()
    {
        // Half of the bytes still include the header, so the size is known and the layer has the
        // full 400x300. The build counts as a success, and photoTruncated alone tells that the
        // picture is not complete.
        const QByteArray jpeg = EncodeImage(GradientImage(400, 300));
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2));
        Page page;
        const PhotoPageResult result = BuildPhotoPage(request, page);
        QCOMPARE(result.status, PageBuildStatus::Built);
        QVERIFY(result.photoTruncated);
        QCOMPARE(LayerAt(page, 0)->Bitmap().size(), QSize(400, 300));
    }

    // A frame that cannot be read stops the build after the photo: neither stamp is added, though
    // the file has the texts for both. The border and the canvas are already those of the page,
    // 300 / 30 = 10 and 320 x 220, so the photo can be shown in its place.
    void frameFileFailureKeepsPhotoOnly()
    {
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("photo.jpg"), PhotoJpeg(300, 200, kFullExif));
        request.frame.path = Write(QStringLiteral("broken.frm"), "no JPEG here");
        request.makerStamp = true;
        Page page;
        const PhotoPageResult result = BuildPhotoPage(request, page);
        QCOMPARE(result.status, PageBuildStatus::PictureFailed);
        QVERIFY2(result.error.contains("Not a JPEG file"), qPrintable(result.error));
        // The reason stands before the path here, the other way round from the message for a
        // refused photo.
        QCOMPARE(result.message, result.error + QStringLiteral("\r\r") + request.frame.path);
        QCOMPARE(result.border.value_or(-1), 10);
        QCOMPARE(page.composition.Count(), 1);
        QCOMPARE(int(page.rows.size()), 1);
        QCOMPARE(LayerAt(page, 0)->Bitmap().size(), QSize(300, 200));
        QCOMPARE(page.composition.CanvasSize(), QSize(320, 220));
    }

    void photoPixelsAreTheDecodersAndFillIsTiled()
    {
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("gradient.jpg"), EncodeImage(GradientImage(330, 210)));
        request.fill.mode = FillMode::Pattern;
        request.fill.pattern = GradientImage(7, 5).convertToFormat(QImage::Format_ARGB32);
        Page page;
        QCOMPARE(BuildPhotoPage(request, page).status, PageBuildStatus::Built);
        // The expected pixels come from the same decoder and not from GradientImage, whose pixels
        // JPEG has changed, so the two can be compared exactly.
        QCOMPARE(LayerAt(page, 0)->Bitmap(), JpegDecoder().DecodeFile(request.path));
        const QImage& canvas = page.composition.Canvas();
        QCOMPARE(canvas.size(), QSize(352, 232));
        // The canvas's last pixel lies in the border of 330 / 30 = 11. As 351 % 7 = 1 and 231 % 5
        // = 1, tiles not laid from the canvas's top-left corner would show another pixel there.
        QCOMPARE(canvas.pixel(351, 231), request.fill.pattern.pixel(351 % 7, 231 % 5));
    }

    // A page of the size and fill of the page before shares its canvas; an
    // edit of one page's canvas leaves the other's as it was filled.
    void pagesOfOneSizeAndFillShareTheirCanvas()
    {
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("shared.jpg"), EncodeImage(GradientImage(200, 100)));
        request.fill.mode = FillMode::Colour;
        request.fill.colour = 0xFF336699;
        const auto build = [&request](Page& page) { return BuildPhotoPage(request, page).Ok(); };
        const auto corner = [](const Page& page) { return page.composition.Canvas().pixel(0, 0); };
        Page first;
        Page second;
        QVERIFY(build(first) && build(second));
        // constBits does not detach, so equal addresses mean that the two canvases share one block
        // of pixels.
        QCOMPARE(second.composition.Canvas().constBits(), first.composition.Canvas().constBits());

        // Writing must give the first page pixels of its own. The second page keeps its blue, and
        // the third, built after the edit, must get the fill as asked for and not the red.
        first.composition.MutableCanvas().fill(0xFFFF0000);
        QCOMPARE(corner(first), 0xFFFF0000u);
        QCOMPARE(corner(second), 0xFF336699u);
        Page third;
        QVERIFY(build(third));
        QCOMPARE(corner(third), 0xFF336699u);

        // Another colour, then two patterns of one size: each its own canvas.
        request.fill.colour = 0xFF00FF00;
        Page green;
        QVERIFY(build(green));
        QCOMPARE(corner(green), 0xFF00FF00u);
        request.fill.mode = FillMode::Pattern;
        request.fill.pattern = QImage(4, 4, QImage::Format_ARGB32);
        request.fill.pattern.fill(0xFF111111);
        Page dark;
        QVERIFY(build(dark));
        // Same size and same mode as the dark pattern, only other pixels, so a canvas matched
        // without regard to the pattern's content would come out dark again.
        request.fill.pattern = QImage(4, 4, QImage::Format_ARGB32);
        request.fill.pattern.fill(0xFFEEEEEE);
        Page light;
        QVERIFY(build(light));
        QCOMPARE(corner(dark), 0xFF111111u);
        QCOMPARE(corner(light), 0xFFEEEEEEu);
        // The second page still has its fill after four more builds with the same request object.
        QCOMPARE(corner(second), 0xFF336699u);
    }

    // A page kept for undo holds its photo as the file's bytes, not as
    // pixels, and shows the very same pixels again when the user goes back
    // to it, even if the file has changed on disk meanwhile.
    void keptPageMakesItsPhotoAgain_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        const QImage picture = UprightQuadrants(QSize(64, 96));
        QTest::newRow("upright") << EncodeImage(GradientImage(330, 210));
        QTest::newRow("stored on its side") << OrientedPhotoJpeg(picture, 6);
        const QByteArray whole = EncodeImage(GradientImage(400, 300));
        // The grey that stands for the part never decoded must come back the same as well.
        QTest::newRow("ends early") << whole.left(whole.size() / 2);
    }
    void keptPageMakesItsPhotoAgain()
    {
        QFETCH(QByteArray, jpeg);
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("kept.jpg"), jpeg);
        Page page;
        // The history works on the page it is given and is told of each build by PageBuilt, after
        // the build has succeeded. The second build replaces the first page, which only then
        // becomes one kept for undo.
        PageHistory history(page);
        QCOMPARE(BuildPhotoPage(request, page).status, PageBuildStatus::Built);
        history.PageBuilt();
        // A deep copy, so the reference does not depend on the layer's pixels, which the kept page
        // is meant to give up.
        const QImage shown = LayerAt(page, 0)->Bitmap().copy();
        const int64_t pixelBytes = shown.sizeInBytes();

        // Reading the path again on undo would now give a picture of 48x48, so the photo can come
        // back only from the bytes kept in memory.
        Write(QStringLiteral("kept.jpg"), EncodeImage(GradientImage(48, 48)));
        PhotoPageRequest next;
        next.path = Write(QStringLiteral("next.jpg"), EncodeImage(GradientImage(100, 60)));
        QCOMPARE(BuildPhotoPage(next, page).status, PageBuildStatus::Built);
        history.PageBuilt();
        // The kept page holds its canvas, the file's bytes and a small stamp
        // or none, but not the photo's pixels.
        const int64_t canvasBytes = int64_t(shown.width() + 20) * (shown.height() + 20) * 4;
        // The canvas size is an estimate: a photo 330 wide has a border of 11 and a canvas of 352
        // x 232, not 350 x 230. A quarter of the photo's pixels makes up for that and for a stamp,
        // but is too little to hide a page that kept them all.
        QVERIFY2(history.HeldBytes() < canvasBytes + jpeg.size() + pixelBytes / 4,
            qPrintable(QString::number(history.HeldBytes())));

        // The second undo shows that the photo can be made again more than once, and the redo that
        // the later page comes back whole too.
        QVERIFY(history.Undo());
        QCOMPARE(LayerAt(page, 0)->Bitmap(), shown);
        QVERIFY(history.Redo());
        QCOMPARE(LayerAt(page, 0)->Bitmap().size(), QSize(100, 60));
        QVERIFY(history.Undo());
        QCOMPARE(LayerAt(page, 0)->Bitmap(), shown);
    }

    // A page saved as built may leave the canvas under its JPEG photo
    // unfilled: the flattened page and the visible canvas stay the same.
    void canvasUnderThePhotoMayStayUnfilled()
    {
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("under.jpg"), EncodeImage(GradientImage(330, 210)));
        request.fill.pattern = GradientImage(7, 5).convertToFormat(QImage::Format_ARGB32);
        // Draws the layers over the canvas at the page's own size, so what a layer hides makes no
        // difference to the result.
        auto flattened = [](const Page& page) {
            const QSize size = page.composition.CanvasSize();
            return FlattenComposition(page.composition, size, QRect(QPoint(0, 0), size));
        };
        Page filled;
        QCOMPARE(BuildPhotoPage(request, filled).status, PageBuildStatus::Built);
        request.fillUnderPhoto = false;
        Page batch;
        QCOMPARE(BuildPhotoPage(request, batch).status, PageBuildStatus::Built);
        // The photo is opaque and covers its rectangle fully, so whatever the canvas holds below
        // it cannot show.
        QCOMPARE(flattened(batch), flattened(filled));
        const QImage& expected = filled.composition.Canvas();
        const QImage& canvas = batch.composition.Canvas();
        QCOMPARE(canvas.size(), expected.size());
        // The border is 330 / 30 = 11. Inside this rectangle the two canvases are free to differ;
        // outside it every pixel must match, since the fill is visible there.
        const QRect photo(11, 11, 330, 210);
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (!photo.contains(x, y) && canvas.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("canvas pixel %1, %2").arg(x).arg(y)));
            }
        }
    }

    // A page saved as built holds its JPEG photo in the canvas: the photo
    // layer's pixels are the canvas's own, turned upright as any page's, and
    // the page flattens and encodes to the very bytes of the page built for
    // the window.
    void pageSavedAsBuilt_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("stamps");
        const QImage small = UprightQuadrants({96, 64});
        // Large enough to be turned beside its decode.
        const QImage large = UprightQuadrants({1024, 1056});
        QTest::newRow("as stored, both stamps") << PhotoJpeg(800, 600, kFullExif) << false << true;
        QTest::newRow("as stored, a frame, both stamps") << PhotoJpeg(800, 600, kFullExif) << true << true;
        // The turned photos cover a mirror, a quarter turn each way and the half turn. They have
        // no texts, so they go without stamps, and any difference comes from the turning.
        QTest::newRow("mirrored, small") << OrientedPhotoJpeg(small, 2) << false << false;
        QTest::newRow("on its side, small") << OrientedPhotoJpeg(small, 6) << false << false;
        QTest::newRow("on its side, large") << OrientedPhotoJpeg(large, 8) << false << false;
        QTest::newRow("upside down, large, a frame") << OrientedPhotoJpeg(large, 3) << true << false;
    }
    void pageSavedAsBuilt()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, frame);
        QFETCH(bool, stamps);
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("as-built.jpg"), jpeg);
        request.makerStamp = stamps;
        request.dateStamp = stamps;
        if (frame)
            request.frame.picture = WhiteFrame(1024, 1536);
        Page window;
        QCOMPARE(BuildPhotoPage(request, window).status, PageBuildStatus::Built);
        // This flag is the one thing that differs between the two requests, so the first page is
        // the reference for the second.
        request.fillUnderPhoto = false;
        Page batch;
        QCOMPARE(BuildPhotoPage(request, batch).status, PageBuildStatus::Built);
        QCOMPARE(batch.composition.Count(), window.composition.Count());
        const QImage& canvas = batch.composition.Canvas();
        const TBitmapLayer* photo = LayerAt(batch, 0);
        QCOMPARE(photo->Bitmap(), LayerAt(window, 0)->Bitmap());
        // The border is the same at the left and at the top, so the photo's first pixel is canvas
        // pixel (b, b), at 4 bytes a pixel: for the photo 800 wide, row 26 and 104 bytes in. Equal
        // addresses mean the layer has no pixels of its own; a detached copy would have the same
        // colours but another address.
        const int b = int(photo->Location().left);
        QCOMPARE(photo->Bitmap().constBits(), canvas.constScanLine(b) + b * 4);
        // The encoder and its quality are the same for both, so equal pixels give equal bytes, and
        // the whole page is compared at once, stamps and frame included.
        QCOMPARE(EncodedPage(batch), EncodedPage(window));
        // Reading the page leaves the pixels shared.
        QCOMPARE(photo->Bitmap().constBits(), canvas.constScanLine(b) + b * 4);
    }

    // A page written as it is built decodes its photo as the page is
    // encoded, and writes the very bytes of the page built for the window:
    // over any fill, under stamps and a frame, and for a photo that ends
    // early, which it then says. A turned photo is decoded whole first.
    void pageWrittenAsBuilt_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("translucentFill");
        // Tells whether the photo is left to be decoded while the page is encoded. Where it is
        // false, the builder must hand out no rows and the page is complete after the build.
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<bool>("ahead");
        const QByteArray stamped = PhotoJpeg(800, 600, kFullExif);
        const QByteArray gradient = EncodeImage(GradientImage(640, 480));
        const QByteArray cut = gradient.left(gradient.size() / 2);
        // Each streamed case runs with and without decoding ahead: when the rows are decoded must
        // make no difference to the bytes written.
        for (const bool ahead : {false, true}) {
            const char* const road = ahead ? "decoded ahead" : "decoded as written";
            QTest::addRow("both stamps, %s", road) << stamped << false << false << true << false << ahead;
            QTest::addRow("a frame and both stamps, %s", road) << stamped << true << false << true << false << ahead;
            QTest::addRow("a translucent fill, %s", road) << stamped << false << true << true << false << ahead;
            QTest::addRow("ends early, %s", road) << cut << false << false << true << true << ahead;
        }
        QTest::newRow("on its side") << OrientedPhotoJpeg(UprightQuadrants({96, 64}), 6) << false << false << false
                                     << false << false;
    }
    void pageWrittenAsBuilt()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, frame);
        QFETCH(bool, translucentFill);
        QFETCH(bool, streamed);
        QFETCH(bool, truncated);
        QFETCH(bool, ahead);
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("as-written.jpg"), jpeg);
        request.decodeAhead = ahead;
        request.makerStamp = true;
        if (frame)
            request.frame.picture = WhiteFrame(1024, 1536);
        if (translucentFill) {
            // Alpha 120 leaves the canvas translucent round the photo, so the border too must come
            // out alike when the page is flattened row by row.
            request.fill.pattern = QImage(5, 3, QImage::Format_ARGB32);
            request.fill.pattern.fill(qRgba(200, 30, 60, 120));
        }
        Page window;
        const PhotoPageResult built = BuildPhotoPage(request, window);
        QCOMPARE(built.status, PageBuildStatus::Built);
        QCOMPARE(built.photoTruncated, truncated);
        // Set only after the window's page is built, which needs its canvas filled everywhere.
        request.fillUnderPhoto = false;
        Page batch;
        // The builder hands the rows over to the caller, who must keep them until the page is
        // encoded. Null means that nothing is left to decode.
        std::unique_ptr<PhotoRowsInCanvas> rows;
        QCOMPARE(BuildPhotoPageAsWritten(request, batch, rows).status, PageBuildStatus::Built);
        QCOMPARE(rows != nullptr, streamed);
        // The batch page is encoded first of the two, and it is here that its pending rows are
        // made.
        QCOMPARE(EncodedPage(batch, rows.get()), EncodedPage(window));
        if (rows) {
            // Asked only now because a streamed photo is read to its end during the encoding. The
            // window's build could report a photo that ends early at once; here the rows tell it
            // afterwards.
            QVERIFY(rows->Finished());
            QVERIFY(rows->Error().isEmpty());
            QCOMPARE(rows->Truncated(), truncated);
        }
    }

    // A photo to decode ahead when every thread of the builders' runner is
    // taken (each by a page's worker waiting for its own page, say) is
    // decoded as its rows are asked for, rather than waited for.
    void decodingAheadNeedsNoFreeThread()
    {
        PhotoPageRequest request;
        request.path = Write(QStringLiteral("busy.jpg"), EncodeImage(GradientImage(320, 240)));
        request.dateStamp = false;
        // The reference page is built and encoded while the runner is still free.
        Page window;
        QCOMPARE(BuildPhotoPage(request, window).status, PageBuildStatus::Built);
        const QByteArray expected = EncodedPage(window);

        // The tasks below use these by reference from other threads. The mutex guards both the
        // flag and the count, and the one condition variable serves both directions: tasks report
        // a change of the count, and the test reports the release.
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
        int holding = 0;
        TaskRunner& runner = TaskRunner::Shared();
        // As many tasks as there are threads, each of which blocks its thread until the release,
        // so together they take them all.
        for (int i = 0; i < runner.MaxThreads(); ++i)
            runner.Post([&] {
                std::unique_lock lock(mutex);
                ++holding;
                released.notify_all();
                // Waiting gives up the mutex, so the other tasks can count themselves in
                // meanwhile. The predicate is needed because the other tasks' notifications wake
                // this one too.
                released.wait(lock, [&] { return release; });
                --holding;
                released.notify_all();
            });
        {
            std::unique_lock lock(mutex);
            // Until the count is full a thread may still be free, and the decode could run on it
            // without the case under test ever arising.
            released.wait(lock, [&] { return holding == runner.MaxThreads(); });
        }
        request.fillUnderPhoto = false;
        request.decodeAhead = true;
        Page batch;
        std::unique_ptr<PhotoRowsInCanvas> rows;
        QCOMPARE(BuildPhotoPageAsWritten(request, batch, rows).status, PageBuildStatus::Built);
        QVERIFY(rows);
        // The page has to be encoded while every thread is still held. If the rows waited for a
        // free one, the test would hang here, since the release comes after this line.
        const QByteArray written = EncodedPage(batch, rows.get());
        {
            std::unique_lock lock(mutex);
            // Changed under the mutex, so a task cannot test the old value and then miss the
            // notification.
            release = true;
            released.notify_all();
            // The threads let go of what is on this stack before it goes.
            released.wait(lock, [&] { return holding == 0; });
        }
        QVERIFY(rows->Finished());
        QCOMPARE(written, expected);
    }

    void otherFormatsGoThroughQt()
    {
        QImage png = GradientImage(90, 60);
        // PNG keeps every pixel, so the layer can be compared with the source exactly, once that
        // has the layer's format. The border follows the same rule as for a JPEG photo, 90 / 30 =
        // 3.
        const QString path = m_dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(png.save(path));
        PhotoPageRequest request;
        request.path = path;
        Page page;
        const PhotoPageResult result = BuildPhotoPage(request, page);
        QCOMPARE(result.status, PageBuildStatus::Built);
        QCOMPARE(result.border.value_or(-1), 3);
        QCOMPARE(LayerAt(page, 0)->Bitmap(), png.convertToFormat(QImage::Format_ARGB32));
    }
};

// Loading fonts and drawing the stamps need a GUI application, so the guiless main will not do
// here.
QTEST_MAIN(TestPhotoPage)
#include "tst_photo_page.moc"
