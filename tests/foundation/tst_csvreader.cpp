/*
 * Exercises TCSVReader from the outside: splitting text into lines and fields under different
 * separator, quote and trimming settings, header lookups, the per-value and per-cell events,
 * copying into a grid, decoding bytes from files and devices, size limits, and the state left
 * after failures. TMemoryGrid stands in for a grid and throws whenever the reader breaks the grid
 * contract, and TFailingDevice fails every read. The literalSplit helper is a slow reference
 * splitter that a randomized test compares the reader against. Most tests set the separator to ';'
 * because the default is ','. Some tests switch the default locale, so cleanup restores it after
 * each test.
 */
#include "foundation/csvreader.h"
#include "foundation/numbers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <stdexcept>
#include <tuple>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

using namespace tarvio;

using Lines = QList<QStringList>;

namespace {

// What a cell holds when nothing was ever written to it.
const QString Unset = QStringLiteral("<unset>");

// A grid in memory that insists on the contract: at least one column and row, fewer
// fixed columns than columns, cells inside the counts. It can also refuse the n-th write.
class TMemoryGrid final : public TStringGrid {
public:
    // The counts start at one because the setters reject anything smaller. Tests assign these
    // fields directly to imitate a grid already in use, bypassing the checks.
    int cols = 1;
    int rows = 1;
    int fixedCols = 0;
    // Counts only accepted writes. failAtWrite is compared before the increment, so a value of 3
    // lets three writes through and refuses the fourth call, and -1 never matches.
    int writes = 0;
    int failAtWrite = -1;
    // When false, writes are counted but not kept, so a copy of millions of cells does not fill
    // the hash.
    bool storeCells = true;
    // Keyed by (column, row). A missing key reads as Unset in table().
    QHash<std::pair<int, int>, QString> cells;

    // Shrinking drops every stored cell that now lies outside, so stale cells cannot show up in
    // table().
    void SetColCount(int count) override
    {
        if (count < 1)
            throw std::invalid_argument("column count below one");
        cols = count;
        dropOutside();
    }
    void SetRowCount(int count) override
    {
        if (count < 1)
            throw std::invalid_argument("row count below one");
        rows = count;
        dropOutside();
    }
    // The check is made against the current column count, so a caller must set the columns before
    // raising the fixed columns to a value that only the new count allows.
    void SetFixedCols(int count) override
    {
        if (count < 0 || count >= cols)
            throw std::invalid_argument("fixed columns out of range");
        fixedCols = count;
    }
    // The bounds check comes first, so an out-of-range write throws out_of_range even on the write
    // that would have been refused.
    void SetCell(int col, int row, const QString &value) override
    {
        if (col < 0 || col >= cols || row < 0 || row >= rows)
            throw std::out_of_range("cell outside the grid");
        if (writes == failAtWrite)
            throw std::runtime_error("cell refused");
        ++writes;
        if (storeCells)
            cells[{col, row}] = value;
    }

