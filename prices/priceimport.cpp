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
                data.Stop = TImportStop{source + 1, value};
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
    if (!text.contains(locale.decimalPoint()))
        return std::nullopt;
    return ParseGroupedNumber(text, locale);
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
