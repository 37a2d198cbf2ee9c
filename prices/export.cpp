#include "prices/export.h"

#include <QSaveFile>
#include <QStringEncoder>
#include <QTreeWidget>

namespace tarvio {

namespace {

const QString Header = QStringLiteral("Gewicht;Preis;");
const QString LineEnd = QStringLiteral("\r\n");
const QString PathJoiner = QStringLiteral(" > ");

} // namespace

QList<TPriceRowTexts> PriceListTexts(const QTreeWidget &list)
{
    QList<TPriceRowTexts> rows;
    rows.reserve(list.topLevelItemCount());
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        rows.append({item->text(0), item->text(1)});
    }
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
    if (file.write(content) != content.size() || !file.commit())
        throw failed(file);
}

QString ProposedExportName(const QString &pathLabel)
{
    QString name = pathLabel;
    name.replace(PathJoiner, QStringLiteral("-"));
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    return name;
}

} // namespace tarvio