    // Builds rows top to bottom with exactly cols entries each, which makes unwritten and stale
    // cells visible in comparisons.
    Lines table() const
    {
        Lines t;
        for (int r = 0; r < rows; ++r) {
            QStringList line;
            for (int c = 0; c < cols; ++c)
                line << cells.value({c, r}, Unset);
            t << line;
        }
        return t;
    }

private:
    // erase returns the next iterator, so the loop only advances by hand when it keeps a cell.
    // Example: shrinking to 1×1 removes a cell stored at (4,4).
    void dropOutside()
    {
        for (auto it = cells.begin(); it != cells.end();) {
            if (it.key().first >= cols || it.key().second >= rows)
                it = cells.erase(it);
            else
                ++it;
        }
    }
};

// A device whose every read fails, as a broken disk or network share would.
class TFailingDevice final : public QIODevice {
protected:
    // Returning -1 signals a read error to QIODevice, and the error string gives the reader
    // something to report.
    qint64 readData(char *, qint64) override
    {
        setErrorString(QStringLiteral("simulated read failure"));
        return -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// Snapshots every line through GetLine, so whole contents can be compared in one QCOMPARE.
Lines content(const TCSVReader &reader)
{
    Lines lines;
    for (int i = 0; i < reader.Linescount(); ++i)
        lines << reader.GetLine(i);
    return lines;
}

// QtTest macros return from this helper only, so a failure is recorded but the calling test goes
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The splitting rules of one line, written down as literally as possible (1-based
// positions, repeated deletion of doubled quotes) and slowly: the reader must agree with
// this on any line.
QStringList literalSplit(const QString &source, QChar q, QChar s, bool trim, bool &rejected)
{
    // Strips code units up to 0x20 from both ends, so tabs and control characters go but a
    // no-break space stays. This differs from QString::trimmed.
    const auto trimmed = [](const QString &t) {
        int b = 0;
        int e = int(t.size());
        while (b < e && t[b].unicode() <= 0x20)
            ++b;
        while (e > b && t[e - 1].unicode() <= 0x20)
            --e;
        return t.mid(b, e - b);
    };
    // A line that is empty after trimming is rejected even when trimming is off, which matches the
    // row "blank line rejected without trimming".
    rejected = trimmed(source).isEmpty();
    if (rejected)
        return {};
    const QString line = trim ? trimmed(source) : source;
    const QString qs = QString(q) + s;
    const QString qq = QString(q) + q;
    QStringList values;
    // P is a 1-based position in the line, and each pass of the loop consumes one field.
    int P = 1;
    while (P <= line.size()) {
        if (trim) {
            // Only spaces are skipped before a field, not tabs or control characters; those are
            // removed only at the ends of the whole line.
            while (P <= line.size() && line[P - 1] == u' ')
                ++P;
        }
        // A field is quoted only if the quote is the first character after the skipped spaces.
        const bool quoted = P <= line.size() && line[P - 1] == q;
        if (quoted)
            ++P;
        const QString R = line.mid(P - 1);
        int L = -1;
        // L becomes the 0-based length of the value. A quoted field ends at a quote followed by
        // the separator, unless that quote completes a doubled pair, or at a quote that is the
        // last character. Example: for `"a""b";c`, R is `a""b";c`; at k=5 the pair `";` matches
        // and the preceding pair `b"` is not doubled, so L=4.
        for (int k = 1; k <= R.size() && L < 0; ++k) {
            if (quoted) {
                if (R.mid(k - 1, 2) == qs && R.mid(qMax(k - 2, 0), 2) != qq)
                    L = k - 1;
                else if (k == R.size() && R[k - 1] == q)
                    L = k - 1;
            } else if (R[k - 1] == s) {
                L = k - 1;
            }
        }
        // No end was found, so the field takes the rest of the line.
        if (L < 0)
            L = int(R.size());
        QString value = R.left(L);
        // Deleting one quote from each doubled pair, over and over, collapses any run of quotes to
        // one. Four quotes give one, not two, as the row "four quotes give one" expects.
        if (quoted) {
            qsizetype at;
            while ((at = value.indexOf(qq)) >= 0)
                value.remove(at, 1);
        }
        values << value;
        // P+L+1 steps over an unquoted field's separator, or lands just past a quoted field's
        // closing quote. A trailing separator leaves P one past the end, so no empty field is
        // added. Example: "a;b;" yields only a and b.
        P = P + L + 1;
        // After a closing quote the following separator is consumed. In the `"a""b";c` example P
        // reaches the separator and moves on to c.
        if (quoted && P <= line.size() && line[P - 1] == s)
            ++P;
    }
    return values;
}

} // namespace

// The temporary directory holds the files written by the tests and is removed with the test
// object.
class TestCsvReader : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;

    QString path(const QString &name) const { return fDir.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(fDir.isValid()); }
    // Runs after every test function and puts the C locale back, because some tests switch the
    // default to German.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Deleting the owner must delete the reader, which the QPointer shows by turning null. A
    // reader with no lines reports -1 fields.
    void create_setsDefaultsAndOwner()
    {
        auto owner = new QObject;
        QPointer<TCSVReader> reader = new TCSVReader(owner);
        QCOMPARE(reader->QuoteDelimiter(), QChar(u'"'));
        QCOMPARE(reader->CommaSeparator(), QChar(u','));
        QVERIFY(reader->TrimBlanks());
        QVERIFY(!reader->AddNumbersColumn());
        QVERIFY(reader->Grid() == nullptr);
        QVERIFY(!reader->OnAddValue());
        QVERIFY(!reader->OnBeforeCopyToGrid());
        QCOMPARE(reader->Linescount(), 0);
        QCOMPARE(reader->Fieldscount(), -1);
        QCOMPARE(reader->Errorcount(), 0);
        QVERIFY(reader->Fieldnames().isEmpty());
        delete owner;
        QVERIFY(reader.isNull());
    }

    // ---- splitting ---------------------------------------------------------------------

    void loadFromString_splitsLinesAndFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QChar>("quote");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QStringList>("errors");

        const QChar semi = u';';
        const QChar dq = u'"';
        // Rows default to separator ';', quote '"', trimming on and no errors. Errors are named
        // "Line N", where N counts every source line from zero, rejected ones included.
        const auto row = [](const char *name, const QString &text, const Lines &lines,
                            const QStringList &errors = {}, QChar sep = u';', QChar quote = u'"', bool trim = true) {
            QTest::newRow(name) << text << sep << quote << trim << lines << errors;
        };
        const auto nul = QString(QChar(u'\0'));

        // fields and separators
        row("price header and line", u"Gewicht;Preis;\n1,5;4,90"_qs, {{"Gewicht", "Preis"}, {"1,5", "4,90"}});
        row("trailing separator adds no field", u"a;b;"_qs, {{"a", "b"}});
        row("leading separator gives empty first field", u";a"_qs, {{"", "a"}});
        row("adjacent separators give empty field", u"a;;b"_qs, {{"a", "", "b"}});
        row("separators only", u";;;"_qs, {{"", "", ""}});
        row("ragged lines are kept", u"a;b\n1\n1;2;3"_qs, {{"a", "b"}, {"1"}, {"1", "2", "3"}});
        row("comma by default", u"1,\"2,5\",3"_qs, {{"1", "2,5", "3"}}, {}, u',');
        row("tab separator", u"a\tb\t\tc"_qs, {{"a", "b", "", "c"}}, {}, u'\t');
        // trimming removes control characters too, the tab of an empty first field included
        row("tab separator loses leading empty field", u"\ta\tb"_qs, {{"a", "b"}}, {}, u'\t');

        // blanks
        row("blanks before field dropped, before separator kept", u"  a ; b ;c  "_qs, {{"a ", "b ", "c"}});
        row("no trimming keeps all blanks", u"  a ; b "_qs, {{"  a ", " b "}}, {}, semi, dq, false);
        row("no trimming: blank before quote makes plain field", u" \"a\";b"_qs, {{" \"a\"", "b"}}, {}, semi, dq,
            false);
        row("control characters trimmed", u"\x01" "a;b\x1f"_qs, {{"a", "b"}});
        row("no-break space is not a blank", u"\u00a0a"_qs, {{u"\u00a0a"_qs}});

        // quoting
        row("quoted field holds separator", u"\"a;b\";c"_qs, {{"a;b", "c"}});
        row("quote after blanks opens quoted field", u"a;  \"b;c\";d"_qs, {{"a", "b;c", "d"}});
        row("quoted field ending the line", u"a;\"b\""_qs, {{"a", "b"}});
        row("empty quoted fields", u"\"\";\"\""_qs, {{"", ""}});
        row("doubled quote gives one", u"\"a\"\"b\";c"_qs, {{"a\"b", "c"}});
        row("four quotes give one", u"\"a\"\"\"\"b\";c"_qs, {{"a\"b", "c"}});
        row("three quotes alone give one", u"\"\"\""_qs, {{"\""}});
        row("quotes in plain field stay", u"a\"\"b;c\""_qs, {{"a\"\"b", "c\""}});
        // A quote closes a field only when the separator follows it directly. Here the letter
        // after the quote keeps the field open to the end of the line.
        row("letter after closing quote runs to line end", u"\"ab\"c;d"_qs, {{"ab\"c;d"}});
        row("blank after closing quote runs to line end", u"\"ab\" ;c"_qs, {{"ab\" ;c"}});
        row("escaped quote before closing quote runs to line end", u"\"ab\"\"\";x"_qs, {{"ab\";x"}});
        // Quotes never span a line break. An unterminated field stops at the break, and the next
        // line is split on its own.
        row("unterminated quote runs to line end", u"\"abc;d\ne"_qs, {{"abc;d"}, {"e"}});
        row("line break inside quotes ends the line", u"\"a\nb\";c"_qs, {{"a"}, {"b\"", "c"}});
        row("other quote character", u"'a;b';\"c;d\""_qs, {{"a;b", "\"c", "d\""}}, {}, semi, u'\'');
        // a silly setting, but it must still end
        row("quote equal to separator", u";a;;b"_qs, {{"a", "b"}}, {}, semi, semi);

        // line ends and blank lines
        row("LF", u"a\nb"_qs, {{"a"}, {"b"}});
        row("CR LF", u"a\r\nb\r\n"_qs, {{"a"}, {"b"}});
        row("CR", u"a\rb\r"_qs, {{"a"}, {"b"}});
        row("LF CR is two breaks", u"a\n\rb"_qs, {{"a"}, {"b"}}, {"Line 1"});
        row("CR CR LF is two breaks", u"a\r\r\nb"_qs, {{"a"}, {"b"}}, {"Line 1"});
        row("break at the end adds no line", u"a\n"_qs, {{"a"}});
        row("two breaks at the end add a blank line", u"a\n\n"_qs, {{"a"}}, {"Line 1"});
        row("empty text", QString(), {});
        // The CR LF pair counts as one break, so there are three blank lines, numbered 0 to 2. The
        // loader rejects all of them and accepts no lines.
        row("blank lines only", u"\n \n\t\r\n"_qs, {}, {"Line 0", "Line 1", "Line 2"});
        row("blank lines before header", u"\n\nh1;h2\nx;y"_qs, {{"h1", "h2"}, {"x", "y"}}, {"Line 0", "Line 1"});
        row("blank line rejected without trimming", u"a\n \t \nb"_qs, {{"a"}, {"b"}}, {"Line 1"}, semi, dq, false);
        // Nothing after a NUL is read, not even the remainder of its own line, as the next row
        // shows.
        row("NUL ends the text", u"a;b\n"_qs + nul + u"c;d"_qs, {{"a", "b"}});
        row("NUL mid-line", u"a;b"_qs + nul + u";c\nd"_qs, {{"a", "b"}});
    }
    // Also checks that Fieldscount equals the size of the first accepted line, or -1 when no line
    // was accepted.
    void loadFromString_splitsLinesAndFields()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(QChar, quote);
        QFETCH(bool, trim);
        QFETCH(Lines, lines);
        QFETCH(QStringList, errors);

