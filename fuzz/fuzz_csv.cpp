// libFuzzer target for the CSV reader (foundation/csvreader.h): arbitrary bytes as a
// price file, read under several separator and quote settings, then every lookup.
//
// Input: one control byte, then the file's bytes. Control bits:
//   0: also hand the bytes over as raw UTF-16 text (lone surrogates and all);
//   1: attach a grid and copy into it, with the numbers column;
//   2: attach an add-value handler that drops and rewrites values;
//   3: also read the bytes from a file on disk.
//
// Checked besides "no crash, no hang, no leak": every source line ends up either as a
// parsed line or as an error entry; no value holds a line break or a NUL; the lookups
// agree with each other; the grid copy stays inside the grid and writes every cell once;
// reading from memory, from a device and from a file gives the same content.

#include "foundation/csvreader.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

using namespace tarvio;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A grid that only checks the reader's promises and counts the writes.
class TCheckingGrid final : public TStringGrid {
public:
    int cols = 1;
    int rows = 1;
    qint64 writes = 0;

    void SetColCount(int count) override
    {
        Require(count >= 1);
        cols = count;
    }
    void SetRowCount(int count) override
    {
        Require(count >= 1);
        rows = count;
    }
    void SetFixedCols(int count) override { Require(count >= 0 && count < cols); }
    void SetCell(int col, int row, const QString &) override
    {
        Require(col >= 0 && col < cols && row >= 0 && row < rows);
        ++writes;
    }
};

// Source lines of a text as the reader splits it, counted independently.
qsizetype CountSourceLines(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    qsizetype lines = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        if (i < text.size() && text[i] == u'\r')
            ++i;
        if (i < text.size() && text[i] == u'\n')
            ++i;
        ++lines;
    }
    return lines;
}

QList<QStringList> Content(const TCSVReader &reader)
{
    QList<QStringList> lines;
    for (int i = 0; i < reader.Linescount(); ++i)
        lines << reader.GetLine(i);
    return lines;
}

void CheckLookups(const TCSVReader &reader, bool handler)
{
    const int lines = reader.Linescount();
    const int fields = reader.Fieldscount();
    Require(lines >= 0);
    Require((lines == 0) == (fields == -1));
    const QStringList names = reader.Fieldnames();
    Require(names.size() == qMax(fields, 0));
    Require(reader.GetValue(0, -1).isNull() && reader.GetValue(-1, 0).isNull());
    Require(reader.GetValue(0, lines).isEmpty());

    for (int i = 0; i < qMin(lines, 64); ++i) {
        const QStringList values = reader.GetLine(i);
        for (int f = 0; f < qMin(int(values.size()), 64); ++f) {
            Require(reader.GetValue(f, i) == values[f]);
            if (!handler) {
                Require(!values[f].contains(u'\r') && !values[f].contains(u'\n'));
                Require(!values[f].contains(QChar(u'\0')));
            }
        }
        Require(reader.GetValue(int(values.size()), i).isEmpty());
    }
    for (int f = 0; f < qMin(int(names.size()), 32); ++f) {
        const int found = reader.FieldNumber(names[f]);
        Require(found >= 0 && found <= f);
        Require(reader.GetValue(names[f], 1) == reader.GetValue(found, 1));
        // for an ASCII name, case never matters
        bool ascii = true;
        for (QChar c : names[f])
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            Require(reader.FieldNumber(names[f].toUpper()) == found && reader.FieldNumber(names[f].toLower()) == found);
    }
}

struct Dialect {
    char16_t separator;
    char16_t quote;
    bool trim;
};

const Dialect Dialects[] = {
    {u';', u'"', true},   // the price import
    {u',', u'"', false},  // defaults without trimming
    {u'\t', u'\'', true}, // a separator that trimming eats
    {u';', u';', true},   // quote and separator the same
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const uint8_t control = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString decoded = TCSVReader::DecodeText(bytes);

    // In memory where the system has such a folder: a disk file truncated and rewritten
    // at every run costs more than the whole parse.
    static QTemporaryFile *file = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto f = QDir(shm).exists() ? new QTemporaryFile(shm + QStringLiteral("/fuzz_csv_XXXXXX")) : new QTemporaryFile;
        Require(f->open());
        return f;
    }();
    if (control & 8) {
        file->resize(0);
        file->seek(0);
        Require(file->write(bytes) == bytes.size());
        Require(file->flush());
    }

    for (const Dialect &d : Dialects) {
        TCSVReader reader;
        reader.SetCommaSeparator(d.separator);
        reader.SetQuoteDelimiter(d.quote);
        reader.SetTrimBlanks(d.trim);
        const bool handler = control & 4;
        if (handler) {
            reader.SetOnAddValue([&reader](int row, int col, const QString &name, QString &value, bool &add) {
                Require(row >= 0 && col >= 1);
                Require(name.isEmpty() || reader.Linescount() > 0);
                if (value.size() % 3 == 1)
                    add = false;
                else if (value.size() % 3 == 2)
                    value = name + value;
            });
        }

        reader.LoadFromString(decoded);
        if (!handler)
            Require(reader.Linescount() + reader.Errorcount() == CountSourceLines(decoded));
        CheckLookups(reader, handler);
        const QList<QStringList> fromText = Content(reader);
        const QStringList errors = reader.Errors();

        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        Require(buffer.open(QIODevice::ReadOnly));
        reader.LoadFromDevice(buffer);
        Require(Content(reader) == fromText && reader.Errors() == errors);

        if (control & 8) {
            reader.LoadFromFilename(file->fileName());
            Require(Content(reader) == fromText && reader.Errors() == errors);
        }

        if (control & 1) {
            const QString raw(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
            reader.LoadFromString(raw);
            if (!handler)
                Require(reader.Linescount() + reader.Errorcount() == CountSourceLines(raw));
            CheckLookups(reader, handler);
        }

        if (control & 2) {
            const qint64 cells = qint64(reader.Linescount()) * qMax(reader.Fieldscount(), 0);
            const qint64 gridCells = qint64(qMax(reader.Fieldscount(), 1) + 1) * qMax(reader.Linescount(), 1);
            TCheckingGrid grid;
            reader.SetAddNumbersColumn(true);
            reader.SetOnBeforeCopyToGrid([](int row, int col, QString &value) {
                Require(row >= 0 && col >= 1);
                value.append(u'|');
            });
            if (gridCells > TCSVReader::MaxGridCells) {
                Require(!reader.CopytoGrid(grid) && grid.writes == 0);
            } else if (cells <= (1 << 20)) {
                Require(reader.CopytoGrid(grid));
                Require(grid.writes == cells + qMax(reader.Linescount() - 1, 0));
            }
        }
    }
    return 0;
}
