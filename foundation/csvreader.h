#pragma once

// The reader for delimited text (price lists). It splits a text or a file into lines and
// each line into fields, takes the first non-blank line as the header with the field
// names, and answers values by line and field number or by field name.
//
// The dialect is deliberately small and differs from common CSV in a few places:
//   - a line ends at CR LF, LF or CR, also inside quotes: a quoted field never spans lines;
//     a NUL character ends the whole text;
//   - lines that are empty after trimming characters up to U+0020 are rejected as errors
//     ("Line " + their 0-based source index) and skipped; parsed line numbers count the
//     accepted lines only, line 0 being the header;
//   - a separator at the end of a line adds no empty field ("a;b;" has two fields);
//   - a quote opens a quoted field only as the field's first character; quotes inside a
//     plain field are ordinary characters;
//   - a quoted field closes only at a quote followed by the separator (and not preceded
//     by another quote) or at a quote that ends the line; otherwise it runs to the end of
//     the line, separators included;
//   - inside a quoted value every run of two or more quotes becomes a single quote.
// Nothing but blank lines counts as an error; ragged lines and stray quotes are accepted.
//
// Input may come from anywhere: the work is linear in the text, memory a small constant
// per character, and texts beyond MaxTextLength are refused instead of being read.

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "foundation/errors.h"

#include <functional>
#include <stdexcept>

class QIODevice;