        TCSVReader reader;
        reader.SetCommaSeparator(separator);
        reader.SetQuoteDelimiter(quote);
        reader.SetTrimBlanks(trim);
        reader.LoadFromString(text);
        QCOMPARE(content(reader), lines);
        QCOMPARE(reader.Errors(), errors);
        QCOMPARE(reader.Errorcount(), errors.size());
        QCOMPARE(reader.Linescount(), lines.size());
        QCOMPARE(reader.Fieldscount(), lines.isEmpty() ? -1 : int(lines.first().size()));
    }

    // The reader against the literal rules, on many random lines of the characters that
    // matter, under several settings (a quote equal to the separator included).
    void loadFromString_agreesWithLiteralRules()
    {
        // Doubled separators and quotes make those characters more likely. The tab and the 0x01
        // character exercise trimming.
        const QString alphabet = u"ab ;;\"\"',\t\x01"_qs;
        // The quote-equals-separator and space-as-separator dialects stress the rules where
        // quoting and blank skipping overlap.
        const std::tuple<QChar, QChar, bool> dialects[] = {
            {u';', u'"', true}, {u';', u'"', false}, {u',', u'\'', true}, {u';', u';', true}, {u' ', u'"', true}};
        // A fixed seed makes every run draw the same lines, so a failure can be repeated.
        QRandomGenerator rng(20240611);
        for (const auto &[sep, quote, trim] : dialects) {
            for (int round = 0; round < 300; ++round) {
                QStringList source;
                // Each case has 1 to 7 lines of 0 to 13 characters, and the line breaks are chosen
                // at random.
                const int count = rng.bounded(1, 8);
                for (int i = 0; i < count; ++i) {
                    QString line;
                    const int len = rng.bounded(0, 14);
                    for (int j = 0; j < len; ++j)
                        line += alphabet[rng.bounded(int(alphabet.size()))];
                    source << line;
                }
                const QString breaks[] = {u"\n"_qs, u"\r\n"_qs, u"\r"_qs};
                QString text;
                for (const QString &line : source) {
                    // CR, then an empty line ended by LF, would read as one CR LF break
                    const QString &lineBreak = breaks[rng.bounded(3)];
                    // Writing CR LF after the empty line yields CR, CR LF: two breaks, so the
                    // empty line keeps its own place and number.
                    const bool merges = line.isEmpty() && text.endsWith(u'\r') && lineBreak == u"\n";
                    text += line + (merges ? u"\r\n"_qs : lineBreak);
                }

                Lines expectedLines;
                QStringList expectedErrors;
                // Expected error numbers use the source index, so rejected lines count just as
                // they do in the reader.
                for (int i = 0; i < source.size(); ++i) {
                    bool rejected = false;
                    const QStringList values = literalSplit(source[i], quote, sep, trim, rejected);
                    if (rejected)
                        expectedErrors << u"Line %1"_qs.arg(i);
                    else
                        expectedLines << values;
                }

                TCSVReader reader;
                reader.SetCommaSeparator(sep);
                reader.SetQuoteDelimiter(quote);
                reader.SetTrimBlanks(trim);
                reader.LoadFromString(text);
                // Percent-encoding makes the control characters and breaks readable in a failure
                // message.
                const QString where = u"text %1 separator '%2' quote '%3' trim %4"_qs.arg(
                    QString::fromLatin1(text.toUtf8().toPercentEncoding()), sep, quote, trim ? u"on"_qs : u"off"_qs);
                QVERIFY2(content(reader) == expectedLines, qPrintable(where));
                QVERIFY2(reader.Errors() == expectedErrors, qPrintable(where));
            }
        }
    }

