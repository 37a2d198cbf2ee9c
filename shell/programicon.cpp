/*
 * Draws the program icon from one shared list of shapes on a unit square, either with a QPainter
 * or as SVG text. Both walk the list in order, so later shapes cover earlier ones (the tape lies
 * over the box front). Each point is scaled by `size`, and a shape with a positive radius becomes
 * a rounded rectangle spanned by its first two points.
 */
#include "shell/programicon.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvio {

// A parcel on a blue tile.
const QList<TIconShape> &ProgramIconShapes()
{
    // Built once on first use; list order is paint order, so the tile must stay first.
    static const QList<TIconShape> shapes{
        // the tile
        {QColor(0x1f, 0x5f, 0xa8), QPolygonF{QPointF(0, 0), QPointF(1, 1)}, 0.18},
        // box front
        {QColor(0xe8, 0xb8, 0x6a),
         QPolygonF{QPointF(0.22, 0.38), QPointF(0.78, 0.38), QPointF(0.78, 0.80), QPointF(0.22, 0.80)}},
        // lid
        {QColor(0xf3, 0xce, 0x8c),
         QPolygonF{QPointF(0.22, 0.38), QPointF(0.34, 0.22), QPointF(0.90, 0.22), QPointF(0.78, 0.38)}},
        // tape
        {QColor(0xb0, 0x7a, 0x34),
         QPolygonF{QPointF(0.46, 0.38), QPointF(0.54, 0.38), QPointF(0.54, 0.80), QPointF(0.46, 0.80)}},
    };
    return shapes;
}

void PaintProgramIcon(QPainter &painter, qreal size)
{
    // Saved and restored so the caller's pen, brush and render hints come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const TIconShape &shape : ProgramIconShapes()) {
        painter.setBrush(shape.color);
        if (shape.radius > 0) {
            // At size 256 the tile becomes the rectangle (0,0)–(256,256) with corner radii 0.18 ×
            // 256 = 46.08.
            const QRectF r(shape.outline.at(0) * size, shape.outline.at(1) * size);
            painter.drawRoundedRect(r, shape.radius * size, shape.radius * size);
        } else {
            QPolygonF scaled;
            for (const QPointF &p : shape.outline)
                scaled << p * size;
            painter.drawPolygon(scaled);
        }
    }
    painter.restore();
}

QString ProgramIconSvg(int size)
{
    // 'g' with six significant digits writes 46.08 as "46.08" and 256 as "256", without trailing
    // zeros.
    const auto n = [](qreal v) { return QString::number(v, 'g', 6); };
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                                 "viewBox=\"0 0 %1 %1\">\n")
                      .arg(size);
    for (const TIconShape &shape : ProgramIconShapes()) {
        const QString fill = shape.color.name(QColor::HexRgb);
        if (shape.radius > 0) {
            const QRectF r(shape.outline.at(0) * size, shape.outline.at(1) * size);
            // rx and ry share %5, so the corners are circular, matching drawRoundedRect's equal
            // radii.
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" ry=\"%5\" fill=\"%6\"/>\n")
                       .arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()), n(shape.radius * size), fill);
        } else {
            QStringList points;
            for (const QPointF &p : shape.outline)
                points << n(p.x() * size) + QLatin1Char(',') + n(p.y() * size);
            svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n").arg(points.join(QLatin1Char(' ')), fill);
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

} // namespace tarvio
