#include "pricedata/priceimport.h"

#include "foundation/numbers.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace tarvio {

namespace {

// How often a long load reports: often enough for a smooth bar, rarely enough to cost
// nothing beside the parsing.
constexpr int ProgressLines = 1024;
// Enough of a file's start to tell text from binary content.
constexpr qint64 SniffBytes = 64 * 1024;

// Thrown from inside the reader when the user cancels; caught where the load started.
struct TLoadCancelled {
};

// Runs a load while noting, for each parsed line, the source line it came from: the
// reader numbers its parsed lines without the skipped blank ones, the user counts the
// lines of the file.
template <typename Load> QList<int> LoadCountingLines(TCSVReader &reader, const TImportProgress &progress, Load &&load)
{
    QList<int> sourceRows;
    const TCSVReaderAddValue previous = reader.OnAddValue();
    reader.SetOnAddValue([&sourceRows, &progress](int row, int, const QString &, QString &, bool &) {
        if (sourceRows.isEmpty() || sourceRows.last() != row) {
            sourceRows.append(row);
            // the number of lines is not known before the end: a busy bar meanwhile
            if (progress && sourceRows.size() % ProgressLines == 0 && !progress(0, 0))
                throw TLoadCancelled{};
        }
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

TPriceImportData Collect(const TCSVReader &reader, const QList<int> &sourceRows, const TImportProgress &progress)
{
    TPriceImportData data;
    const int lines = reader.Linescount();
    if (lines == 0) {
        data.Content = TPriceFileContent::Empty;
        return data;
    }
    if (lines == 1)
        data.Content = TPriceFileContent::HeaderOnly;
    data.Fieldnames = reader.Fieldnames();
    const int fields = reader.Fieldscount();
    data.Rows.reserve(lines - 1);
    for (int line = 1; line < lines; ++line) {
        if (progress && line % ProgressLines == 0 && !progress(line, 2 * qint64(lines))) {
            data.Cancelled = true;
            data.Rows.clear();
            return data;
        }
        QStringList row;
        row.reserve(fields);
        for (int field = 0; field < fields; ++field) {
            const QString value = reader.GetValue(field, line);
            const std::optional<double> number = ParsePriceValue(value);
            // Weight and price must be what the review's OK takes as well, or a value
            // would load only to be refused there (1e300, 0, a negative price). Further
            // columns are shown, not written, and only have to be numbers.
            const bool written = field < 2;
            if (!number || (written && !UsablePriceValue(*number))) {
                if (!row.isEmpty())
                    data.Rows.append(row);
                const int source = line < sourceRows.size() ? sourceRows.at(line) : line;
                data.Stop = TImportStop{source + 1, field, value, number.has_value()};
                return data;
            }
            row.append(FormatAmount(*number));
        }
        data.Rows.append(row);
    }
    return data;
}

template <typename Load> TPriceImportData ReadWith(TCSVReader &reader, const TImportProgress &progress, Load &&load)
{
    try {
        const QList<int> rows = LoadCountingLines(reader, progress, load);
        return Collect(reader, rows, progress);
    } catch (const TLoadCancelled &) {
        TPriceImportData data;
        data.Cancelled = true;
        return data;
    }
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

bool UsablePriceValue(double value)
{
    return std::isfinite(value) && value > 0 && value <= MaxPriceValue;
}

bool LooksBinary(QByteArrayView head)
{
    // UTF-16 text is full of NUL bytes, but then it starts with its byte-order mark
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return false;
    return head.contains('\0');
}

TPriceImportData ReadPriceFile(TCSVReader &reader, const QString &fileName, const TImportProgress &progress)
{
    // A file that cannot be opened here is left to the reader, which says why.
    // Only a regular file is opened: a pipe would block here.
    QFile file(fileName);
    if (QFileInfo(fileName).isFile() && file.open(QIODevice::ReadOnly) && LooksBinary(file.read(SniffBytes))) {
        TPriceImportData data;
        data.Content = TPriceFileContent::NotText;
        return data;
    }
    file.close();
    return ReadWith(reader, progress, [&] { reader.LoadFromFilename(fileName); });
}

TPriceImportData ReadPriceText(TCSVReader &reader, const QString &text, const TImportProgress &progress)
{
    return ReadWith(reader, progress, [&] { reader.LoadFromString(text); });
}

} // namespace tarvio
