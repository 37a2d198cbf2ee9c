#pragma once

// Reading a rate card: a table whose first row names the zones (the first cell is any
// title) and whose further rows hold a weight and one price per zone. It comes as
// delimited text (';', ',' or tab, found from the header), or as the first or a chosen
// sheet of an .xlsx or .ods spreadsheet.
//
// Files come from anywhere. The reader refuses, with a message naming the file, text
// files beyond the CSV reader's size, spreadsheets whose parts unpack to more than
// MaxUnpackedBytes, tables beyond MaxRows data rows or MaxColumns columns, and anything
// the spreadsheet library or an XML reader finds damaged (a shared string that is not
// there, a part that is not well-formed XML, a broken
// zip). Formula cells are read by the result the spreadsheet stored with them; one
// without a stored result is a cell that is not a number.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace tarvio {

constexpr int RateCardMaxRows = 100000;
constexpr int RateCardMaxColumns = 1000;
// What all parts of a spreadsheet may unpack to together.
constexpr qint64 RateCardMaxUnpackedBytes = 256LL * 1024 * 1024;
// The largest spreadsheet file read at all.
constexpr qint64 RateCardMaxSpreadsheetBytes = 32LL * 1024 * 1024;
// The most a weight or a price may be, as in the price dialog.
constexpr double RateCardMaxValue = 999999999.0;

class TRateCardError : public std::exception {
public:
    enum class Kind {
        CannotRead,     // detail: the system's reason
        TooLarge,       // the file itself, or what a spreadsheet unpacks to
        TooManyRows,    // more than RateCardMaxRows data rows
        TooManyColumns, // more than RateCardMaxColumns columns
        Damaged,        // detail: what the spreadsheet library found
        NoSuchSheet,    // detail: the sheet asked for
        NotATable,      // neither text nor a spreadsheet
        Empty,          // no line at all
    };
    TRateCardError(Kind kind, const QString &file, const QString &detail = QString());
    Kind kind() const { return fKind; }
    QString file() const { return fFile; }
    QString detail() const { return fDetail; }
    // One English sentence naming the file, for the command-line tools.
    QString message() const;
    const char *what() const noexcept override { return fWhat.constData(); }

private:
    Kind fKind;
    QString fFile;
    QString fDetail;
    QByteArray fWhat;
};

enum class TRateCardFormat { Csv, Xlsx, Ods };

struct TRateCardCell {
    QString text;
    // A number cell of a spreadsheet (or a formula's stored number); text cells and
    // every cell of a CSV file have none and are read as numbers later.
    std::optional<double> number;
    bool isEmpty() const { return !number && text.trimmed().isEmpty(); }
};

// The raw table of a file: rows as the file holds them (row 0 the first row, blank
// lines of a CSV file and empty spreadsheet rows included, so that row numbers are the
// file's own).
struct TRateCardTable {
    QString fileName;
    TRateCardFormat format = TRateCardFormat::Csv;
    QStringList sheets; // the sheets of a spreadsheet, in order
    int sheet = 0;      // the one read
    QChar separator;    // a CSV file's separator
    QList<QList<TRateCardCell>> rows;
};

// Reads the file; `sheet` picks a spreadsheet's sheet (0 the first). Throws
// TRateCardError.
TRateCardTable ReadRateCardFile(const QString &path, int sheet = 0);
// The same for the bytes of a file called `fileName` (the name is used in messages).
TRateCardTable ReadRateCardBytes(const QByteArray &bytes, const QString &fileName, int sheet = 0);

// A cell that is not what its place needs, by row and column of the file (both from 1).
struct TRateCardProblem {
    enum class Kind {
        NotANumber,     // text where a weight or price belongs
        OutOfRange,     // a number, but 0 or less, or above RateCardMaxValue
        NoWeight,       // prices in a row whose weight cell is empty
        WeightTwice,    // the weight of an earlier row again
        ZoneTwice,      // a zone name of an earlier column again
        NoZoneName,     // prices in a column whose header cell is empty
    };
    Kind kind;
    int row = 0;
    int column = 0;
    QString text;
    bool operator==(const TRateCardProblem &) const = default;
};

struct TRateCardPrice {
    double weight = 0;
    double price = 0;
    bool operator==(const TRateCardPrice &) const = default;
};

struct TRateCardZone {
    QString name;
    int column = 0; // of the file, from 1
    QList<TRateCardPrice> prices; // by ascending weight
};

// A table read as a rate card.
struct TRateCard {
    QString fileName;
    QString title; // the first cell
    QList<TRateCardZone> zones;
    QList<TRateCardProblem> problems;
    // The decimal separator found for the file's text cells ('.' or ',').
    QChar decimal = u'.';
    int rowsRead = 0; // data rows with a weight or a price
};

// Turns the table into zones and prices. With `skipProblems` the cells listed as
// problems are left out (a row without a usable weight, a column without a usable
// name, a price that is not one) and still listed; otherwise they are listed and
// nothing of their row or column is taken either.
TRateCard ParseRateCard(const TRateCardTable &table, bool skipProblems = false);

// The decimal separator a set of number texts is written with: ',' or '.'; the one
// that reads more of them, and where both read all of them alike the one that fits
// the separator (',' beside ';' and tab, '.' beside ',').
QChar DetectDecimalSeparator(const QStringList &texts, QChar separator);

// A text as a number with this decimal separator; grouping by the other one (or by
// blanks) is taken only in its proper places ("1.250,50", "1 250"). Nothing for
// anything else.
std::optional<double> ParseRateCardNumber(const QString &text, QChar decimal);

// The number as the exports write it: up to 15 significant digits, no grouping.
QString FormatRateCardNumber(double value, QChar decimal);

} // namespace tarvio