    // ---- header and lookups ------------------------------------------------------------

    void header_isFirstAcceptedLine()
    {
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.LoadFromString(u" \t\nGewicht;Preis;\n\n1,5;4,90\n"_qs);
        QCOMPARE(reader.Linescount(), 2);
        QCOMPARE(reader.Fieldscount(), 2);
        QCOMPARE(reader.Fieldnames(), QStringList({"Gewicht", "Preis"}));
        QCOMPARE(reader.GetValue(1, 1), u"4,90"_qs);
        QCOMPARE(reader.GetValue(0, 0), u"Gewicht"_qs);
        QCOMPARE(reader.Errors(), QStringList({"Line 0", "Line 2"}));
    }

    void getValue_outOfRange_isEmpty_data()
    {
        // Every index outside the content gives an empty string rather than an exception,
        // including negative indexes, indexes past the last line, fields missing from a short line
        // and the int extremes.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("line");
        QTest::newRow("field beyond header") << 5 << 0;
        QTest::newRow("line beyond end") << 0 << 99;
        QTest::newRow("line just beyond end") << 0 << 3;
        QTest::newRow("negative field") << -1 << 1;
        QTest::newRow("negative line") << 0 << -1;
        QTest::newRow("missing field of short line") << 1 << 2;
        QTest::newRow("extremes") << std::numeric_limits<int>::max() << std::numeric_limits<int>::min();
    }
    void getValue_outOfRange_isEmpty()
    {
        QFETCH(int, field);
        QFETCH(int, line);
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.LoadFromString(u"a;b\n1;2\n3"_qs);
        QCOMPARE(reader.GetValue(field, line), QString());
    }

    void getValue_byName_data()
    {
        // Names match exactly except that A-Z ignore case. A duplicate name resolves to its first
        // column, a trailing blank is not ignored, and an empty name finds the empty header field
        // at index 3.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("exact") << u"Preis"_qs << 1 << u"2"_qs;
        QTest::newRow("upper case A-Z") << u"PREIS"_qs << 1 << u"2"_qs;
        QTest::newRow("lower case A-Z") << u"gewicht"_qs << 0 << u"1"_qs;
        QTest::newRow("first of two equal names") << u"preis"_qs << 1 << u"2"_qs;
        QTest::newRow("A-Z folded, umlaut equal") << u"GRöße"_qs << 2 << u"3"_qs;
        QTest::newRow("umlaut differs in case") << u"GRÖßE"_qs << -1 << QString();
        QTest::newRow("empty name finds empty header value") << QString() << 3 << u"4"_qs;
        QTest::newRow("blank is not ignored") << u"Preis "_qs << -1 << QString();
        QTest::newRow("unknown") << u"Volumen"_qs << -1 << QString();
    }
    void getValue_byName()
    {
        QFETCH(QString, name);
        QFETCH(int, field);
        QFETCH(QString, value);
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.LoadFromString(u"Gewicht;Preis;Größe;;Preis\n1;2;3;4;5"_qs);
        QCOMPARE(reader.FieldNumber(name), field);
        QCOMPARE(reader.GetValue(name, 1), value);
        // the header line answers by name as well
        QCOMPARE(reader.GetValue(name, 0), field < 0 ? QString() : reader.Fieldnames().value(field));
    }

    // Both texts leave no header, so every lookup answers with an empty string or -1. Reusing one
    // reader also covers reloading.
    void lookups_onEmptyReader_answerEmpty()
    {
        TCSVReader reader;
        for (const QString &text : {QString(), u"\n\n  \n"_qs}) {
            reader.LoadFromString(text);
            QCOMPARE(reader.Linescount(), 0);
            QCOMPARE(reader.Fieldscount(), -1);
            QVERIFY(reader.Fieldnames().isEmpty());
            QCOMPARE(reader.GetValue(0, 0), QString());
            QCOMPARE(reader.GetValue(QString(), 0), QString());
            QCOMPARE(reader.FieldNumber(QString()), -1);
        }
    }

    // The price import reads the values as the user's locale writes numbers; the reader
    // must hand them over untouched, whatever the locale.
    void priceFile_valuesReachTheImportAsWritten()
    {
        // In the German locale, ParseNumber is expected to read "0,5" as 0.5 and to reject grouped
        // numbers. The reader must pass cells through unchanged, with only the leading blank
        // before "1.250,00" trimmed.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.LoadFromString(u"Gewicht;Preis;\r\n0,5;4,90\r\n1;5,90\r\n1234,5; 1.250,00\r\n"_qs);
        QCOMPARE(reader.Linescount(), 4);
        QCOMPARE(ParseNumber(reader.GetValue(0, 1)), std::optional<double>(0.5));
        QCOMPARE(ParseNumber(reader.GetValue(u"preis"_qs, 2)), std::optional<double>(5.9));
        QCOMPARE(ParseNumber(reader.GetValue(0, 3)), std::optional<double>(1234.5));
        // grouped numbers arrive as written, and the import stops there
        QCOMPARE(reader.GetValue(1, 3), u"1.250,00"_qs);
        QVERIFY(!ParseNumber(reader.GetValue(1, 3)).has_value());
    }

