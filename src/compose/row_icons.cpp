/*
 * Paints the layer rows' icons in memory, each on its own zero-filled square, and returns them as
 * one list in which an icon's position is its number.
 */
#include "compose/row_icons.h"

#include "raster/color32.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconSize = 16;

QImage Blank()
{
    QImage icon(kIconSize, kIconSize, kBitmapFormat);
    // A new QImage has uninitialised pixels; without the fill, leftovers would show around every
    // drawing.
    icon.fill(0);
    return icon;
}

QImage Eye()
{
    QImage icon = Blank();
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath lids;
    lids.moveTo(1, 8);
    lids.quadTo(8, 1, 15, 8);
    lids.quadTo(8, 15, 1, 8);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(lids);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x50, 0x90));
    p.drawEllipse(QPointF(8, 8), 2.8, 2.8);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(8, 8), 1.3, 1.3);
    return icon;
}

QImage Chain()
{
    QImage icon = Blank();
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.translate(8, 8);
    p.rotate(-45);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2.0));
    p.drawRoundedRect(QRectF(-7.5, -2.5, 8.5, 5), 2.5, 2.5);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 2.0));
    p.drawRoundedRect(QRectF(-1, -2.5, 8.5, 5), 2.5, 2.5);
    return icon;
}

} // namespace

QList<QImage> MakeRowIcons()
{
    // The order must agree with kBlankIcon, kEyeIcon and kLinkIcon; the blanks at 2 to 4 keep the
    // chain at 5.
    return {Blank(), Eye(), Blank(), Blank(), Blank(), Chain()};
}
