#include "calendar/calendar_page.h"

#include "calendar/holiday_list.h"
#include "calendar/month_text.h"
#include "compose/page.h"
#include "pages/frame_image.h"
#include "pages/photo_page.h"
#include "raster/text_image.h"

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
    LoadedPicture loaded = LoadPicture(request.path);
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
        frame.image = QImage(w, h, kBitmapFormat);
        frame.image.fill(0);
    }
    MakeFrameLayer(page, frame.image, Rect(b, b, b + w, b + h));
    frame.image = QImage();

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
    for (const CalendarCell& cell : CalendarGrid(request.year, request.month)) {
        const int pointSize = cell.inMonth ? g.dayPointSize : g.otherMonthDayPointSize;
        AddTextLayer(page, request, BlankPad(cell.date.day(), 2), pointSize,
            CalendarCellColour(cell, holidays, colours), true,
            [&](QSize size) { return CalendarCellTopLeft(g, cell, size); });
    }

    AddClipLayer(page, request.clipColour, request.clipMask);
    return withBorder({});
}