    // ---- events ------------------------------------------------------------------------

    void onAddValue_reportsSourceRowsAndHeaderNames()
    {
        using Call = std::tuple<int, int, QString, QString>;
        QList<Call> calls;
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        // The handler gets the source row, which counts blank lines (so the header is row 1 and
        // the data is row 3), a 1-based column, the header name of that column, the value by
        // reference and an add flag that starts true. The name is empty for header values and for
        // fields beyond the header.
        reader.SetOnAddValue([&](int row, int col, const QString &name, QString &value, bool &add) {
            QVERIFY(add);
            calls << Call{row, col, name, value};
        });
        reader.LoadFromString(u"\nGewicht;Preis\n\n1;2;3\n"_qs);
        const QList<Call> expected = {
            {1, 1, QString(), u"Gewicht"_qs}, {1, 2, QString(), u"Preis"_qs},
            {3, 1, u"Gewicht"_qs, u"1"_qs},   {3, 2, u"Preis"_qs, u"2"_qs},
            {3, 3, QString(), u"3"_qs},
        };
        QCOMPARE(calls, expected);
        QCOMPARE(content(reader), Lines({{"Gewicht", "Preis"}, {"1", "2", "3"}}));
    }

    void onAddValue_changesAndDropsValues()
    {
        QList<std::pair<int, QString>> seen;
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.SetOnAddValue([&](int, int col, const QString &name, QString &value, bool &add) {
            seen << std::pair{col, name};
            if (value == u"x")
                add = false;
            else if (value == u"a")
                value = u"A"_qs;
        });
        reader.LoadFromString(u"h1;h2;h3\nx;a;b\nx\n"_qs);
        // a dropped value leaves its position to the next one, which then gets its name
        const QList<std::pair<int, QString>> expected = {{1, u"h1"_qs}, {1, u"h1"_qs}, {2, u"h2"_qs}, {1, u"h1"_qs}};
        QCOMPARE(seen.mid(3), expected);
        // a line whose values were all dropped is still a line, with no values
        QCOMPARE(content(reader), Lines({{"h1", "h2", "h3"}, {"A", "b"}, {}}));
        QCOMPARE(reader.Errorcount(), 0);
    }

    void onAddValue_throwing_keepsOnlyWholeLines()
    {
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        // The exception leaves LoadFromString. The header line is kept, while the line being built
        // when the throw happened is discarded along with the line after it.
        reader.SetOnAddValue([](int, int, const QString &, QString &value, bool &) {
            if (value == u"boom")
                throw std::runtime_error("handler failed");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, reader.LoadFromString(u"a;b\nc;boom;d\ne"_qs));
        QCOMPARE(content(reader), Lines({{"a", "b"}}));
        QCOMPARE(reader.GetValue(0, 1), QString());
        // and the reader is fit for the next load
        reader.LoadFromString(u"x;y\nz"_qs);
        QCOMPARE(content(reader), Lines({{"x", "y"}, {"z"}}));
    }

    void events_cannotReloadTheReaderUnderTheirFeet()
    {
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        // Row 1 is the first data line, so the header is already stored when Clear is called. The
        // reader answers with logic_error and keeps that header.
        reader.SetOnAddValue([&](int row, int, const QString &, QString &, bool &) {
            if (row == 1)
                reader.Clear();
        });
        QVERIFY_THROWS_EXCEPTION(std::logic_error, reader.LoadFromString(u"a;b\nc;d\ne"_qs));
        QCOMPARE(content(reader), Lines({{"a", "b"}}));

        // reading the reader from a handler is fine
        reader.SetOnAddValue([&](int row, int col, const QString &, QString &value, bool &) {
            if (row > 0)
                value += u"/"_qs + reader.GetValue(col - 1, 0);
        });
        reader.LoadFromString(u"a;b\nc;d"_qs);
        QCOMPARE(content(reader), Lines({{"a", "b"}, {"c/a", "d/b"}}));

        // a grid event that tries to reload ends the copy, and the content stays
        reader.SetOnBeforeCopyToGrid([&](int, int, QString &) { reader.LoadFromString(u"other"_qs); });
        TMemoryGrid grid;
        QVERIFY(!reader.CopytoGrid(grid));
        QCOMPARE(content(reader), Lines({{"a", "b"}, {"c/a", "d/b"}}));
        QCOMPARE(grid.writes, 0);
    }

    // ---- grid ----------------------------------------------------------------------------

    void copyToGrid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<int>("fixedCols");
        QTest::addColumn<Lines>("table");
        // Unset marks cells the reader never writes, such as the header cell of the numbers
        // column.
        const QString u = Unset;
        // Short lines are padded with empty cells to the header width. With a numbers column,
        // column 0 holds 1-based data line numbers and becomes the single fixed column; without
        // one, the fixed columns drop to 0.
        QTest::newRow("plain") << u"h1;h2\n1;2\n3"_qs << false << 0
                               << Lines{{"h1", "h2"}, {"1", "2"}, {"3", ""}};
        QTest::newRow("numbers column") << u"h1;h2\n1;2\n3"_qs << true << 1
                                        << Lines{{u, "h1", "h2"}, {"1", "1", "2"}, {"2", "3", ""}};
        QTest::newRow("fields beyond header left out") << u"h1\n1;2;3"_qs << false << 0 << Lines{{"h1"}, {"1"}};
        // An empty reader still leaves a 1×1 grid, or 1×2 with numbers, because the grid cannot
        // have zero rows or columns.
        QTest::newRow("empty reader") << QString() << false << 0 << Lines{{u}};
        QTest::newRow("empty reader, numbers column") << QString() << true << 1 << Lines{{u, u}};
        QTest::newRow("blank lines only") << u"\n \n"_qs << false << 0 << Lines{{u}};
        QTest::newRow("header only, numbers column") << u"h1;h2"_qs << true << 1 << Lines{{u, "h1", "h2"}};
    }
    void copyToGrid()
    {
        QFETCH(QString, text);
        QFETCH(bool, numbers);
        QFETCH(int, fixedCols);
        QFETCH(Lines, table);
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.SetAddNumbersColumn(numbers);
        reader.LoadFromString(text);
        // a grid in use before: bigger, one fixed column, a cell beyond the new size
        TMemoryGrid grid;
        grid.cols = 5;
        grid.rows = 5;
        grid.fixedCols = 1;
        grid.cells[{4, 4}] = u"stale"_qs;
        QVERIFY(reader.CopytoGrid(grid));
        QCOMPARE(grid.table(), table);
        QCOMPARE(grid.fixedCols, fixedCols);
    }

