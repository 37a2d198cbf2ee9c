/*
 * Reads a rate card from a text table or from an .xlsx or .ods spreadsheet into a grid of cells,
 * then turns that grid into named zones of weight and price pairs plus a list of problems.
 * ReadRateCardFile reads the bytes and ReadRateCardBytes picks the format from them. ReadText or
 * ReadSpreadsheet then builds a TRateCardTable, which ParseRateCard takes as a separate step. For
 * spreadsheets the zip directory and every XML part are checked before the library runs. The
 * library's callbacks fill a shared TCollected through TSheet and throw TStopReading to stop at
 * once, which ReadSpreadsheet turns into TRateCardError. Limits on size, rows, columns and string
 * counts are kept both before and during reading.
 */
#include "ratecard/ratecardreader.h"

#include "foundation/csvreader.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <QXmlStreamReader>

#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <cmath>
#include <map>
#include <vector>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

// message() reads fKind, fFile and fDetail, so building fWhat here relies on those being
// initialized first, which follows their declaration order in the class. fWhat holds the UTF-8
// bytes of the text.
TRateCardError::TRateCardError(Kind kind, const QString &file, const QString &detail)
    : fKind(kind), fFile(file), fDetail(detail), fWhat(message().toUtf8())
{
}

// The file name is always quoted, and fDetail is used only for CannotRead, Damaged and
// NoSuchSheet. For example, NoSuchSheet with detail "3" for file x.ods gives: "x.ods" has no sheet
// 3.
QString TRateCardError::message() const
{
    const QString f = u"\"%1\""_s.arg(fFile);
    switch (fKind) {
    case Kind::CannotRead:
        return u"%1 cannot be read: %2"_s.arg(f, fDetail);
    case Kind::TooLarge:
        // The limits are shown in whole megabytes by integer division, so any part of a megabyte
        // is dropped.
        return u"%1 is too large to be read as a rate card (at most %2 MB, unpacked %3 MB)"_s.arg(f)
            .arg(RateCardMaxSpreadsheetBytes / (1024 * 1024))
            .arg(RateCardMaxUnpackedBytes / (1024 * 1024));
    case Kind::TooManyRows:
        return u"%1 has more than %2 rows of prices"_s.arg(f).arg(RateCardMaxRows);
    case Kind::TooManyColumns:
        return u"%1 has more than %2 columns"_s.arg(f).arg(RateCardMaxColumns);
    case Kind::Damaged:
        return u"%1 is damaged and cannot be read as a spreadsheet: %2"_s.arg(f, fDetail);
    case Kind::NoSuchSheet:
        return u"%1 has no sheet %2"_s.arg(f, fDetail);
    case Kind::NotATable:
        return u"%1 is neither a text file nor an .xlsx or .ods spreadsheet"_s.arg(f);
    case Kind::Empty:
        return u"%1 is empty"_s.arg(f);
    }
    // Reached only for a kind value outside the listed enumerators, and then only the quoted name
    // is returned.
    return f;
}

namespace {

using Kind = TRateCardError::Kind;

// Thrown from inside the spreadsheet library's callbacks to stop it at once. Not a
// std::exception, so that nothing in the library that catches those swallows it.
struct TStopReading {
    // The kind and detail that ReadSpreadsheet puts into a TRateCardError for the file.
    Kind kind;
    QString detail;
};

// ---- spreadsheets -------------------------------------------------------------------

class TSharedStrings final : public orcus::spreadsheet::iface::import_shared_strings {
public:
    // All shared strings in the order they were stored. The index that append and commit_segments
    // return is the position in this list, and set_string looks it up later.
    std::vector<QString> strings;
    // The runs of the rich-text string being built. commit_segments empties it.
    QString segments;

