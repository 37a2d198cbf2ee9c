/*
 * Turns a price list into a semicolon-separated file. PriceListTexts takes each row's displayed
 * texts from columns 0 and 1, PriceExportContent joins them under the header and encodes them, and
 * WritePriceExport writes that content through a QSaveFile, throwing ExportError when this fails.
 */
#include "prices/export.h"

#include "ui/pricelist.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace tarvio {

namespace {

const QString Header = QStringLiteral("Gewicht;Preis;");
const QString LineEnd = QStringLiteral("\r\n");
const QString PathJoiner = QStringLiteral(" > ");

} // namespace

QList<TPriceRowTexts> PriceListTexts(const TPriceList &list)
{
    QList<TPriceRowTexts> rows;
    rows.reserve(list.RowCount());
    for (int i = 0; i < list.RowCount(); ++i)
        rows.append({list.RowText(i, 0), list.RowText(i, 1)});
    return rows;
}

QByteArray PriceExportContent(const QList<TPriceRowTexts> &rows)
{
    QString text = Header + LineEnd;
    for (const TPriceRowTexts &row : rows)
        text += row.first + u';' + row.second + u';' + LineEnd;
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

void WritePriceExport(const QString &fileName, const QList<TPriceRowTexts> &rows)
{
    auto failed = [&fileName](const QSaveFile &file) {
        return ExportError(TErrorKind::Other, TErrorAction::Writing, fileName, file.errorString());
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file);
    const QByteArray content = PriceExportContent(rows);
    // A short write and a failed commit both throw; an uncommitted QSaveFile discards its
    // temporary file.
    if (file.write(content) != content.size() || !file.commit())
        throw failed(file);
}

QString ProposedExportName(const QString &pathLabel)
{
    QString name = pathLabel;
    // The joiner is replaced first, because its ">" would otherwise turn into "_" below:
    // "Bahn/Post > Z1" gives "Bahn_Post-Z1".
    name.replace(PathJoiner, QStringLiteral("-"));
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    return name;
}

} // namespace tarvio