    void copyToGrid_shrinksAndRewritesAGridInUse()
    {
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        TMemoryGrid grid;
        // With a grid attached, every load copies into it. After SetGrid(nullptr), a load leaves
        // the grid as it was.
        reader.SetGrid(&grid);
        reader.LoadFromString(u"a;b;c\n1;2;3\n4;5;6"_qs);
        QCOMPARE(grid.table(), Lines({{"a", "b", "c"}, {"1", "2", "3"}, {"4", "5", "6"}}));
        // every load copies again; a smaller content leaves a smaller grid
        reader.LoadFromString(u"x\ny"_qs);
        QCOMPARE(grid.table(), Lines({{"x"}, {"y"}}));
        reader.SetGrid(nullptr);
        reader.LoadFromString(u"p;q"_qs);
        QCOMPARE(grid.table(), Lines({{"x"}, {"y"}}));
    }

    void copyToGrid_lineNumbersIgnoreLocale()
    {
        // The German locale groups thousands, so the numbers column must be written without locale
        // grouping. 1234 must stay "1234".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QString text = u"h\n"_qs;
        for (int i = 1; i <= 1234; ++i)
            text += QString::number(i) + u'\n';
        TCSVReader reader;
        reader.SetAddNumbersColumn(true);
        reader.LoadFromString(text);
        TMemoryGrid grid;
        QVERIFY(reader.CopytoGrid(grid));
        // The expected 1235 rows are the header plus 1234 data lines. In the last row, column 0 is
        // the line number and column 1 holds the data.
        QCOMPARE(grid.rows, 1235);
        QCOMPARE(grid.cells.value({0, 1234}), u"1234"_qs);
        QCOMPARE(grid.cells.value({1, 1234}), u"1234"_qs);
    }

    void copyToGrid_onBeforeCopyToGrid_seesGridCoordinates()
    {
        using Call = std::tuple<int, int, QString>;
        QList<Call> calls;
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.SetAddNumbersColumn(true);
        // The event sees grid coordinates, so header fields appear at columns 1 and 2 behind the
        // numbers column. Cells of the numbers column are not reported, but the padded empty cell
        // of the short line is.
        reader.SetOnBeforeCopyToGrid([&](int row, int col, QString &value) {
            calls << Call{row, col, value};
            value = value.toUpper();
        });
        TMemoryGrid grid;
        reader.SetGrid(&grid);
        reader.LoadFromString(u"h1;h2\na"_qs);
        QCOMPARE(calls, (QList<Call>{{0, 1, u"h1"_qs}, {0, 2, u"h2"_qs}, {1, 1, u"a"_qs}, {1, 2, QString()}}));
        QCOMPARE(grid.table(), Lines({{Unset, "H1", "H2"}, {"1", "A", ""}}));
    }

    void copyToGrid_refusedCell_endsCopySilently()
    {
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        TMemoryGrid grid;
        // Cells a, b and 1 are written and the fourth is refused. The copy during the load stops
        // without an exception, and the remaining cells stay Unset.
        grid.failAtWrite = 3;
        reader.SetGrid(&grid);
        // the load itself succeeds; only the copy stops
        reader.LoadFromString(u"a;b\n1;2\n3;4"_qs);
        QCOMPARE(content(reader), Lines({{"a", "b"}, {"1", "2"}, {"3", "4"}}));
        QCOMPARE(grid.table(), Lines({{"a", "b"}, {"1", Unset}, {Unset, Unset}}));
        // writes is still 3, so the first write of this copy is refused at once and CopytoGrid
        // returns false. Resetting failAtWrite lets the whole content through.
        QVERIFY(!reader.CopytoGrid(grid));
        grid.failAtWrite = -1;
        QVERIFY(reader.CopytoGrid(grid));
        QCOMPARE(grid.table(), Lines({{"a", "b"}, {"1", "2"}, {"3", "4"}}));
    }

    void copyToGrid_tooManyCells_leavesGridAlone()
    {
        // a wide header over many short lines: few characters, a giant grid
        const int fields = 3000;
        // fields × (floor(MaxGridCells / fields) + 1) always exceeds MaxGridCells, while one line
        // fewer never does. This pins the limit from both sides.
        const int lines = int(TCSVReader::MaxGridCells / fields) + 1;
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        // The header has 2999 separators and no trailing one, which gives 3000 fields. The
        // remaining lines are one-letter lines.
        reader.LoadFromString(QString(fields - 1, u';') + u"x\n"_qs + u"a\n"_qs.repeated(lines - 1));
        QCOMPARE(reader.Fieldscount(), fields);
        QCOMPARE(reader.Linescount(), lines);
        TMemoryGrid grid;
        grid.cols = 2;
        // The size check comes before any change to the grid: no writes, and the original 2×1 size
        // is kept.
        QVERIFY(!reader.CopytoGrid(grid));
        QCOMPARE(grid.writes, 0);
        QCOMPARE(grid.cols, 2);
        QCOMPARE(grid.rows, 1);
        // one line fewer fits
        reader.LoadFromString(QString(fields - 1, u';') + u"x\n"_qs + u"a\n"_qs.repeated(lines - 2));
        grid.storeCells = false;
        QVERIFY(reader.CopytoGrid(grid));
        // Short lines are padded to the header width, so every one of the fields × (lines - 1)
        // cells is written.
        QCOMPARE(grid.writes, fields * (lines - 1));
        QCOMPARE(grid.cols, fields);
        QCOMPARE(grid.rows, lines - 1);
    }

