#pragma once

// The program's icon, drawn once: the window icon, the About dialog, the PNG icons and
// the SVG icon of the installed program are all made from the shapes listed here, so a
// change to the picture reaches every one of them.

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QString>

class QPainter;

namespace tarvio {

// One filled shape on a square of side 1: a polygon, or a rounded rectangle when
// `radius` is above 0 (then `outline` holds its top-left and bottom-right corners).
struct TIconShape {
    QColor color;
    QPolygonF outline;
    qreal radius = 0;
};

// The application id under which the installed program, its desktop entry, icon and
// metainfo are known.
inline constexpr char ProgramAppId[] = "example.tarvio.Tarvio";

const QList<TIconShape> &ProgramIconShapes();

// Paints the icon into the square (0, 0, size, size) of `painter`.
void PaintProgramIcon(QPainter &painter, qreal size);

// The same icon as an SVG document of `size` × `size` user units.
QString ProgramIconSvg(int size = 256);

} // namespace tarvio
