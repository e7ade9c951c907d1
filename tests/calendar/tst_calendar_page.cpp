#include "calendar/SolnLun.h"
#include "calendar/calendar_page.h"
#include "calendar/day_notes.h"
#include "calendar/holiday_list.h"
#include "calendar/month_text.h"
#include "compose/page.h"
#include "compose/selection_band.h"
#include "jpeg/jpeg_encoder.h"
#include "output/jpeg_save.h"
#include "raster/fonts.h"
#include "raster/text_image.h"
#include "test_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

constexpr qreal kDpi = 96;

// A title picture in the frame image format: a colour half over a mask half
// that is white on the left and black on the right.
QImage TitlePicture(int width, int height)
{
    QImage image(width, height, kBitmapFormat);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool mask = y >= height / 2;
            image.setPixel(x, y, mask ? (x < width / 2 ? 0xFFFFFFFF : 0xFF000000) : 0xFF2040C0);
        }
    }
    return image;
}

struct Fixture {
    TSolLun converter {QDate(2000, 1, 1)};
    HolidayList holidays;
    QTemporaryDir dir;
    CalendarPageRequest request;

    Fixture(int year, int month, int photoWidth, int photoHeight)
    {
        holidays.SetYear(converter, year);
        request.year = year;
        request.month = month;
        // A PNG photo: read back pixel for pixel.
        request.path = dir.filePath(QStringLiteral("photo.png"));
        if (!Filled(photoWidth, photoHeight, 0xFF336699).save(request.path))
            qFatal("cannot write the photo");
        request.fill.mode = FillMode::Colour;
        request.fill.colour = 0xFFFFFFFF;
        request.title.picture = TitlePicture(2052, 200);
        request.holidays = &holidays;
        request.clipColour = Filled(40, 90, 0xFF808080);
        request.clipMask = Filled(40, 90, 0xFFFFFFFF);
        request.dotsPerInch = kDpi;
    }
};

TBitmapLayer* LayerAt(const Page& page, int index)
{
    return static_cast<TBitmapLayer*>(page.composition.At(index));
}

bool Near(float a, double b)
{
    return qAbs(double(a) - b) < 0.01;
}

// The layers of `withNotes` that `plain` does not have, in order; fails when
// the layers of `plain` are not all in `withNotes`, in order and unchanged.
std::vector<const TBitmapLayer*> AddedLayers(const Page& withNotes, const Page& plain)
{
    std::vector<const TBitmapLayer*> added;
    int j = 0;
    for (int i = 0; i < withNotes.composition.Count(); ++i) {
        const TBitmapLayer* layer = LayerAt(withNotes, i);
        const TBitmapLayer* same = j < plain.composition.Count() ? LayerAt(plain, j) : nullptr;
        if (same && same->Location() == layer->Location() && same->Bitmap() == layer->Bitmap())
            ++j;
        else
            added.push_back(layer);
    }
    if (j != plain.composition.Count())
        return {};
    return added;
}

// The in-month cell whose note area holds the rectangle, or none.
std::optional<CalendarCell> CellHolding(
    const CalendarPageRequest& request, int photoWidth, int photoHeight, int border, const FloatRect& rect)
{
    const CalendarGeometry g = ComputeCalendarGeometry(photoWidth, photoHeight, border);
    for (const CalendarCell& cell : CalendarGrid(request.year, request.month)) {
        const QRectF box = ComputeDayNoteLayout(g, cell, request.dotsPerInch, kHangulFontFamily).cell;
        if (cell.inMonth && rect.left >= box.left() && rect.right <= box.right() && rect.top >= box.top()
            && rect.bottom <= box.bottom())
            return cell;
    }
    return std::nullopt;
}

} // namespace

