#include "calendar/calendar_page.h"

#include "calendar/SolnLun.h"
#include "calendar/day_notes.h"
#include "calendar/holiday_list.h"
#include "calendar/month_text.h"
#include "compose/page.h"
#include "pages/frame_image.h"
#include "pages/photo_page.h"
#include "pages/upright_photo.h"
#include "raster/fonts.h"
#include "raster/text_image.h"

#include <algorithm>
#include <memory>

namespace {

FloatRect Rect(double left, double top, double right, double bottom)
{
    return {float(left), float(top), float(right), float(bottom)};
}

// A text layer: the text image of the text at its point size and colour,
// placed with its top-left at the given point (computed from its size).
template <typename PlaceFn>
TBitmapLayer* AddTextLayer(Page& page, const CalendarPageRequest& request, const QString& text, int pointSize,
    Color32 colour, bool linked, PlaceFn place)
{
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetBitmap(MakeTextImage(text, pointSize, colour, request.dotsPerInch));
    layer->SetDrawMode(DrawMode::Blend);
    const QSize size = layer->Bitmap().size();
    const QPointF topLeft = place(size);
    layer->SetLocation(Rect(topLeft.x(), topLeft.y(), topLeft.x() + size.width(), topLeft.y() + size.height()));
    layer->SetFilter(StretchFilter::Linear);
    return AttachLayer(page, std::move(layer), true, linked);
}

// The notes of an in-month day under its number: its lunar date on the first
// line, its holiday names on the second, each shrunk and then elided to keep
// inside the cell; a cell too small for them gets none.
void AddDayNotes(Page& page, const CalendarPageRequest& request, const CalendarGeometry& g, const CalendarCell& cell,
    Color32 colour, TSolLun& converter, const HolidayList& holidays)
{
    const DayNoteLayout layout = ComputeDayNoteLayout(g, cell, request.dotsPerInch, kHangulFontFamily);
    if (layout.pointSize < 1)
        return;
    const DayNotes notes = DayNotesOf(converter, holidays, cell.date);
    const int smallest = std::max(1, layout.pointSize * 2 / 3);
    const auto addLine = [&](const QString& text, int line, Color32 lineColour) {
        const FittedText fitted
            = FitTextImage(text, layout.pointSize, smallest, layout.maxWidth, request.dotsPerInch, kHangulFontFamily);
        if (fitted.text.isEmpty())
            return;
        auto layer = std::make_unique<TBitmapLayer>();
        layer->SetBitmap(
            MakeTextImage(fitted.text, fitted.pointSize, lineColour, request.dotsPerInch, kHangulFontFamily));
        layer->SetDrawMode(DrawMode::Blend);
        const QSize size = layer->Bitmap().size();
        const double top = layout.top + line * layout.lineHeight;
        layer->SetLocation(Rect(layout.left, top, layout.left + size.width(), top + size.height()));
        layer->SetFilter(StretchFilter::Linear);
        AttachLayer(page, std::move(layer), true, true);
    };
    if (!notes.lunar.text.isEmpty())
        addLine(notes.lunar.text, 0, notes.lunar.monthStart ? colour : MutedColour(colour));
    if (!notes.names.isEmpty())
        addLine(notes.names, 1, colour);
}

// libjpeg's messages do not say which file they are about; the user is told.
QString NamingTheFile(const QString& error, const QString& path)
{
    if (path.isEmpty() || error.contains(path))
        return error;
    return error + QStringLiteral("\r\r") + path;
}

CalendarPageResult PictureFailed(const QString& error, const QString& path)
{
    CalendarPageResult result;
    result.status = PageBuildStatus::PictureFailed;
    result.error = error;
    result.message = NamingTheFile(error, path);
    return result;
}

} // namespace

LoadedPicture LoadTitleImage(const TitleChoice& choice)
{
    if (!choice.picture.isNull())
        return {choice.picture.convertToFormat(kBitmapFormat), {}, false};
    if (choice.path.isEmpty())
        return {};
    return LoadPicture(choice.path);
}