    // ---- files and decoding ----------------------------------------------------------------

    void decodeText_data()
    {
        // Decoding expectations: a leading mark selects UTF-8 or UTF-16 and is dropped. Unmarked
        // text that is valid UTF-8 is read as UTF-8, and anything else becomes one character per
        // byte. After a mark, broken bytes and a dangling UTF-16 byte become replacement
        // characters. NUL is kept so that the loader can stop at it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ascii") << QByteArray("a;b\r\n") << u"a;b\r\n"_qs;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e;\xE2\x82\xAC")
                                         << u"Größe;€"_qs;
        QTest::newRow("UTF-8 mark only") << QByteArray("\xEF\xBB\xBF") << QString();
        QTest::newRow("UTF-8 without mark") << QByteArray("Gr\xC3\xB6\xC3\x9F" "e;\xE2\x82\xAC") << u"Größe;€"_qs;
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEG\0;\0\xAC\x20", 8) << u"G;€"_qs;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0G\0;\x20\xAC", 8) << u"G;€"_qs;
        QTest::newRow("UTF-16 odd byte at the end") << QByteArray("\xFF\xFEG\0x", 5) << u"G\uFFFD"_qs;
        QTest::newRow("8-bit umlauts") << QByteArray("Gr\xF6\xDF" "e;Preis") << u"Größe;Preis"_qs;
        QTest::newRow("UTF-8 cut in a character") << QByteArray("ab\xC3") << u"ab\u00C3"_qs;
        QTest::newRow("UTF-8 mark, broken rest") << QByteArray("\xEF\xBB\xBF" "a\xFF") << u"a\uFFFD"_qs;
        QTest::newRow("NUL bytes stay for the loader") << QByteArray("a\0b", 3) << (u"a"_qs + QChar(0) + u"b"_qs);
    }
    void decodeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TCSVReader::DecodeText(bytes), text);
    }

    void loadFromFilename_decodesAndKeepsFilename()
    {
        const QString file = path(u"utf16.csv"_qs);
        QByteArray bytes("\xFF\xFE", 2);
        const QString text = u"Länge;Preis\r\n1,5;4,90\r\n"_qs;
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        writeFile(file, bytes);

        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.SetFilename(u"stored.csv"_qs);
        reader.LoadFromFilename(file);
        QCOMPARE(content(reader), Lines({{u"Länge"_qs, "Preis"}, {"1,5", "4,90"}}));
        // LoadFromFilename does not replace the stored Filename property.
        QCOMPARE(reader.Filename(), u"stored.csv"_qs);

        const QString latin = path(u"latin1.csv"_qs);
        writeFile(latin, QByteArray("Gr\xF6\xDF" "e;Preis\n1;2\n"));
        // The second load on the same reader replaces the first content completely.
        reader.LoadFromFilename(latin);
        QCOMPARE(reader.Fieldnames(), QStringList({u"Größe"_qs, "Preis"}));
    }

    void loadFromFilename_failure_throwsAndKeepsContent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << u"missing"_qs;
        QTest::newRow("folder") << u"folder"_qs;
        QTest::newRow("too large") << u"large"_qs;
#ifdef Q_OS_UNIX
        // opening a pipe would wait for a writer forever
        QTest::newRow("named pipe") << u"fifo"_qs;