class TestCalendarPage : public QObject {
    Q_OBJECT
private slots:
    void may2006On1200x900()
    {
        Fixture f(2006, 5, 1200, 900);
        Page page;
        QVERIFY(BuildCalendarPage(f.request, page).Ok());
        QCOMPARE(page.composition.CanvasSize(), QSize(1280, 1880));
        // photo, frame, year, month number, month name, strip, 5 x 7 days, clip
        QCOMPARE(page.composition.Count(), 42);
        QCOMPARE(int(page.rows.size()), 42);
        for (int i = 0; i < page.composition.Count(); ++i) {
            QCOMPARE(page.composition.At(i)->Tag(), kMovableTag);
            const bool linked = i >= 5 && i <= 40;
            QVERIFY2(page.rows[std::size_t(i)]->linked == linked, qPrintable(QString::number(i)));
        }

        const TBitmapLayer* photo = LayerAt(page, 0);
        QCOMPARE(photo->Location(), (FloatRect {40, 40, 1240, 940}));
        QCOMPARE(photo->Filter(), StretchFilter::Linear);

        const TBitmapLayer* frame = LayerAt(page, 1);
        QCOMPARE(frame->Location(), (FloatRect {40, 40, 1240, 940}));
        QCOMPARE(frame->Bitmap().size(), QSize(1200, 450));
        bool transparent = true;
        for (int y = 0; y < frame->Bitmap().height() && transparent; ++y)
            for (int x = 0; x < frame->Bitmap().width() && transparent; ++x)
                transparent = qAlpha(frame->Bitmap().pixel(x, y)) == 0;
        QVERIFY(transparent);

        // The texts: each bitmap is the text image of its point size and colour.
        const TBitmapLayer* year = LayerAt(page, 2);
        QCOMPARE(year->Bitmap(), MakeTextImage("2006", 69, qRgb(176, 0, 13), kDpi));
        QCOMPARE(year->Location().left, 100.0f);
        QCOMPARE(year->Location().top, 940.0f);
        QCOMPARE(year->Location().Width(), float(year->Bitmap().width()));

        const TBitmapLayer* number = LayerAt(page, 3);
        QCOMPARE(number->Bitmap(), MakeTextImage("5", 128, qRgb(0, 64, 64), kDpi));
        const double w = number->Bitmap().width();
        QVERIFY(Near(number->Location().left, 640 - w / 2 + w / 14));
        QCOMPARE(number->Location().top, 916.0f);

        const TBitmapLayer* name = LayerAt(page, 4);
        QCOMPARE(name->Bitmap(), MakeTextImage("May", 52, qRgb(0, 64, 128), kDpi));
        QCOMPARE(name->Location().left, 790.0f);
        QVERIFY(Near(name->Location().top, 973.333));

        const TBitmapLayer* strip = LayerAt(page, 5);
        QCOMPARE(strip->Location(), (FloatRect {100, 1140, 1180, 1185}));
        QCOMPARE(strip->Bitmap().size(), QSize(2052, 100));
        QCOMPARE(strip->Mode(), DrawMode::Blend);
        QCOMPARE(qAlpha(strip->Bitmap().pixel(10, 10)), 255);
        QCOMPARE(qAlpha(strip->Bitmap().pixel(2040, 10)), 0);

        // Day cells from Sunday 30 April to Saturday 3 June.
        QDate date(2006, 4, 30);
        for (int i = 0; i < 35; ++i, date = date.addDays(1)) {
            const int row = i / 7;
            const int column = i % 7;
            const TBitmapLayer* cell = LayerAt(page, 6 + i);
            const bool inMonth = date.month() == 5;
            Color32 colour = qRgb(0, 0, 0);
            if (!inMonth)
                colour = qRgb(192, 192, 192);
            else if (column == 0 || date.day() == 5)
                colour = qRgb(255, 0, 0);
            else if (column == 6)
                colour = qRgb(0, 0, 255);
            const QImage expected = MakeTextImage(BlankPad(date.day(), 2), inMonth ? 45 : 22, colour, kDpi);
            QVERIFY2(cell->Bitmap() == expected, qPrintable(date.toString(Qt::ISODate)));
            double left = 134.737 + 156.863 * column;
            double top = 1215.862 + 109.091 * row;
            if (!inMonth) {
                left += expected.width() / 2.0;
                top += expected.height() / 2.0;
            }
            QVERIFY2(Near(cell->Location().left, left), qPrintable(date.toString(Qt::ISODate)));
            QVERIFY2(Near(cell->Location().top, top), qPrintable(date.toString(Qt::ISODate)));
        }

        const TBitmapLayer* clip = LayerAt(page, 41);
        QCOMPARE(clip->Location(), (FloatRect {-40, 0, 0, 90}));
        QCOMPARE(page.selectedLayer, static_cast<const PositionedLayer*>(clip));
    }

