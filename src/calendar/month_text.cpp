/*
 * Turns numbers and months into short fixed-form texts and steps a date by whole months, with both
 * padding functions sharing one helper and the month label built on the zero padding.
 */
#include "calendar/month_text.h"

#include <array>

namespace {

QString Pad(int number, int width, QChar fill)
{
    const QString text = QString::number(number).rightJustified(width, fill);
    // rightJustified leaves a text longer than the width whole, so this cut is what bounds the
    // result: 2005 at width 2 gives "05".
    return text.right(width);
}

} // namespace

QString ZeroPad(int number, int width)
{
    return Pad(number, width, QLatin1Char('0'));
}

QString BlankPad(int number, int width)
{
    return Pad(number, width, QLatin1Char(' '));
}

QString EnglishMonthName(int month)
{
    static const std::array<const char*, 12> kNames = {"January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(kNames[static_cast<std::size_t>(month - 1)]);
}

QDate PreviousMonth(QDate date)
{
    const QDate first(date.year(), date.month(), 1);
    return first.month() == 1 ? QDate(first.year() - 1, 12, 1) : QDate(first.year(), first.month() - 1, 1);
}

QDate NextMonth(QDate date)
{
    const QDate first(date.year(), date.month(), 1);
    return first.month() == 12 ? QDate(first.year() + 1, 1, 1) : QDate(first.year(), first.month() + 1, 1);
}

QString MonthLabel(QDate date)
{
    return QString::number(date.year()) + QLatin1Char('-') + ZeroPad(date.month(), 2);
}