    // Stores a plain shared string and returns its index. add does exactly the same.
    size_t append(std::string_view s) override
    {
        Limit();
        strings.push_back(QString::fromUtf8(s.data(), qsizetype(s.size())));
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override { return append(s); }
    // The formatting of runs is ignored, because only the text of a cell matters for a rate card.
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override
    {
    }
    void append_segment(std::string_view s) override
    {
        // Adds the run's byte count to the characters already held, so a string built from runs is
        // stopped as too large once it passes about a million units.
        if (segments.size() + qsizetype(s.size()) > 1024 * 1024)
            throw TStopReading{Kind::TooLarge, QString()};
        segments += QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    // Ends a rich-text string: the joined runs become one shared string, and the buffer is cleared
    // for the next one.
    size_t commit_segments() override
    {
        Limit();
        strings.push_back(segments);
        segments.clear();
        return strings.size() - 1;
    }

private:
    // Throws instead of returning a result, so the library's reading is abandoned from inside its
    // own callback. The check runs before each push, so the list can hold one string more than the
    // bound.
    void Limit() const
    {
        // a string per cell of the largest table the reader takes
        if (strings.size() > size_t(RateCardMaxRows + 1) * 64)
            throw TStopReading{Kind::TooLarge, QString()};
    }
};

// Shared by every TSheet of one read. Cells are keyed by (row, column), so a later write to the
// same cell replaces the earlier one, and iteration runs row by row, left to right.
struct TCollected {
    std::map<std::pair<int, int>, TRateCardCell> cells;
    // Zero-based index of the only sheet whose cells are kept.
    int wantedSheet = 0;
    // Points at the factory's TSharedStrings and is set in TFactory's constructor. set_string
    // refuses every index while it is null.
    TSharedStrings *strings = nullptr;
};

class TSheet;

// Collects one formula cell between set_position and commit, then stores a single value for it
// through the owning sheet.
class TFormula final : public orcus::spreadsheet::iface::import_formula {
public:
    explicit TFormula(TSheet &sheet) : fSheet(sheet) {}
    // Clears everything left from the previous formula, because the same object is reused for
    // every formula cell of the sheet.
    void set_position(orcus::spreadsheet::row_t row, orcus::spreadsheet::col_t col) override
    {
        fRow = row;
        fCol = col;
        fText.clear();
        fResult.reset();
        fResultText.clear();
    }
    void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view formula) override
    {
        // The formula text is cut to 4096 bytes and prefixed with '='. It is stored only when no
        // result came with the formula.
        fText = u"="_s + QString::fromUtf8(formula.data(), qsizetype(qMin<size_t>(formula.size(), 4096)));
    }
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override
    {
        fResultText = QString::fromUtf8(value.data(), qsizetype(qMin<size_t>(value.size(), 4096)));
    }
    void set_result_value(double value) override { fResult = value; }
    void set_result_bool(bool) override {}
    void set_result_empty() override {}
    void commit() override;

private:
    TSheet &fSheet;
    int fRow = 0;
    int fCol = 0;
    QString fText;
    QString fResultText;
    std::optional<double> fResult;
};

class TSheet final : public orcus::spreadsheet::iface::import_sheet {
public:
    // index is the library's number for this sheet. Put compares it with wantedSheet for every
    // cell.
    TSheet(TCollected &collected, int index) : fCollected(collected), fIndex(index), fFormula(*this) {}

    orcus::spreadsheet::iface::import_formula *get_formula() override { return &fFormula; }

    // Every cell comes through here. A negative position is damage in any sheet. Cells of other
    // sheets are dropped before the size checks, so only the wanted sheet is held to the limits.
    // Rows 0 to RateCardMaxRows are allowed, one header row plus RateCardMaxRows rows of prices,
    // and columns 0 to RateCardMaxColumns - 1.
    void Put(int row, int col, TRateCardCell cell)
    {
        if (row < 0 || col < 0)
            throw TStopReading{Kind::Damaged, u"a cell outside the sheet"_s};
        if (fIndex != fCollected.wantedSheet)
            return;
        if (row > RateCardMaxRows)
            throw TStopReading{Kind::TooManyRows, QString()};
        if (col >= RateCardMaxColumns)
            throw TStopReading{Kind::TooManyColumns, QString()};
        fCollected.cells[{row, col}] = std::move(cell);
    }

