#pragma once

// What makes a picture of a window unfit for the manual: a window smaller than it
// starts, so that its labels are cut, or a chart that shows two sets of axes over each
// other (the old axes' labels still on screen beside the new ones). tarvio-screens asks
// before every picture and refuses to take a bad one.

#include <QSize>
#include <QStringList>

class QWidget;

namespace tarvio {

// One line per fault found in `window` as it stands now; none when the picture may be
// taken. `defaultSize` is the size the window starts with.
QStringList PictureProblems(const QWidget &window, const QSize &defaultSize);

// Lets everything the window has to do before it looks settled run: pending events and
// the items that are only taken away afterwards (a chart's replaced axes).
void SettleWindows();

} // namespace tarvio
