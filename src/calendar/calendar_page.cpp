#include "calendar/calendar_page.h"

#include "calendar/holiday_list.h"
#include "calendar/month_text.h"
#include "compose/page.h"
#include "pages/frame_image.h"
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

LoadedPicture Fetch(const PictureSource& source)
{
    return source ? source() : LoadedPicture {};
}

} // namespace

CalendarPageResult BuildCalendarPage(const CalendarPageRequest& request, Page& page)
{
    const int w = request.photo.width();
    const int h = request.photo.height();
    const int b = request.border;
    const CalendarGeometry g = ComputeCalendarGeometry(w, h, b);

    PrepareCanvas(page.composition.MutableCanvas(), g.canvasWidth, g.canvasHeight, request.fill);
    page.composition.NotifyChanged();

    auto photo = std::make_unique<TBitmapLayer>();
    photo->SetBitmap(request.photo);
    photo->SetLocation(Rect(b, b, b + w, b + h));
    photo->SetFilter(StretchFilter::Linear);
    AttachLayer(page, std::move(photo), true, false);

    // "Blank" still gives a frame layer, fully transparent, with its row.
    LoadedPicture frame = Fetch(request.frame);
    if (!frame.error.isEmpty())
        return {frame.error};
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
    LoadedPicture title = Fetch(request.title);
    if (!title.Ok())
        return {title.error.isEmpty() ? QStringLiteral("No title image") : title.error};
    std::unique_ptr<TBitmapLayer> strip = SplitFrameImage(title.image);
    title.image = QImage();
    strip->SetLocation(Rect(g.stripLeft, g.stripTop, g.stripRight, g.stripBottom));
    strip->SetFilter(StretchFilter::Linear);
    AttachLayer(page, std::move(strip), true, true);

    const HolidayList fixedOnly;
    const HolidayList& holidays = request.holidays ? *request.holidays : fixedOnly;
    for (const CalendarCell& cell : CalendarGrid(request.year, request.month)) {
        const int pointSize = cell.inMonth ? g.dayPointSize : g.otherMonthDayPointSize;
        AddTextLayer(page, request, BlankPad(cell.date.day(), 2), pointSize,
            CalendarCellColour(cell, holidays, colours), true,
            [&](QSize size) { return CalendarCellTopLeft(g, cell, size); });
    }

    AddClipLayer(page, request.clipColour, request.clipMask);
    return {};
}
