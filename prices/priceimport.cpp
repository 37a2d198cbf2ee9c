#include "prices/priceimport.h"

#include "foundation/numbers.h"

namespace tarvio {

namespace {

// Runs a load while noting, for each parsed line, the source line it came from: the
// reader numbers its parsed lines without the skipped blank ones, the user counts the
// lines of the file.
template <typename Load> QList<int> LoadCountingLines(TCSVReader &reader, Load &&load)
{
    QList<int> sourceRows;
    const TCSVReaderAddValue previous = reader.OnAddValue();
    reader.SetOnAddValue([&sourceRows](int row, int, const QString &, QString &, bool &) {
        if (sourceRows.isEmpty() || sourceRows.last() != row)
            sourceRows.append(row);
    });
    try {
        load();
    } catch (...) {
        reader.SetOnAddValue(previous);
        throw;
    }
    reader.SetOnAddValue(previous);
    return sourceRows;
}

TPriceImportData Collect(const TCSVReader &reader, const QList<int> &sourceRows)
{
    TPriceImportData data;
    data.Fieldnames = reader.Fieldnames();
    const int fields = reader.Fieldscount();
    for (int line = 1; line < reader.Linescount(); ++line) {
        QStringList row;
        for (int field = 0; field < fields; ++field) {
            const QString value = reader.GetValue(field, line);
            const std::optional<double> number = ParsePriceValue(value);
            if (!number) {
                if (!row.isEmpty())
                    data.Rows.append(row);
                const int source = line < sourceRows.size() ? sourceRows.at(line) : line;
                data.Stop = TImportStop{source + 1, field, value};
                return data;
            }
            row.append(FormatAmount(*number));
        }
        data.Rows.append(row);
    }
    return data;
}

} // namespace

void SetupPriceReader(TCSVReader &reader)
{
    reader.SetCommaSeparator(u';');
    reader.SetQuoteDelimiter(u'"');
    reader.SetTrimBlanks(true);
    reader.SetAddNumbersColumn(false);
    reader.SetGrid(nullptr);
}

std::optional<double> ParsePriceValue(const QString &text, const QLocale &locale)
{
    if (const std::optional<double> plain = ParseNumber(text, locale))
        return plain;

    QLocale writer = locale;
    writer.setNumberOptions(QLocale::DefaultNumberOptions);
    const QString group = writer.groupSeparator();
    if (group.isEmpty())
        return std::nullopt;
    QString t = text.trimmed();
    // Where the locale groups with a blank of its own (a narrow no-break space, say),
    // files written elsewhere carry a plain or a no-break one: all mean the same.
    if (group.size() == 1 && group.front().isSpace())
        for (QChar &c : t)
            if (c.isSpace())
                c = group.front();
    if (!t.contains(group))
        return std::nullopt;
    // Nobody writes a grouped mantissa with an exponent; such a text is not ours.
    if (t.contains(writer.exponential(), Qt::CaseInsensitive))
        return std::nullopt;

    QStringView digits = t;
    for (const QString &sign : {writer.negativeSign(), writer.positiveSign()}) {
        if (digits.startsWith(sign)) {
            digits = digits.mid(sign.size());
            break;
        }
    }
    const qsizetype point = digits.indexOf(writer.decimalPoint());
    const QString integerPart = (point < 0 ? digits : digits.left(point)).toString();
    // Well-formed grouping is what the locale itself would write for that number: this
    // refuses a separator in the wrong place or a group of the wrong size, and it keeps
    // the locale's own group sizes wherever they are not all threes.
    bool ok = false;
    const qulonglong whole = writer.toULongLong(integerPart, &ok);
    if (!ok || writer.toString(whole) != integerPart)
        return std::nullopt;
    return ParseGroupedNumber(t, locale);
}

TPriceImportData ReadPriceFile(TCSVReader &reader, const QString &fileName)
{
    const QList<int> rows = LoadCountingLines(reader, [&] { reader.LoadFromFilename(fileName); });
    return Collect(reader, rows);
}

TPriceImportData ReadPriceText(TCSVReader &reader, const QString &text)
{
    const QList<int> rows = LoadCountingLines(reader, [&] { reader.LoadFromString(text); });
    return Collect(reader, rows);
}

} // namespace tarvio