CalendarPageResult BuildCalendarPage(const CalendarPageRequest& request, Page& page, BuildProgress* progress)
{
    ClearPage(page);
    for (const QString& file : {request.path, request.frame.path, request.title.path}) {
        if (!file.isEmpty())
            page.sourceFiles.append(file);
    }
    // Refused from the header, before the photo is decoded: a page no JPEG
    // file can hold could never be saved.
    if (const std::optional<QSize> upright = UprightPhotoSizeFromHeader(request.path)) {
        const int border = ResolveBorderWidth(upright->width(), request.autoBorder, request.borderSpin);
        const CalendarGeometry planned = ComputeCalendarGeometry(upright->width(), upright->height(), border);
        if (const QString refusal = JpegSideRefusal(QStringLiteral("With its border and calendar the page"),
                QSize(planned.canvasWidth, planned.canvasHeight));
            !refusal.isEmpty()) {
            SetFailureCanvas(page.composition, page.composition.CanvasSize());
            CalendarPageResult result;
            result.status = PageBuildStatus::PhotoFailed;
            result.error = refusal;
            result.message = PhotoLoadFailureMessage(request.path, result.error);
            return result;
        }
    }
    LoadedPicture loaded = LoadUprightPhoto(request.path);
    if (!loaded.Ok()) {
        SetFailureCanvas(page.composition, page.composition.CanvasSize());
        CalendarPageResult result;
        result.status = PageBuildStatus::PhotoFailed;
        result.error = loaded.error;
        result.message = PhotoLoadFailureMessage(request.path);
        return result;
    }
    const QImage photoImage = std::move(loaded.image);
    const bool truncated = loaded.truncated;
    const int w = photoImage.width();
    const int h = photoImage.height();
    const int b = ResolveBorderWidth(w, request.autoBorder, request.borderSpin);
    const CalendarGeometry g = ComputeCalendarGeometry(w, h, b);
    auto withBorder = [b, truncated](CalendarPageResult result) {
        result.border = b;
        result.photoTruncated = truncated;
        return result;
    };

    PrepareCanvas(page.composition.MutableCanvas(), g.canvasWidth, g.canvasHeight, request.fill);
    page.composition.NotifyChanged();

    auto photo = std::make_unique<TBitmapLayer>();
    photo->SetBitmap(photoImage);
    photo->SetLocation(Rect(b, b, b + w, b + h));
    photo->SetFilter(StretchFilter::Linear);
    AttachLayer(page, std::move(photo), true, false);
    if (progress)
        progress->PhotoPlaced(0);

    // "Blank" still gives a frame layer, fully transparent, with its row.
    LoadedPicture frame = LoadFrameImage(request.frame);
    if (!frame.error.isEmpty())
        return withBorder(PictureFailed(frame.error, request.frame.path));
    if (frame.image.isNull()) {
        // The split of a transparent picture of the photo's size, made
        // without the picture.
        auto blank = std::make_unique<TBitmapLayer>();
        blank->SetBitmap(BlankFrameBitmap(w, h));
        blank->SetDrawMode(DrawMode::Blend);
        MakeFrameLayer(page, std::move(blank), Rect(b, b, b + w, b + h));
    } else {
        MakeFrameLayer(page, frame.image, Rect(b, b, b + w, b + h));
        frame.image = QImage();
    }

    const CalendarColours& colours = request.colours;
    AddTextLayer(page, request, QString::number(request.year), g.yearPointSize, ColorToColor32(colours.year), false,
        [&](QSize) { return g.yearTopLeft; });
    AddTextLayer(page, request, QString::number(request.month), g.monthNumberPointSize,
        ColorToColor32(colours.monthNumber), false,
        [&](QSize size) { return QPointF(g.MonthNumberLeft(size.width()), g.monthNumberTop); });
    AddTextLayer(page, request, EnglishMonthName(request.month), g.monthNamePointSize,
        ColorToColor32(colours.monthName), false, [&](QSize) { return g.monthNameTopLeft; });

    // The strip spans the page between equal margins and is A / 20 tall
    // whatever the title picture's proportions.
    LoadedPicture title = LoadTitleImage(request.title);
    if (!title.Ok())
        return withBorder(
            PictureFailed(title.error.isEmpty() ? QStringLiteral("No title image") : title.error, request.title.path));
    std::unique_ptr<TBitmapLayer> strip = SplitFrameImage(title.image);
    title.image = QImage();
    strip->SetLocation(Rect(g.stripLeft, g.stripTop, g.stripRight, g.stripBottom));
    strip->SetFilter(StretchFilter::Linear);
    AttachLayer(page, std::move(strip), true, true);

    const HolidayList none;
    const HolidayList& holidays = request.holidays ? *request.holidays : none;
    TSolLun converter(QDate(request.year, request.month, 1));
    for (const CalendarCell& cell : CalendarGrid(request.year, request.month)) {
        const int pointSize = cell.inMonth ? g.dayPointSize : g.otherMonthDayPointSize;
        const Color32 colour = CalendarCellColour(cell, holidays, colours);
        AddTextLayer(page, request, BlankPad(cell.date.day(), 2), pointSize, colour, true,
            [&](QSize size) { return CalendarCellTopLeft(g, cell, size); });
        if (request.lunarDates && cell.inMonth)
            AddDayNotes(page, request, g, cell, colour, converter, holidays);
    }

    AddClipLayer(page, request.clipColour, request.clipMask);
    return withBorder({});
}
