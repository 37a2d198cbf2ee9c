#include "ui/plaintext.h"

#include <QLabel>
#include <QTextDocument>

namespace tarvio {

QLabel *PlainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *PlainLabel(const QString &text, QWidget *parent)
{
    QLabel *label = PlainLabel(parent);
    label->setText(text);
    return label;
}

QString PlainToolTip(const QString &text)
{
    // A tooltip has no text format of its own: Qt shows it as rich text exactly when
    // it looks like markup. Such a text is handed over as rich text that spells its
    // characters out; any other text already shows as it is.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString PlainChartText(const QString &text)
{
    return text.toHtmlEscaped();
}

void SetPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(PlainToolTip(text));
}

} // namespace tarvio