namespace tarvio {

// A file that cannot be opened or read, or input too large to be read. For a file,
// file() names it and message() is the system's reason.
class CsvError : public TFileProblem {
public:
    using TFileProblem::TFileProblem;
};

// The grid that CopytoGrid writes to; a table widget implements it. The reader never
// asks for fewer than one column or one row, sets the fixed columns right after the
// counts (always fewer than the columns) and writes only cells inside the counts.
// Implementations may throw std::exception to refuse a write; the copy then stops.
class TStringGrid {
public:
    virtual ~TStringGrid() = default;
    virtual void SetColCount(int count) = 0;
    virtual void SetRowCount(int count) = 0;
    virtual void SetFixedCols(int count) = 0;
    virtual void SetCell(int col, int row, const QString &value) = 0;
};

// Called once per field while a line is split. `row` is the 0-based index of the source
// line (blank lines included), `col` the 1-based position the value would take in its
// line, `Fieldname` the header value at that position (empty while the header itself is
// read, and where the header is shorter). The handler may change `Value`, and may set
// `AddValue` to false to drop the value; later values of the line then move up.
using TCSVReaderAddValue =
    std::function<void(int row, int col, const QString &Fieldname, QString &Value, bool &AddValue)>;

// Called once per cell just before CopytoGrid writes it; `row` and `col` are grid
// coordinates. The handler may change `Value`.
using TCSVReaderValueToGrid = std::function<void(int row, int col, QString &Value)>;

class TCSVReader : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCSVReader)
public:
    // Larger input is refused with CsvError: files by their size in bytes, texts by their
    // length in UTF-16 units. Price lists are a few kilobytes; the limit keeps a stray
    // file (or a device) from filling the memory.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    static constexpr qsizetype MaxTextLength = 16 * 1024 * 1024;
    // CopytoGrid fills no grid of more cells than this: a file with a wide header and
    // many short lines would otherwise ask for a grid of billions of cells.
    static constexpr qint64 MaxGridCells = 4 * 1024 * 1024;

    explicit TCSVReader(QObject *AOwner = nullptr);
    ~TCSVReader() override;

    // Stored only; loading neither uses nor changes it.
    QString Filename() const { return fFilename; }
    void SetFilename(const QString &Filename) { fFilename = Filename; }

    QChar QuoteDelimiter() const { return fQuoteDelimiter; }
    void SetQuoteDelimiter(QChar c) { fQuoteDelimiter = c; }
    QChar CommaSeparator() const { return fCommaSeparator; }
    void SetCommaSeparator(QChar c) { fCommaSeparator = c; }
    bool TrimBlanks() const { return fTrimBlanks; }
    void SetTrimBlanks(bool on) { fTrimBlanks = on; }
    // Only the grid copy looks at it: a first, fixed column holding the line numbers.
    bool AddNumbersColumn() const { return fAddNumbersColumn; }
    void SetAddNumbersColumn(bool on) { fAddNumbersColumn = on; }
    // Not owned. When set, every load ends with CopytoGrid(*Grid).
    TStringGrid *Grid() const { return fGrid; }
    void SetGrid(TStringGrid *Grid) { fGrid = Grid; }

    TCSVReaderAddValue OnAddValue() const { return fOnAddValue; }
    void SetOnAddValue(TCSVReaderAddValue handler) { fOnAddValue = std::move(handler); }
    TCSVReaderValueToGrid OnBeforeCopyToGrid() const { return fOnBeforeCopyToGrid; }
    void SetOnBeforeCopyToGrid(TCSVReaderValueToGrid handler) { fOnBeforeCopyToGrid = std::move(handler); }

    // Number of rejected (blank) source lines.
    int Errorcount() const { return int(fErrorLines.size()); }
    // "Line " + 0-based source index, one per rejected line, in source order.
    QStringList Errors() const;
    // Number of fields of the header, -1 without any parsed line.
    int Fieldscount() const;
    // Number of parsed lines, the header included.
    int Linescount() const { return int(fLineEnds.size()); }
    // The header's values; empty without any parsed line (Linescount() tells that apart
    // from a header whose values were all dropped by OnAddValue).
    QStringList Fieldnames() const { return GetLine(0); }

    // Replaces the content with the lines of Text. Throws CsvError, keeping the previous
    // content, when the text (up to a NUL) is longer than MaxTextLength.
    void LoadFromString(const QString &Text);
    // Reads a regular file, decoded by DecodeText. Throws CsvError, keeping the previous
    // content, when the file cannot be opened or read or is larger than MaxFileSize.
    void LoadFromFilename(const QString &Filename);
    // Reads an open device until it gives no more (a file: to its end), decoded by
    // DecodeText; errors as above.
    void LoadFromDevice(QIODevice &device);

    // Decodes file content: by its byte-order mark (UTF-8, UTF-16 LE or BE); without one
    // as UTF-8 when the bytes are valid UTF-8, else in the system's 8-bit encoding, and
    // where that is UTF-8 as well (so the bytes are invalid in it too) as Latin-1, which
    // keeps a character for every byte instead of replacing them.
    static QString DecodeText(QByteArrayView bytes);

    // Value of field `Fieldnumber` (0-based) in parsed line `Linenumber` (0 is the header);
    // empty when either is out of range.
    QString GetValue(int Fieldnumber, int Linenumber) const;
    // The same with the field looked up by name; empty when no header value matches.
    QString GetValue(const QString &Fieldname, int Linenumber) const;
    // Number of the first header value equal to Fieldname, comparing the letters A to Z
    // without regard to case (other letters must match exactly); -1 if none.
    int FieldNumber(const QString &Fieldname) const;
    // All values of one parsed line, however many there are; empty when out of range.
    QStringList GetLine(int Linenumber) const;

    // Copies the header and all lines into the grid: one column per header field (plus
    // the numbers column), one row per parsed line. Fields beyond the header's count are
    // left out, missing ones written empty. An error while writing ends the copy; cells
    // written before it stay. Beyond MaxGridCells the grid is not touched at all.
    // Returns whether the copy went through to the end.
    bool CopytoGrid(TStringGrid &Grid);

    // Forgets all lines and errors; the settings and Filename stay.
    void Clear();

private:
    void Parse(QStringView text);
    void ParseLine(QStringView line, int row);
    void CheckNotInEvent() const;
    QStringView FieldView(qsizetype index) const;
    qsizetype LineStart(int Linenumber) const;
    int FieldsInLine(int Linenumber) const;

    QString fFilename;
    QChar fQuoteDelimiter = u'"';
    QChar fCommaSeparator = u',';
    bool fTrimBlanks = true;
    bool fAddNumbersColumn = false;
    TStringGrid *fGrid = nullptr;
    TCSVReaderAddValue fOnAddValue;
    TCSVReaderValueToGrid fOnBeforeCopyToGrid;

    // All values of all parsed lines live one after another in fValues; fValueEnds holds
    // where each value ends and fLineEnds where each line's values end (both as counts).
    // A hostile file of a million separators then costs a million integers, not a million
    // string objects. The source lines are not kept: nothing reads them after parsing.
    QString fValues;
    QList<qsizetype> fValueEnds;
    QList<qsizetype> fLineEnds;
    QList<int> fErrorLines;

    // Handlers run inside a load or a copy; they may read the reader but not reload or
    // clear it under the running loop.
    int fEventDepth = 0;
};

} // namespace tarvio