#endif
    }
    void loadFromFilename_failure_throwsAndKeepsContent()
    {
        QFETCH(QString, kind);
        QString file = path(kind);
        if (kind == u"folder") {
            QVERIFY(QDir(fDir.path()).mkpath(kind));
        } else if (kind == u"large") {
            // One byte over MaxFileSize must be refused.
            writeFile(file, QByteArray(TCSVReader::MaxFileSize + 1, 'x'));
        } else if (kind == u"fifo") {
#ifdef Q_OS_UNIX
            // mkfifo fails if the name already exists.
            QFile::remove(file);
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
        }

        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.LoadFromString(u"a;b"_qs);
        // The CsvError must name the native path of the file, and the content of the earlier load
        // must survive every failure.
        QVERIFY_THROWS_EXCEPTION(CsvError, reader.LoadFromFilename(file));
        try {
            reader.LoadFromFilename(file);
        } catch (const CsvError &e) {
            QVERIFY2(e.file().contains(QDir::toNativeSeparators(file)), qPrintable(e.message()));
        }
        QCOMPARE(content(reader), Lines({{"a", "b"}}));
    }

    void loadFromFilename_atSizeLimit_isRead()
    {
        const QString file = path(u"limit.csv"_qs);
        // Exactly MaxFileSize bytes are accepted. n separators split into n empty fields, because
        // the leading separator yields an empty first field and the trailing one adds none.
        writeFile(file, QByteArray(TCSVReader::MaxFileSize, ';'));
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.LoadFromFilename(file);
        QCOMPARE(reader.Linescount(), 1);
        QCOMPARE(reader.Fieldscount(), int(TCSVReader::MaxFileSize));
        QCOMPARE(reader.GetValue(int(TCSVReader::MaxFileSize) - 1, 0), QString());
        // Removes the large file so it does not take up space for the rest of the run.
        QFile::remove(file);
    }

    // A file that reports no size but has content is read to its end all the same.
    void loadFromFilename_fileWithoutReportedSize_isReadWhole()
    {
        const QString status = u"/proc/self/status"_qs;
        // The test runs only where this pseudo-file reports size 0, such as on Linux. The default
        // ',' separator leaves "Name:" at the start of the first value.
        if (!QFileInfo(status).isFile() || QFileInfo(status).size() != 0)
            QSKIP("needs a file that reports no size");
        TCSVReader reader;
        reader.LoadFromFilename(status);
        QVERIFY(reader.GetValue(0, 0).startsWith(u"Name:"));
        QVERIFY2(reader.Linescount() > 10, qPrintable(QString::number(reader.Linescount())));
    }

    void loadFromDevice_failure_throwsAndKeepsContent()
    {
        TCSVReader reader;
        reader.LoadFromString(u"a"_qs);

        TFailingDevice failing;
        QVERIFY(failing.open(QIODevice::ReadOnly));
        // Covers three failures: a read error, a buffer that was never opened, and a buffer over
        // the size limit. Each one throws CsvError without touching the loaded content.
        QVERIFY_THROWS_EXCEPTION(CsvError, reader.LoadFromDevice(failing));

        QBuffer closed;
        QVERIFY_THROWS_EXCEPTION(CsvError, reader.LoadFromDevice(closed));

        QByteArray large(TCSVReader::MaxFileSize + 1, '\n');
        QBuffer buffer(&large);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QVERIFY_THROWS_EXCEPTION(CsvError, reader.LoadFromDevice(buffer));

        QCOMPARE(content(reader), Lines({{"a"}}));

        QByteArray small("\xEF\xBB\xBFx;\xC3\xA4");
        QBuffer ok(&small);
        QVERIFY(ok.open(QIODevice::ReadOnly));
        reader.LoadFromDevice(ok);
        // The mark is dropped and the rest is read as UTF-8. Under the default ',' separator,
        // "x;ä" stays one field.
        QCOMPARE(content(reader), Lines({{"x;ä"}}));
    }

    void loadFromString_tooLong_throwsAndKeepsContent()
    {
        TCSVReader reader;
        reader.LoadFromString(u"a"_qs);
        QString text(TCSVReader::MaxTextLength + 1, u'x');
        QVERIFY_THROWS_EXCEPTION(CsvError, reader.LoadFromString(text));
        QCOMPARE(content(reader), Lines({{"a"}}));
        // what follows a NUL is never read, so it does not count
        text[1] = QChar(u'\0');
        reader.LoadFromString(text);
        QCOMPARE(content(reader), Lines({{"x"}}));
    }

    // ---- state ---------------------------------------------------------------------------

    void clear_and_reload_replaceContentButKeepSettings()
    {
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.SetQuoteDelimiter(u'\'');
        reader.SetTrimBlanks(false);
        reader.SetAddNumbersColumn(true);
        reader.SetFilename(u"prices.csv"_qs);
        // The leading blank line counts as one error. The reload below must reset that count, and
        // Clear must reset content and errors while keeping every setting and the filename.
        reader.LoadFromString(u"\na;b\n"_qs);
        QCOMPARE(reader.Errorcount(), 1);

        reader.LoadFromString(u"c;'d;e'"_qs);
        QCOMPARE(reader.Errorcount(), 0);
        QCOMPARE(content(reader), Lines({{"c", "d;e"}}));

        reader.Clear();
        QCOMPARE(reader.Linescount(), 0);
        QCOMPARE(reader.Fieldscount(), -1);
        QCOMPARE(reader.Errorcount(), 0);
        QCOMPARE(reader.CommaSeparator(), QChar(u';'));
        QCOMPARE(reader.QuoteDelimiter(), QChar(u'\''));
        QVERIFY(!reader.TrimBlanks());
        QVERIFY(reader.AddNumbersColumn());
        QCOMPARE(reader.Filename(), u"prices.csv"_qs);
    }

    // ---- hostile input -----------------------------------------------------------------------

    void hostileInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("firstValue");
        // n separators give n empty fields, so this case needs to do no more than count fields.
        QTest::newRow("two million separators") << QString(2'000'000, u';') << 1 << 2'000'000 << 0 << QString();
        // Trace: after the opening quote, R holds 1,000,000 quotes. The last one closes the field,
        // which leaves 999,999 quotes, and repeated deletion collapses them to one.
        QTest::newRow("a million quotes") << QString(1'000'001, u'"') << 1 << 1 << 0 << u"\""_qs;
        QTest::newRow("four million characters, one field") << QString(4'000'000, u'x') << 1 << 1 << 0
                                                            << QString(4'000'000, u'x');
        // No quote follows the opening one, so no closing pair is ever found and the whole rest of
        // the line is one value.
        QTest::newRow("unterminated quote over a long line") << (u"\""_qs + u"a;"_qs.repeated(500'000)) << 1 << 1 << 0
                                                             << u"a;"_qs.repeated(500'000);
        // each pair of pairs is one quoted field holding the separator
        QTest::newRow("quote-separator pairs") << u"\";"_qs.repeated(500'000) << 1 << 250'000 << 0 << u";"_qs;
        // Each LF ends an empty line, and the final break adds none. That gives exactly one
        // million rejected lines and no header.
        QTest::newRow("a million blank lines") << QString(1'000'000, u'\n') << 0 << -1 << 1'000'000 << QString();
        QTest::newRow("a million one-letter lines") << u"a\r"_qs.repeated(1'000'000) << 1'000'000 << 1 << 0 << u"a"_qs;
        // Lone surrogates pass through without errors. The quoted third field is unterminated, so
        // it runs to the end of the line.
        QTest::newRow("lone surrogates") << (u"a;"_qs + QChar(0xD800) + u";\""_qs + QChar(0xDC00)) << 1 << 3 << 0
                                         << u"a"_qs;
    }
    void hostileInput()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, fields);
        QFETCH(int, errors);
        QFETCH(QString, firstValue);
        TCSVReader reader;
        reader.SetCommaSeparator(u';');
        reader.LoadFromString(text);
        QCOMPARE(reader.Linescount(), lines);
        QCOMPARE(reader.Fieldscount(), fields);
        QCOMPARE(reader.Errorcount(), errors);
        QCOMPARE(reader.GetValue(0, 0), firstValue);
        // With zero lines, lines - 1 is -1, and GetValue must answer an empty string there too.
        QCOMPARE(reader.GetValue(0, lines - 1), lines > 0 ? reader.GetLine(lines - 1).value(0) : QString());
    }
};

// Builds a main that runs the tests under a QCoreApplication. The moc include is needed because a
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
