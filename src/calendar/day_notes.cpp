#include "calendar/day_notes.h"

#include "calendar/SolnLun.h"
#include "calendar/holiday_list.h"
#include "raster/text_image.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar kLeapPrefix = u'윤';
constexpr QChar kNameSeparator = u'·';
constexpr QChar kEllipsis = u'…';
constexpr int kMidGrey = 128;
// Each of the two note lines takes this share of the room under the number,
// leaving a gap above the next row's number.
constexpr double kLineShare = 0.45;

// The grid's column and row pitch as the day cells are placed.
constexpr double kColumnsPerWidth = 7.65;
constexpr double kRowsPerWidth = 11;
// The day number's offset from its column's left.
constexpr double kNumberInsetPerWidth = 38;

// The shape of a lunar note's text for sizing a line: the widest month and
// day numbers with the leap prefix, and so the tallest glyphs of either face.
const QString kSizingText = QStringLiteral("윤12.30");

} // namespace

QString LunarDateText(int month, int day, bool leap)
{
    QString text = QString::number(month) + QLatin1Char('.') + QString::number(day);
    if (leap)
        text.prepend(kLeapPrefix);
    return text;
}

LunarNote LunarNoteOf(TSolLun& converter, QDate date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    converter.solYear = static_cast<std::uint16_t>(date.year());
    converter.solMonth = static_cast<std::uint16_t>(date.month());
    converter.solDay = static_cast<std::uint16_t>(date.day());
    if (!converter.SolToLun())
        return {};
    return {LunarDateText(converter.lunMonth, converter.lunDay, converter.isLeap), converter.lunDay == 1};
}

QString HolidayNoteText(const QStringList& names)
{
    return names.join(kNameSeparator);
}

DayNotes DayNotesOf(TSolLun& converter, const HolidayList& holidays, QDate date)
{
    return {LunarNoteOf(converter, date), HolidayNoteText(holidays.Names(date.month(), date.day()))};
}

Color32 MutedColour(Color32 colour)
{
    const auto half = [](int channel) { return (channel + kMidGrey) / 2; };
    return qRgba(half(qRed(colour)), half(qGreen(colour)), half(qBlue(colour)), qAlpha(colour));
}

DayNoteLayout ComputeDayNoteLayout(
    const CalendarGeometry& geometry, const CalendarCell& cell, qreal dotsPerInch, const QString& family)
{
    const double w = geometry.photoWidth;
    const QPointF number = geometry.DayCellTopLeft(cell.row, cell.column);
    DayNoteLayout layout;
    layout.cell = QRectF(number.x() - w / kNumberInsetPerWidth, number.y(), w / kColumnsPerWidth, w / kRowsPerWidth);
    layout.left = number.x();
    // The day number's glyphs end at its baseline, one em below its top.
    layout.top = number.y() + PointsToPixels(geometry.dayPointSize, dotsPerInch);
    layout.maxWidth = layout.cell.right() - layout.left;
    layout.lineHeight = std::max(0.0, (layout.cell.bottom() - layout.top) * kLineShare);

    // The largest size whose text image is no taller than a line, from the
    // size whose font is as tall as the line.
    int points = static_cast<int>(layout.lineHeight * 72 / dotsPerInch);
    while (points >= 1 && TextImageSize(kSizingText, points, dotsPerInch, family).height() > layout.lineHeight)
        --points;
    layout.pointSize = std::max(points, 0);
    return layout;
}

FittedText FitTextImage(
    const QString& text, int pointSize, int minPointSize, double maxWidth, qreal dotsPerInch, const QString& family)
{
    const auto fits = [&](const QString& candidate, int points) {
        return TextImageSize(candidate, points, dotsPerInch, family).width() <= maxWidth;
    };
    const int smallest = std::clamp(minPointSize, 1, std::max(pointSize, 1));
    for (int points = std::max(pointSize, 1); points >= smallest; --points) {
        if (fits(text, points))
            return {text, points};
    }
    QString kept = text;
    while (!kept.isEmpty()) {
        kept.chop(1);
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
        const QString elided = kept + kEllipsis;
        if (fits(elided, smallest))
            return {elided, smallest};
    }
    return {};
}