    // Unchecked, the page is the page as it always was; checked, it has the
    // same layers with the notes added, each linked with the cells and inside
    // an in-month day's cell: February 2026 has 28 lunar dates and Seollal's
    // three names.
    void lunarDatesOnlyAddNotes()
    {
        LoadApplicationFonts();
        Fixture f(2026, 2, 1200, 900);
        Page first; // see notesKeepInsideTheirCells
        QVERIFY(BuildCalendarPage(f.request, first).Ok());
        Page plain;
        QVERIFY(BuildCalendarPage(f.request, plain).Ok());
        QCOMPARE(plain.composition.Count(), 6 + 35 + 1);
        f.request.lunarDates = true;
        Page notes;
        QVERIFY(BuildCalendarPage(f.request, notes).Ok());
        const std::vector<const TBitmapLayer*> added = AddedLayers(notes, plain);
        QCOMPARE(int(added.size()), 28 + 3);
        QCOMPARE(notes.composition.Count(), plain.composition.Count() + 31);
        QCOMPARE(int(notes.rows.size()), notes.composition.Count());
        for (int i = 0; i < notes.composition.Count(); ++i) {
            if (std::find(added.begin(), added.end(), LayerAt(notes, i)) != added.end())
                QVERIFY(notes.rows[std::size_t(i)]->linked);
        }
        int seollalNames = 0;
        for (const TBitmapLayer* layer : added) {
            const std::optional<CalendarCell> cell = CellHolding(f.request, 1200, 900, 40, layer->Location());
            QVERIFY(cell.has_value());
            // The name line is the lower one, on 16 to 18 February only.
            const CalendarGeometry g = ComputeCalendarGeometry(1200, 900, 40);
            const DayNoteLayout layout = ComputeDayNoteLayout(g, *cell, kDpi, kHangulFontFamily);
            if (layer->Location().top > layout.top + 0.5) {
                QVERIFY(cell->date >= QDate(2026, 2, 16) && cell->date <= QDate(2026, 2, 18));
                ++seollalNames;
            }
        }
        QCOMPARE(seollalNames, 3);
        QCOMPARE(notes.selectedLayer,
            static_cast<const PositionedLayer*>(notes.composition.At(notes.composition.Count() - 1)));
    }

