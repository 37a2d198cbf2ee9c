#pragma once

// Text from a rate database, a CSV file, a language file or a file name is data, never
// markup. Qt guesses whether a label, a tooltip or a message box holds rich text from
// the text itself, so a carrier named "<h1>X</h1>" would turn into a heading and an
// "<img>" would load a local picture. Labels that show such text are made here, and
// tooltips are passed through here, so that they always show the text as it is.

#include <QString>

class QLabel;
class QWidget;

namespace tarvio {

// A label that never interprets its text.
QLabel *PlainLabel(QWidget *parent);
QLabel *PlainLabel(const QString &text, QWidget *parent);

// A tooltip that shows the text as it is, whatever it holds: the text itself unless Qt
// would take it for markup, else the text spelled out as rich text.
QString PlainToolTip(const QString &text);
void SetPlainToolTip(QWidget *widget, const QString &text);

// A text for a chart's legend or axis title. The chart library always renders these as
// rich text, so the text is spelled out to show as it is.
QString PlainChartText(const QString &text);

} // namespace tarvio
