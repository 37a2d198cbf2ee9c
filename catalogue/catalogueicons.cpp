/*
 * Draws the catalogue's icons as vector shapes on a 16-unit grid and caches one multi-size QIcon
 * per kind. CatalogueIcon is the only entry point: on a cache miss it calls Draw for four pixel
 * sizes. Draw scales the painter so the grid fills the pixmap, then hands it to the shape routine
 * chosen by the enum value.
 */
#include "catalogue/catalogueicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tarvio {

namespace {

// Everything is drawn on a 16-unit grid and scaled, so each size stays crisp.
void DrawSpedition(QPainter &p)
{
    // a small lorry: box, cab, two wheels
    p.setPen(QPen(QColor(0x2d, 0x4a, 0x73), 0.8));
    // The load box spans x from 1.0 to 10.0. The cab starts at 10.5, leaving a half-unit gap
    // between them.
    p.setBrush(QColor(0x5b, 0x8f, 0xd6));
    p.drawRect(QRectF(1.0, 4.0, 9.0, 7.0));
    p.setBrush(QColor(0xe8, 0x8a, 0x2e));
    QPainterPath cab;
    cab.moveTo(10.5, 6.0);
    cab.lineTo(13.0, 6.0);
    cab.lineTo(15.0, 8.5);
    cab.lineTo(15.0, 11.0);
    cab.lineTo(10.5, 11.0);
    cab.closeSubpath();
    p.drawPath(cab);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    // Wheels centred at y 12.3 with radius 1.7 reach down to 14.0, which stays inside the 16-unit
    // grid.
    p.drawEllipse(QPointF(4.0, 12.3), 1.7, 1.7);
    p.drawEllipse(QPointF(12.2, 12.3), 1.7, 1.7);
}

void DrawTarif(QPainter &p)
{
    // a sheet with a folded corner and lines of text
    p.setPen(QPen(QColor(0x5a, 0x5a, 0x5a), 0.8));
    p.setBrush(QColor(0xfb, 0xfb, 0xf4));
    QPainterPath sheet;
    sheet.moveTo(3.0, 1.0);
    sheet.lineTo(10.5, 1.0);
    sheet.lineTo(13.5, 4.0);
    sheet.lineTo(13.5, 15.0);
    sheet.lineTo(3.0, 15.0);
    sheet.closeSubpath();
    p.drawPath(sheet);
    // The sheet's outline cuts the corner diagonally; these two lines close the fold into a small
    // triangle at the notch.
    p.drawLine(QPointF(10.5, 1.0), QPointF(10.5, 4.0));
    p.drawLine(QPointF(10.5, 4.0), QPointF(13.5, 4.0));
    // The pen is switched before the text lines so that they differ from the sheet's outline. They
    // sit at y 6.5, 9.0 and 11.5.
    p.setPen(QPen(QColor(0x3b, 0x8a, 0x3e), 1.0));
    for (double y : {6.5, 9.0, 11.5})
        p.drawLine(QPointF(5.0, y), QPointF(11.5, y));
}

void DrawZone(QPainter &p)
{
    // a globe: disc, equator, one meridian
    p.setPen(QPen(QColor(0x1e, 0x5e, 0x3a), 0.9));
    p.setBrush(QColor(0x6f, 0xc2, 0x8b));
    p.drawEllipse(QPointF(8.0, 8.0), 6.5, 6.5);
    // The brush is cleared so the narrow ellipse, 2.8 wide and 6.5 tall, is drawn as a meridian
    // outline rather than a second filled disc.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8.0, 8.0), 2.8, 6.5);
    p.drawLine(QPointF(1.5, 8.0), QPointF(14.5, 8.0));
}

void DrawNew(QPainter &p)
{
    // With round caps on a 3-unit pen, each stroke reaches 1.5 units past its ends, so the plus
    // spans from 1.5 to 14.5.
    p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.0, 3.0), QPointF(8.0, 13.0));
    p.drawLine(QPointF(3.0, 8.0), QPointF(13.0, 8.0));
}

void DrawEdit(QPainter &p)
{
    // a pencil lying from bottom left to top right
    p.setPen(QPen(QColor(0x6d, 0x4c, 0x1f), 0.8));
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    QPainterPath body;
    body.moveTo(4.0, 14.0);
    body.lineTo(2.5, 13.5);
    body.lineTo(2.0, 12.0);
    body.lineTo(11.5, 2.5);
    body.lineTo(13.5, 4.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(0x44, 0x44, 0x44));
    QPainterPath tip;
    tip.moveTo(2.0, 14.0);
    tip.lineTo(2.0, 12.5);
    tip.lineTo(3.5, 14.0);
    tip.closeSubpath();
    p.drawPath(tip);
}

void DrawDelete(QPainter &p)
{
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.0, 4.0), QPointF(12.0, 12.0));
    p.drawLine(QPointF(12.0, 4.0), QPointF(4.0, 12.0));
}

void DrawArrow(QPainter &p, bool up)
{
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 0.8));
    p.setBrush(QColor(0x4a, 0x86, 0xd0));
    QPainterPath arrow;
    // The down arrow mirrors the up arrow about y = 8: each y becomes 16 minus y, so 2 becomes 14
    // and 9 becomes 7.
    if (up) {
        arrow.moveTo(8.0, 2.0);
        arrow.lineTo(14.0, 9.0);
        arrow.lineTo(10.5, 9.0);
        arrow.lineTo(10.5, 14.0);
        arrow.lineTo(5.5, 14.0);
        arrow.lineTo(5.5, 9.0);
        arrow.lineTo(2.0, 9.0);
    } else {
        arrow.moveTo(8.0, 14.0);
        arrow.lineTo(14.0, 7.0);
        arrow.lineTo(10.5, 7.0);
        arrow.lineTo(10.5, 2.0);
        arrow.lineTo(5.5, 2.0);
        arrow.lineTo(5.5, 7.0);
        arrow.lineTo(2.0, 7.0);
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
}

QPixmap Draw(TCatalogueIcon icon, int size)
{
    QPixmap pm(size, size);
    // The pixmap is cleared first, because a new QPixmap's pixels are undefined and the shapes
    // cover only part of it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Size 24 gives a factor of 1.5, so the grid point 8.0 lands at pixel 12.
    p.scale(size / 16.0, size / 16.0);
    // There is no default branch: a value outside the eight cases yields a fully transparent
    // pixmap.
    switch (icon) {
    case TCatalogueIcon::New:
        DrawNew(p);
        break;
    case TCatalogueIcon::Edit:
        DrawEdit(p);
        break;
    case TCatalogueIcon::Delete:
        DrawDelete(p);
        break;
    case TCatalogueIcon::Spedition:
        DrawSpedition(p);
        break;
    case TCatalogueIcon::Tarif:
        DrawTarif(p);
        break;
    case TCatalogueIcon::Zone:
        DrawZone(p);
        break;
    case TCatalogueIcon::Up:
        DrawArrow(p, true);
        break;
    case TCatalogueIcon::Down:
        DrawArrow(p, false);
        break;
    }
    return pm;
}

} // namespace

QIcon CatalogueIcon(TCatalogueIcon icon)
{
    // the tree asks for an icon per node; ten thousand zones share one
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(int(icon));
    if (found != cache.constEnd())
        return *found;
    QIcon result;
    // Four pixmaps let QIcon pick the nearest size rather than scale a single bitmap.
    for (int size : {16, 24, 32, 48})
        result.addPixmap(Draw(icon, size));
    cache.insert(int(icon), result);
    return result;
}

} // namespace tarvio