    // The longest name (5 May 2025: 어린이날·부처님오신날) and every lunar
    // date stay inside their cells down to the smallest photos.
    void notesKeepInsideTheirCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("3 x 2") << 3 << 2;
        QTest::newRow("60 x 45") << 60 << 45;
        QTest::newRow("300 x 200") << 300 << 200;
    }
    void notesKeepInsideTheirCells()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        LoadApplicationFonts();
        Fixture f(2025, 5, width, height);
        // A text image can come out a few pixels different from the same text
        // drawn earlier in the process, before other texts were drawn; after
        // a first build of the page both builds below start from the same
        // state.
        Page first;
        QVERIFY(BuildCalendarPage(f.request, first).Ok());
        Page plain;
        QVERIFY(BuildCalendarPage(f.request, plain).Ok());
        f.request.lunarDates = true;
        Page notes;
        const CalendarPageResult result = BuildCalendarPage(f.request, notes);
        QVERIFY(result.Ok());
        const std::vector<const TBitmapLayer*> added = AddedLayers(notes, plain);
        QCOMPARE(int(added.size()), notes.composition.Count() - plain.composition.Count());
        for (const TBitmapLayer* layer : added)
            QVERIFY(CellHolding(f.request, width, height, result.border.value_or(0), layer->Location()).has_value());
        if (width >= 300) // room for every lunar date and the names of 5 and 6 May
            QCOMPARE(int(added.size()), 31 + 2);
    }

    void gridRowsMakeTheLayerCount_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("cells");
        QTest::newRow("February 2009") << 2009 << 2 << 35;
        QTest::newRow("August 2009") << 2009 << 8 << 42;
    }
    void gridRowsMakeTheLayerCount()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, cells);
        Fixture f(year, month, 300, 200);
        Page page;
        QVERIFY(BuildCalendarPage(f.request, page).Ok());
        QCOMPARE(page.composition.Count(), 6 + cells + 1);
    }

    void aLinkedDragOfADayCellMovesTheStripAndTheCells()
    {
        Fixture f(2009, 2, 300, 200);
        Page page;
        QVERIFY(BuildCalendarPage(f.request, page).Ok());
        std::vector<FloatRect> before;
        for (int i = 0; i < page.composition.Count(); ++i)
            before.push_back(page.composition.At(i)->Location());
        const int dayCell = 12;
        PickLayer(page, page.composition.At(dayCell));
        QVERIFY(DragLinkedLayers(page, DragState::MoveDrag, 7, -3));
        for (int i = 0; i < page.composition.Count(); ++i) {
            FloatRect expected = before[std::size_t(i)];
            if (i >= 5 && i < page.composition.Count() - 1) {
                expected.left += 7;
                expected.right += 7;
                expected.top -= 3;
                expected.bottom -= 3;
            }
            QVERIFY2(page.composition.At(i)->Location() == expected, qPrintable(QString::number(i)));
        }
    }

    void aFrameIsStretchedOverThePhoto()
    {
        Fixture f(2005, 9, 300, 200);
        f.request.frame.picture = TitlePicture(64, 96);
        Page page;
        QVERIFY(BuildCalendarPage(f.request, page).Ok());
        const TBitmapLayer* frame = LayerAt(page, 1);
        QCOMPARE(frame->Bitmap().size(), QSize(64, 48));
        QCOMPARE(frame->Location(), (FloatRect {10, 10, 310, 210}));
    }

    // The thumbnails are made beside the photo's decode, before their layers
    // are attached: each row must still show its own layer.
    void eachRowShowsItsLayer_data()
    {
        QTest::addColumn<bool>("framePicture");
        QTest::addColumn<bool>("lunarDates");
        QTest::newRow("blank frame") << false << false;
        QTest::newRow("frame picture") << true << false;
        QTest::newRow("lunar dates") << false << true;
    }

    void eachRowShowsItsLayer()
    {
        QFETCH(bool, framePicture);
        QFETCH(bool, lunarDates);
        LoadApplicationFonts();
        Fixture f(2026, 2, 600, 400);
        if (framePicture)
            f.request.frame.picture = TitlePicture(64, 96);
        f.request.lunarDates = lunarDates;
        Page page;
        QVERIFY(BuildCalendarPage(f.request, page).Ok());
        QCOMPARE(int(page.rows.size()), page.composition.Count());
        for (int i = 0; i < page.composition.Count(); ++i) {
            const QImage expected = LayerThumbnail(LayerAt(page, i)->Bitmap());
            QVERIFY2(!expected.isNull(), qPrintable(QString::number(i)));
            QVERIFY2(page.rows[std::size_t(i)]->thumbnail == expected, qPrintable(QString::number(i)));
        }
    }

    // The message of a picture that does not load names its file, the
    // loader's reason does not need to; the layers made before it stay.
    void aBadPictureStopsTheBuildAtItsStep_data()
    {
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("layers");
        // photo only; photo, frame, year, month number, month name
        QTest::newRow("frame not a JPEG") << true << QByteArray("no JPEG here") << "Not a JPEG file" << 1;
        QTest::newRow("title not a JPEG") << false << QByteArray("no JPEG here") << "Not a JPEG file" << 5;
        QTest::newRow("title file missing") << false << QByteArray() << "" << 5;
    }
    void aBadPictureStopsTheBuildAtItsStep()
    {
        QFETCH(bool, frame);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(int, layers);
        Fixture f(2005, 9, 300, 200);
        const QString path = f.dir.filePath(frame ? QStringLiteral("bad.frm") : QStringLiteral("bad.ttl"));
        if (!bytes.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        if (frame)
            f.request.frame.path = path;
        else
            f.request.title = TitleChoice {{}, path};
        Page page;
        const CalendarPageResult result = BuildCalendarPage(f.request, page);
        QCOMPARE(result.status, PageBuildStatus::PictureFailed);
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(result.message, result.error.contains(path) ? result.error : result.error + "\r\r" + path);
        QCOMPARE(result.border.value_or(-1), 10);
        QCOMPARE(page.composition.Count(), layers);
        QCOMPARE(int(page.rows.size()), layers);
    }

    void noTitleFailsTheBuild()
    {
        Fixture f(2005, 9, 300, 200);
        f.request.title = {};
        Page page;
        const CalendarPageResult result = BuildCalendarPage(f.request, page);
        QCOMPARE(result.status, PageBuildStatus::PictureFailed);
        QCOMPARE(result.message, QStringLiteral("No title image"));
    }

    // A photo that does not load blackens the old page and leaves no layers.
    // A photo whose page no JPEG file could hold is refused from its header
    // (65400 x 100 passes the megapixel limit; with its border of 100 the
    // page is 65600 wide), and the message says why.
    void aBadPhotoAfterAPage_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QString();
        QByteArray wide = EncodeJpeg(Filled(16, 16, 0xFF808080), 90);
        const qsizetype sof = wide.indexOf(QByteArray("\xFF\xC0", 2));
        wide[sof + 5] = char(0x00); // height 100
        wide[sof + 6] = char(0x64);
        wide[sof + 7] = char(0xFF); // width 65400 = FF 78
        wide[sof + 8] = char(0x78);
        QTest::newRow("page wider than a JPEG file")
            << wide
            << "With its border and calendar the page would be 65600 x 49350 pixels; a JPEG file holds at most "
               "65500 pixels a side.";
    }

    void aBadPhotoAfterAPage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Fixture f(2005, 9, 300, 200);
        Page page;
        QVERIFY(BuildCalendarPage(f.request, page).Ok());
        const QSize oldSize = page.composition.CanvasSize();
        f.request.path = f.dir.filePath(QStringLiteral("bad.jpg"));
        if (!bytes.isEmpty()) {
            QFile file(f.request.path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const CalendarPageResult result = BuildCalendarPage(f.request, page);
        QCOMPARE(result.status, PageBuildStatus::PhotoFailed);
        QCOMPARE(result.message,
            QStringLiteral("Not JPG Format !\r\r") + f.request.path + (reason.isEmpty() ? "" : "\r\r" + reason));
        QVERIFY(!result.border);
        QCOMPARE(page.composition.Count(), 0);
        QVERIFY(page.rows.empty());
        QCOMPARE(page.composition.Canvas(), Filled(oldSize.width(), oldSize.height(), 0xFF000000));
    }

    // A page saved as built paints its canvas band by band as it is saved
    // and draws its texts beside the photo's decode; one written at once also
    // decodes its photo as it is encoded, in a ring of rows when the photo is
    // taller than one. What they save is what the window's page of the same
    // request saves, a photo that ends early included.
    void aPageSavedAsBuiltSavesAsTheWindowsPage_data()
    {
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<bool>("lunarDates");
        QTest::addColumn<QSize>("photoSize");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("colour fill") << false << false << QSize(330, 220) << false;
        QTest::newRow("pattern fill, lunar dates") << true << true << QSize(330, 220) << false;
        QTest::newRow("taller than the ring of rows") << false << false << QSize(160, 900) << false;
        QTest::newRow("ends early") << false << false << QSize(330, 220) << true;
    }
    void aPageSavedAsBuiltSavesAsTheWindowsPage()
    {
        QFETCH(bool, pattern);
        QFETCH(bool, lunarDates);
        QFETCH(QSize, photoSize);
        QFETCH(bool, truncated);
        Fixture f(2006, 5, 330, 220);
        QImage photo(photoSize, kBitmapFormat);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        f.request.path = f.dir.filePath(QStringLiteral("photo.jpg"));
        QFile file(f.request.path);
        QByteArray jpeg = EncodeJpeg(photo, 90);
        if (truncated)
            jpeg = jpeg.left(jpeg.size() / 2);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
        file.close();
        if (pattern) {
            QImage tile(7, 5, kBitmapFormat);
            for (int y = 0; y < tile.height(); ++y)
                for (int x = 0; x < tile.width(); ++x)
                    tile.setPixel(x, y, qRgb(40 * x, 50 * y, 90));
            f.request.fill.mode = FillMode::Pattern;
            f.request.fill.pattern = tile;
        }
        f.request.lunarDates = lunarDates;
        const auto saved = [](const Page& page, PendingCanvasRows* rows) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            EncodePageJpeg(page.composition, 100, out, rows);
            return out.data();
        };
        Page window;
        const CalendarPageResult built = BuildCalendarPage(f.request, window);
        QVERIFY(built.Ok());
        QCOMPARE(built.photoTruncated, truncated);
        const QByteArray expected = saved(window, nullptr);

        f.request.fillUnderPhoto = false;
        Page asBuilt;
        QVERIFY(BuildCalendarPage(f.request, asBuilt).Ok());
        QCOMPARE(asBuilt.composition.Count(), window.composition.Count());
        QCOMPARE(saved(asBuilt, nullptr), expected);
        // Saved without ever holding its canvas.
        QVERIFY(asBuilt.composition.CanvasOnDemand());

        Page asWritten;
        std::unique_ptr<CalendarPhotoRows> rows;
        QVERIFY(BuildCalendarPageAsWritten(f.request, asWritten, rows).Ok());
        QVERIFY(rows != nullptr);
        QCOMPARE(asWritten.composition.Count(), window.composition.Count());
        QCOMPARE(saved(asWritten, rows.get()), expected);
        // Its texts, drawn while its first rows were written, are in their
        // layers and rows as in the window's page.
        for (int i = 1; i < window.composition.Count(); ++i)
            QCOMPARE(LayerAt(asWritten, i)->Bitmap(), LayerAt(window, i)->Bitmap());
        QCOMPARE(asWritten.rows.size(), window.rows.size());
        for (size_t i = 1; i < window.rows.size(); ++i)
            QCOMPARE(asWritten.rows[i]->thumbnail, window.rows[i]->thumbnail);
        QVERIFY(rows->Photo().Finished());
        QVERIFY(rows->Photo().Error().isEmpty());
        QCOMPARE(rows->Photo().Truncated(), truncated);
    }

    // The border follows the photo with "Auto", the spin without.
    void theBorderIsResolvedFromTheRequest()
    {
        Fixture f(2005, 9, 300, 200);
        Page page;
        QCOMPARE(BuildCalendarPage(f.request, page).border.value_or(-1), 10);
        f.request.autoBorder = false;
        f.request.borderSpin = 4;
        QCOMPARE(BuildCalendarPage(f.request, page).border.value_or(-1), 4);
        QCOMPARE(LayerAt(page, 0)->Location(), (FloatRect {4, 4, 304, 204}));
    }
};

QTEST_MAIN(TestCalendarPage)
#include "tst_calendar_page.moc"