    // A plain text cell, cut to 4096 bytes like the other strings taken from the library here.
    void set_auto(orcus::spreadsheet::row_t row, orcus::spreadsheet::col_t col, std::string_view s) override
    {
        Put(row, col, {QString::fromUtf8(s.data(), qsizetype(qMin<size_t>(s.size(), 4096))), std::nullopt});
    }
    void set_string(orcus::spreadsheet::row_t row, orcus::spreadsheet::col_t col,
                    orcus::spreadsheet::string_id_t sindex) override
    {
        // A shared-string index past the end of the list means the file refers to text it never
        // defined.
        if (!fCollected.strings || sindex >= fCollected.strings->strings.size())
            throw TStopReading{Kind::Damaged, u"a cell refers to shared string %1, which is not there"_s.arg(sindex)};
        Put(row, col, {fCollected.strings->strings[sindex], std::nullopt});
    }
    void set_value(orcus::spreadsheet::row_t row, orcus::spreadsheet::col_t col, double value) override
    {
        Put(row, col, {QString(), value});
    }
    // Booleans are stored as the words TRUE and FALSE in text, so they never count as numbers.
    void set_bool(orcus::spreadsheet::row_t row, orcus::spreadsheet::col_t col, bool value) override
    {
        Put(row, col, {value ? u"TRUE"_s : u"FALSE"_s, std::nullopt});
    }
    // The time parts are ignored, and month and day are not zero-padded, so year y, month 3, day 5
    // gives "y-3-5".
    void set_date_time(orcus::spreadsheet::row_t row, orcus::spreadsheet::col_t col, int year, int month, int day,
                       int, int, double) override
    {
        // a date is never a weight or a price: kept as text so that it is listed
        Put(row, col, {u"%1-%2-%3"_s.arg(year).arg(month).arg(day), std::nullopt});
    }
    // Cell formats are not needed: values arrive already as numbers or text.
    void set_format(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, size_t) override {}
    void set_format(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, orcus::spreadsheet::row_t,
                    orcus::spreadsheet::col_t, size_t) override
    {
    }
    void fill_down_cells(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, orcus::spreadsheet::row_t) override
    {
        // only the window's own spreadsheet format uses it; nothing to copy from here
    }
    // Reports the largest sheet the reader takes: one header row plus RateCardMaxRows rows, and
    // RateCardMaxColumns columns.
    orcus::spreadsheet::range_size_t get_sheet_size() const override
    {
        return {RateCardMaxRows + 1, RateCardMaxColumns};
    }

private:
    TCollected &fCollected;
    int fIndex;
    TFormula fFormula;
};

// A cached numeric result wins, then a cached text result. Only when neither came is the formula
// text stored, and since it starts with '=' it never parses as a number later.
void TFormula::commit()
{
    if (fResult)
        fSheet.Put(fRow, fCol, {QString(), fResult});
    else if (!fResultText.isEmpty())
        fSheet.Put(fRow, fCol, {fResultText, std::nullopt});
    else
        fSheet.Put(fRow, fCol, {fText, std::nullopt});
}

// Cell addresses as .xlsx writes them ("B7", "$B$7", "A1:C3").
class TResolver final : public orcus::spreadsheet::iface::import_reference_resolver {
public:
    // Parses an A1-style address: an optional '$', then letters read as a base-26 column (A=1,
    // Z=26, AA=27), then an optional '$' and digits for the row, both made zero-based. For
    // example, "$B$7" gives column 1, row 6.
    orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override
    {
        orcus::spreadsheet::src_address_t result{0, 0, 0};
        size_t i = 0;
        auto skipDollar = [&] {
            if (i < address.size() && address[i] == '$')
                ++i;
        };
        skipDollar();
        qint64 column = 0;
        const size_t letters = i;
        for (; i < address.size() && ((address[i] >= 'A' && address[i] <= 'Z') || (address[i] >= 'a' && address[i] <= 'z'));
             ++i)
            column = qMin<qint64>(column * 26 + ((address[i] | 0x20) - 'a' + 1), 1 << 24);
        skipDollar();
        qint64 row = 0;
        const size_t digits = i;
        for (; i < address.size() && address[i] >= '0' && address[i] <= '9'; ++i)
            row = qMin<qint64>(row * 10 + (address[i] - '0'), 1 << 30);
        // Refused unless both letters and digits are present and nothing follows them, so "B", "7"
        // and "B7x" all fail. Row 0, as in "B0", fails as well.
        if (i == letters || i != address.size() || digits == i || column == 0 || row == 0)
            throw TStopReading{Kind::Damaged, u"a cell address that is none"_s};
        result.column = orcus::spreadsheet::col_t(column - 1);
        result.row = orcus::spreadsheet::row_t(row - 1);
        return result;
    }
    orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override
    {
        // A range without ':' is a single cell and is returned as both ends. "A1:C3" gives (column
        // 0, row 0) to (column 2, row 2).
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const auto a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// Gives the library the resolver, the shared-string store and one TSheet per sheet. It owns all of
// them, so they live as long as the reading does.
class TFactory final : public orcus::spreadsheet::iface::import_factory {
public:
    orcus::spreadsheet::iface::import_reference_resolver *get_reference_resolver(
        orcus::spreadsheet::formula_ref_context_t) override
    {
        return &fResolver;
    }

    explicit TFactory(int wantedSheet) { fCollected.wantedSheet = wantedSheet; fCollected.strings = &fStrings; }

    orcus::spreadsheet::iface::import_shared_strings *get_shared_strings() override { return &fStrings; }

    orcus::spreadsheet::iface::import_sheet *append_sheet(orcus::spreadsheet::sheet_t index,
                                                          std::string_view name) override
    {
        // More than 1024 sheets is treated as damage.
        if (fSheets.size() >= 1024)
            throw TStopReading{Kind::Damaged, u"too many sheets"_s};
        // Names are kept in sheet order, parallel to fSheets, so a lookup by name finds the first
        // sheet with that name.
        fNames.append(QString::fromUtf8(name.data(), qsizetype(qMin<size_t>(name.size(), 1024))));
        // The sheet keeps the library's index for comparison with wantedSheet. get_sheet(index)
        // uses the position in fSheets.
        fSheets.push_back(std::make_unique<TSheet>(fCollected, int(index)));
        return fSheets.back().get();
    }
    orcus::spreadsheet::iface::import_sheet *get_sheet(std::string_view name) override
    {
        const qsizetype at = fNames.indexOf(QString::fromUtf8(name.data(), qsizetype(name.size())));
        return at < 0 ? nullptr : fSheets[size_t(at)].get();
    }
    orcus::spreadsheet::iface::import_sheet *get_sheet(orcus::spreadsheet::sheet_t index) override
    {
        return index >= 0 && size_t(index) < fSheets.size() ? fSheets[size_t(index)].get() : nullptr;
    }
    void finalize() override {}

    // Public so that ReadSpreadsheet can read the cells and sheet names once the library returns.
    TCollected fCollected;
    QStringList fNames;

private:
    TResolver fResolver;
    TSharedStrings fStrings;
    std::vector<std::unique_ptr<TSheet>> fSheets;
};

// Reads four bytes at `at` as a little-endian number. The caller must make sure that at + 4 does
// not pass the end of the array.
quint32 Le32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Reads two bytes at `at` as a little-endian number, with the same precondition for at + 2.
quint16 Le16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// Reads the zip's directory before the library unpacks anything: what its parts say
// they unpack to must stay within the limit (a zip bomb says so, or its unpacking stops
// where it says). A directory that cannot be read is damage.
void CheckZipDirectory(const QByteArray &b, const QString &file)
{
    // Searches backwards, starting 22 bytes before the end and going at most 65535 bytes further,
    // for the record's four-byte mark, and takes the last one in the file. A file shorter than 22
    // bytes finds none and is damaged.
    qsizetype end = -1;
    for (qsizetype at = b.size() - 22; at >= 0 && at >= b.size() - 22 - 65535; --at)
        if (Le32(b, at) == 0x06054b50U) {
            end = at;
            break;
        }
    if (end < 0)
        throw TRateCardError(Kind::Damaged, file, u"no zip directory"_s);
    // The record gives the number of directory entries and the offset where the directory starts.
    const quint16 entries = Le16(b, end + 10);
    qint64 at = Le32(b, end + 16);
    qint64 total = 0;
    // Each entry must lie inside the bytes and begin with its mark. Its size field is added to a
    // running total that may not pass RateCardMaxUnpackedBytes. The step to the next entry is 46
    // bytes plus three length fields read from the entry.
    for (int i = 0; i < entries; ++i) {
        if (at < 0 || at + 46 > b.size() || Le32(b, at) != 0x02014b50U)
            throw TRateCardError(Kind::Damaged, file, u"the zip directory is broken"_s);
        total += Le32(b, at + 24);
        if (total > RateCardMaxUnpackedBytes)
            throw TRateCardError(Kind::TooLarge, file);
        at += 46 + qint64(Le16(b, at + 28)) + Le16(b, at + 30) + Le16(b, at + 32);
    }
}

// The spreadsheet library stops the whole program (an assertion) on some XML that is
// not well-formed, so every XML part is read through Qt's own reader first, and a file
// with a broken part is refused as damaged before the library sees it.
void CheckXmlParts(const QByteArray &bytes, const QString &file)
{
    // A TRateCardError passes through unchanged. Any std::exception from unpacking becomes a
    // Damaged error carrying at most 300 characters of its text.
    try {
        orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                              size_t(bytes.size()));
        orcus::zip_archive archive(&stream);
        archive.load();
        for (size_t i = 0; i < archive.get_file_entry_count(); ++i) {
            const std::string_view name = archive.get_file_entry_name(i);
            // Only parts named .xml or .rels are checked; all other parts are left to the library.
            if (!name.ends_with(".xml") && !name.ends_with(".rels"))
                continue;
            std::vector<unsigned char> content;
            if (!archive.read_file_entry(name, content))
                throw TRateCardError(Kind::Damaged, file, u"a part cannot be unpacked"_s);
            // the library hands the part back with a NUL after it
            QByteArray xml(reinterpret_cast<const char *>(content.data()), qsizetype(content.size()));
            if (xml.endsWith('\0'))
                xml.chop(1);
            // QXmlStreamReader reports a well-formedness error only once it reaches it, so every
            // token is read through to the end.
            QXmlStreamReader reader(xml);
            while (!reader.atEnd())
                reader.readNext();
            if (reader.hasError())
                throw TRateCardError(Kind::Damaged, file,
                                     u"%1: %2"_s.arg(QString::fromUtf8(name.data(), qsizetype(name.size())),
                                                     reader.errorString()));
        }
    } catch (const TRateCardError &) {
        throw;
    } catch (const std::exception &e) {
        throw TRateCardError(Kind::Damaged, file, QString::fromUtf8(e.what()).left(300));
    }
}

// The checks run in this order because the directory check needs only the raw bytes and refuses an
// oversized archive before CheckXmlParts unpacks anything.
TRateCardTable ReadSpreadsheet(const QByteArray &bytes, const QString &file, TRateCardFormat format, int sheet)
{
    CheckZipDirectory(bytes, file);
    CheckXmlParts(bytes, file);
    // One factory is used per read, and its cells and sheet names are taken out after the library
    // returns.
    TFactory factory(sheet);
    try {
        const std::string_view stream(bytes.constData(), size_t(bytes.size()));
        if (format == TRateCardFormat::Xlsx) {
            orcus::orcus_xlsx filter(&factory);
            filter.read_stream(stream);
        } else {
            orcus::orcus_ods filter(&factory);
            filter.read_stream(stream);
        }
    } catch (const TStopReading &stop) {
        // A limit or damage found inside a callback keeps its own kind. Every other failure is
        // reported as Damaged.
        throw TRateCardError(stop.kind, file, stop.detail);
    } catch (const std::exception &e) {
        throw TRateCardError(Kind::Damaged, file, QString::fromUtf8(e.what()).left(300));
    } catch (...) {
        throw TRateCardError(Kind::Damaged, file, u"unknown error"_s);
    }
    // The sheet number can only be checked after reading, once the names are known. The detail is
    // one-based, so zero-based sheet 2 is reported as sheet 3.
    if (sheet < 0 || sheet >= factory.fNames.size())
        throw TRateCardError(Kind::NoSuchSheet, file, QString::number(sheet + 1));

    TRateCardTable table;
    table.fileName = file;
    table.format = format;
    table.sheets = factory.fNames;
    table.sheet = sheet;
    // The table gets as many rows as the highest filled row plus one. Rows with no cells stay
    // empty, and each row reaches only to its last filled column, so rows can differ in length.
    // For example, cells at (0,0) and (3,2) give 4 rows, and row 3 has 3 cells.
    int rows = 0;
    for (const auto &[place, cell] : factory.fCollected.cells)
        rows = qMax(rows, place.first + 1);
    table.rows.resize(rows);
    for (const auto &[place, cell] : factory.fCollected.cells) {
        QList<TRateCardCell> &row = table.rows[place.first];
        if (row.size() <= place.second)
            row.resize(place.second + 1);
        row[place.second] = cell;
    }
    return table;
}

// ---- text ---------------------------------------------------------------------------

// The separator is the one of ';', tab and ',' that the header holds most often (in
// that order where they tie): a zone name rarely holds one.
QChar DetectSeparator(const QString &text)
{
    // Takes the first line that is not blank. Lines end at \n or \r, so a \r\n pair leaves an
    // empty line between them, which is skipped. If there is no such line, the counts below are
    // all zero.
    qsizetype start = 0;
    QStringView header;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        header = QStringView(text).mid(start, end - start);
        if (!header.trimmed().isEmpty())
            break;
        start = end + 1;
    }
    // Only a count strictly above the best so far wins, so a tie keeps the earlier of ';', tab and
    // ','. A header holding none of them gives ';'.
    QChar best = u';';
    qsizetype most = 0;
    for (QChar c : {QChar(u';'), QChar(u'\t'), QChar(u',')}) {
        const qsizetype n = header.count(c);
        if (n > most) {
            most = n;
            best = c;
        }
    }
    return best;
}

TRateCardTable ReadText(const QString &text, const QString &file)
{
    TRateCardTable table;
    table.fileName = file;
    // The separator is kept in the table because ParseRateCard uses it later to settle the decimal
    // mark.
    table.separator = DetectSeparator(text);
    TCSVReader reader;
    reader.SetCommaSeparator(table.separator);
    reader.SetQuoteDelimiter(u'"');
    // a tab is a blank the reader would trim away with the separator itself
    reader.SetTrimBlanks(table.separator != u'\t');
    // Any CsvError while loading is reported as TooLarge.
    try {
        reader.LoadFromString(text);
    } catch (const CsvError &) {
        throw TRateCardError(Kind::TooLarge, file);
    }
    // The reader counts only the lines it accepted; blank ones come back as errors in
    // source order, and are put back here so that row numbers are the file's.
    QSet<int> blank;
    // The source line index is taken from each error text after its first five characters.
    for (const QString &e : reader.Errors())
        blank.insert(e.mid(5).toInt());
    const int lines = reader.Linescount();
    // The first line is the header, so at most RateCardMaxRows lines may follow it.
    if (lines - 1 > RateCardMaxRows)
        throw TRateCardError(Kind::TooManyRows, file);
    int source = 0;
    for (int i = 0; i < lines; ++i) {
        while (blank.contains(source)) {
            table.rows.append(QList<TRateCardCell>());
            ++source;
        }
        const QStringList values = reader.GetLine(i);
        if (values.size() > RateCardMaxColumns)
            throw TRateCardError(Kind::TooManyColumns, file);
        QList<TRateCardCell> row;
        row.reserve(values.size());
        for (const QString &v : values)
            row.append({table.separator == u'\t' ? v.trimmed() : v, std::nullopt});
        table.rows.append(row);
        ++source;
    }
    return table;
}

// There is one pattern for each decimal mark, and each is built once and then shared.
const QRegularExpression &NumberPattern(QChar decimal)
{
    // digits with an optional fraction; or groups of three after one to three digits,
    // separated by the other mark or a blank, with an optional fraction
    static const QRegularExpression comma(
        u"^(?:\\d+|\\d{1,3}(?:\\.\\d{3})+|\\d{1,3}(?: \\d{3})+)(?:,\\d+)?$"_s);
    static const QRegularExpression point(
        u"^(?:\\d+|\\d{1,3}(?:,\\d{3})+|\\d{1,3}(?: \\d{3})+)(?:\\.\\d+)?$"_s);
    return decimal == u',' ? comma : point;
}

} // namespace

// Accepts only plain unsigned numbers in the given convention, with no exponent or currency.
// Non-breaking and narrow spaces count as blanks. With ',' as the decimal mark, "1.250,5" gives
// 1250.5 and "1,250" gives 1.25. With '.', "1,250" gives 1250.
std::optional<double> ParseRateCardNumber(const QString &text, QChar decimal)
{
    QString t = text.trimmed();
    t.replace(QChar(0x00a0), u' ').replace(QChar(0x202f), u' ');
    // Empty text, or text longer than 64 characters, gives no number before any matching is done.
    if (t.isEmpty() || t.size() > 64 || !NumberPattern(decimal).match(t).hasMatch())
        return std::nullopt;
    const QChar group = decimal == u',' ? u'.' : u',';
    t.remove(group).remove(u' ');
    t.replace(decimal, u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Counts how many texts read as a number with each mark and takes the mark that more of them
// accept. For example, "2,5" and "12,75" read only with ',', so ',' wins 2 to 0.
QChar DetectDecimalSeparator(const QStringList &texts, QChar separator)
{
    int comma = 0, point = 0, differ = 0;
    for (const QString &t : texts) {
        const std::optional<double> c = ParseRateCardNumber(t, u',');
        const std::optional<double> p = ParseRateCardNumber(t, u'.');
        comma += c ? 1 : 0;
        point += p ? 1 : 0;
        differ += (c && p && *c != *p) ? 1 : 0;
    }
    if (comma != point)
        return comma > point ? u',' : u'.';
    // "1,250" reads both ways: the file's separator tells which convention it follows
    Q_UNUSED(differ);
    // On a tie, including when there are no texts at all, the file's separator decides: a
    // comma-separated file gives '.', and any other separator gives ','.
    return separator == u',' ? u'.' : u',';
}

// Writes up to 15 significant digits, switching to fixed notation with six decimals when that
// would need an exponent, then puts in the decimal mark. 12.5 with ',' gives "12,5", and 1e20
// gives "100000000000000000000.000000".
QString FormatRateCardNumber(double value, QChar decimal)
{
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e'))
        s = QString::number(value, 'f', 6);
    if (decimal != u'.')
        s.replace(u'.', decimal);
    return s;
}

TRateCardTable ReadRateCardBytes(const QByteArray &bytes, const QString &fileName, int sheet)
{
    // A file that begins with these four bytes is read as a spreadsheet archive. Its size is
    // checked against the spreadsheet limit before anything else is done.
    if (bytes.startsWith("PK\x03\x04")) {
        if (bytes.size() > RateCardMaxSpreadsheetBytes)
            throw TRateCardError(Kind::TooLarge, fileName);
        // The parts tell the two apart: an .ods names its type in "mimetype", an .xlsx
        // has "[Content_Types].xml".
        const bool ods = bytes.left(256).contains("application/vnd.oasis.opendocument.spreadsheet");
        const bool xlsx = bytes.contains("[Content_Types].xml");
        if (!ods && !xlsx)
            throw TRateCardError(Kind::NotATable, fileName);
        return ReadSpreadsheet(bytes, fileName, ods ? TRateCardFormat::Ods : TRateCardFormat::Xlsx, sheet);
    }
    // Every other file is read as text, under the CSV reader's own size limit.
    if (bytes.size() > TCSVReader::MaxFileSize)
        throw TRateCardError(Kind::TooLarge, fileName);
    // A NUL in the first 4096 bytes means the file is not text, unless the bytes begin with either
    // of the two byte pairs checked here.
    if (bytes.left(4096).contains('\0') && !bytes.startsWith("\xff\xfe") && !bytes.startsWith("\xfe\xff"))
        throw TRateCardError(Kind::NotATable, fileName);
    const QString text = TCSVReader::DecodeText(bytes);
    if (text.trimmed().isEmpty())
        throw TRateCardError(Kind::Empty, fileName);
    // A text file has a single table, so any sheet but the first is refused, and the sheet is
    // reported one-based.
    if (sheet != 0)
        throw TRateCardError(Kind::NoSuchSheet, fileName, QString::number(sheet + 1));
    return ReadText(text, fileName);
}

// Failures to open or read become CannotRead with the system's message. Everything else is decided
// by ReadRateCardBytes.
TRateCardTable ReadRateCardFile(const QString &path, int sheet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TRateCardError(Kind::CannotRead, path, file.errorString());
    // read one byte past the larger limit, so that a larger file is known as one
    const QByteArray bytes = file.read(qMax(RateCardMaxSpreadsheetBytes, TCSVReader::MaxFileSize) + 1);
    if (file.error() != QFile::NoError)
        throw TRateCardError(Kind::CannotRead, path, file.errorString());
    return ReadRateCardBytes(bytes, path, sheet);
}

// The first row that is not empty is the header, column 0 holds the weights, and each later column
// is one zone named in the header. Problems carry one-based row and column numbers. An all-blank
// table gives a card with no zones.
TRateCard ParseRateCard(const TRateCardTable &table, bool skipProblems)
{
    using P = TRateCardProblem::Kind;
    TRateCard card;
    card.fileName = table.fileName;
    int headerRow = 0;
    while (headerRow < table.rows.size()) {
        bool any = false;
        for (const TRateCardCell &c : table.rows[headerRow])
            any = any || !c.isEmpty();
        if (any)
            break;
        ++headerRow;
    }
    if (headerRow >= table.rows.size())
        return card;
    const QList<TRateCardCell> &header = table.rows[headerRow];
    // A numeric title cell is written with '.', because the file's decimal mark is not known yet
    // at this point.
    card.title = header.value(0).number ? FormatRateCardNumber(*header[0].number, u'.') : header.value(0).text.trimmed();

    int columns = int(header.size());
    for (int r = headerRow + 1; r < table.rows.size(); ++r)
        columns = qMax(columns, int(table.rows[r].size()));

    // the decimal separator of the file's text cells
    QStringList texts;
    for (int r = headerRow + 1; r < table.rows.size(); ++r)
        for (const TRateCardCell &c : table.rows[r])
            if (!c.number && !c.text.trimmed().isEmpty())
                texts.append(c.text);
    // Only text cells below the header vote, since numeric cells need no mark. A table with a null
    // separator is treated as ';' and so falls to ',' on a tie.
    card.decimal = DetectDecimalSeparator(texts, table.separator.isNull() ? QChar(u';') : table.separator);

    auto cellValue = [&](const TRateCardCell &c) -> std::optional<double> {
        return c.number ? c.number : ParseRateCardNumber(c.text, card.decimal);
    };
    // Weights and prices must be above zero and at most RateCardMaxValue, so zero and negative
    // numbers are out of range.
    auto usable = [](double v) { return v > 0 && v <= RateCardMaxValue; };

    // columns: one zone each, unless its name is missing or repeated
    QList<int> zoneOfColumn(columns, -1);
    QHash<QString, int> seenNames;
    QList<bool> columnBlocked(columns, false);
    // Column 0 holds the weights and is never a zone. A column without a name is blocked, and is
    // reported only when some cell below it holds data. Names are compared case-folded, so "Zone
    // A" and "zone a" clash and the second is blocked. Each zone keeps its one-based column.
    for (int c = 1; c < columns; ++c) {
        const TRateCardCell cell = header.value(c);
        const QString name = cell.number ? FormatRateCardNumber(*cell.number, card.decimal) : cell.text.trimmed();
        bool hasData = false;
        for (int r = headerRow + 1; r < table.rows.size() && !hasData; ++r)
            hasData = !table.rows[r].value(c).isEmpty();
        if (name.isEmpty()) {
            if (hasData)
                card.problems.append({P::NoZoneName, headerRow + 1, c + 1, QString()});
            columnBlocked[c] = true;
            continue;
        }
        const QString folded = name.toCaseFolded();
        if (seenNames.contains(folded)) {
            card.problems.append({P::ZoneTwice, headerRow + 1, c + 1, name});
            columnBlocked[c] = true;
            continue;
        }
        seenNames.insert(folded, c);
        zoneOfColumn[c] = int(card.zones.size());
        card.zones.append({name, c + 1, {}});
    }

    // rows: a weight and the prices; problems are collected first, so that without
    // skipping nothing of a row or column with a problem is taken
    QHash<double, int> seenWeights;
    struct Pending {
        int zone;
        TRateCardPrice price;
    };
    QList<Pending> pending;
    for (int r = headerRow + 1; r < table.rows.size(); ++r) {
        const QList<TRateCardCell> &row = table.rows[r];
        // Only cells in columns that are not blocked count as prices here.
        bool anyPrice = false;
        for (int c = 1; c < row.size(); ++c)
            anyPrice = anyPrice || (!columnBlocked.value(c, true) && !row[c].isEmpty());
        const TRateCardCell weightCell = row.value(0);
        // A row without a weight is counted as read, and as a problem, only when it holds a price
        // in an open column. Otherwise it is skipped without a word.
        if (weightCell.isEmpty()) {
            if (anyPrice) {
                ++card.rowsRead;
                card.problems.append({P::NoWeight, r + 1, 1, QString()});
            }
            continue;
        }
        ++card.rowsRead;
        const std::optional<double> weight = cellValue(weightCell);
        // A bad weight still counts the row as read, but none of its prices are taken. A number
        // out of range is OutOfRange; text that is no number is NotANumber.
        if (!weight || !usable(*weight)) {
            card.problems.append({weight ? P::OutOfRange : P::NotANumber, r + 1, 1, weightCell.text.trimmed()});
            continue;
        }
        // A repeated weight is reported at its later row, and the row that came first keeps it.
        if (seenWeights.contains(*weight)) {
            card.problems.append({P::WeightTwice, r + 1, 1, FormatRateCardNumber(*weight, card.decimal)});
            continue;
        }
        seenWeights.insert(*weight, r);
        for (int c = 1; c < row.size(); ++c) {
            if (columnBlocked.value(c, true) || row[c].isEmpty())
                continue;
            const std::optional<double> price = cellValue(row[c]);
            if (!price || !usable(*price)) {
                card.problems.append({price ? P::OutOfRange : P::NotANumber, r + 1, c + 1,
                                      row[c].number ? FormatRateCardNumber(*row[c].number, card.decimal)
                                                    : row[c].text.trimmed()});
                continue;
            }
            // Every open column has a zone index in zoneOfColumn, and each price carries that
            // index until it is placed.
            pending.append(Pending{zoneOfColumn[c], {*weight, *price}});
        }
    }
    if (!skipProblems && !card.problems.isEmpty())
        return card; // the zones are named, the prices wait for the problems to be settled
    for (const Pending &p : pending)
        card.zones[p.zone].prices.append(p.price);
    // Within each zone, prices are ordered by weight whatever the row order in the file. Weights
    // are unique across the card, so no two prices tie.
    for (TRateCardZone &zone : card.zones)
        std::sort(zone.prices.begin(), zone.prices.end(),
                  [](const TRateCardPrice &a, const TRateCardPrice &b) { return a.weight < b.weight; });
    return card;
}

} // namespace tarvio
