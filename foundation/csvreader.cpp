#include "foundation/csvreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

namespace tarvio {

namespace {

// Blanks and control characters: what line trimming and the blank-line test remove.
bool IsTrimmable(QChar c)
{
    return c.unicode() <= 0x20;
}

char16_t LowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool SameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i].unicode()) != LowerAscii(b[i].unicode()))
            return false;
    }
    return true;
}

// Length of a plain field at the start of r: everything before the first separator.
qsizetype PlainLength(QStringView r, QChar s)
{
    const qsizetype at = r.indexOf(s);
    return at < 0 ? r.size() : at;
}

// Length of a quoted field whose opening quote has been passed. It closes at a quote
// followed by the separator unless the quote is the second of a doubled pair (at the
// very start the first two characters are looked at), or at a quote that ends the line;
// without either it runs to the end of the line.
qsizetype QuotedLength(QStringView r, QChar q, QChar s)
{
    const qsizetype n = r.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (r[i] == q && i + 1 < n && r[i + 1] == s) {
            const qsizetype j = i > 0 ? i - 1 : 0;
            if (!(r[j] == q && r[j + 1] == q))
                return i;
        }
        if (i == n - 1 && r[i] == q)
            return i;
    }
    return n;
}

// Every run of two or more quotes becomes one quote; a single quote stays. One pass, so
// a value of a million quotes costs no more than its length.
void CollapseQuotes(QString &value, QChar q)
{
    if (value.indexOf(QStringView(QString(2, q))) < 0)
        return;
    QString out;
    out.reserve(value.size());
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (i < n) {
        out.append(value[i]);
        if (value[i] == q) {
            while (i + 1 < n && value[i + 1] == q)
                ++i;
        }
        ++i;
    }
    value = std::move(out);
}

// Keeps handlers from reloading the reader under a running loop; see CheckNotInEvent.
class EventScope {
public:
    explicit EventScope(int &depth) : fDepth(depth) { ++fDepth; }
    ~EventScope() { --fDepth; }
    EventScope(const EventScope &) = delete;
    EventScope &operator=(const EventScope &) = delete;

private:
    int &fDepth;
};

QString DisplayName(const QIODevice &device)
{
    if (auto file = qobject_cast<const QFile *>(&device))
        return QDir::toNativeSeparators(file->fileName());
    return QString();
}

CsvError ReadError(const QString &name, const QString &reason)
{
    if (name.isEmpty())
        return CsvError(QStringLiteral("Cannot read the data: %1").arg(reason));
    return CsvError(TErrorKind::Other, TErrorAction::Reading, name, reason);
}

CsvError TooLargeError(const QString &name)
{
    const QString limit = QString::number(TCSVReader::MaxFileSize / (1024 * 1024));
    if (name.isEmpty())
        return CsvError(QStringLiteral("The data is too large to be read (more than %1 MB).").arg(limit));
    CsvError error(TErrorKind::TooLarge, TErrorAction::Reading, name, QString());
    error.setDetails({limit});
    return error;
}

} // namespace

TCSVReader::TCSVReader(QObject *AOwner) : QObject(AOwner) {}

TCSVReader::~TCSVReader() = default;

QStringList TCSVReader::Errors() const
{
    QStringList errors;
    errors.reserve(fErrorLines.size());
    for (int row : fErrorLines)
        errors.append(QStringLiteral("Line ") + QString::number(row));
    return errors;
}

int TCSVReader::Fieldscount() const
{
    return fLineEnds.isEmpty() ? -1 : FieldsInLine(0);
}

void TCSVReader::CheckNotInEvent() const
{
    if (fEventDepth > 0)
        throw std::logic_error("TCSVReader: cannot load or clear from inside one of its own events");
}

void TCSVReader::LoadFromString(const QString &Text)
{
    CheckNotInEvent();
    // A NUL ends the text: these are text files, and what follows a NUL is not read.
    QStringView text(Text);
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    if (text.size() > MaxTextLength)
        throw CsvError(QStringLiteral("The text is too long to be read (more than %1 characters).")
                           .arg(MaxTextLength));
    Parse(text);
}

void TCSVReader::LoadFromFilename(const QString &Filename)
{
    CheckNotInEvent();
    // Only regular files: a pipe would block on opening and a device would never end.
    const QString shown = QDir::toNativeSeparators(Filename);
    const QFileInfo info(Filename);
    if (!info.exists())
        throw CsvError(TErrorKind::FileMissing, TErrorAction::Opening, shown, QString());
    if (!info.isFile())
        throw CsvError(TErrorKind::NotRegularFile, TErrorAction::Opening, shown, QString());
    if (info.size() > MaxFileSize)
        throw TooLargeError(shown);
    QFile file(Filename);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(TErrorKind::Other, TErrorAction::Opening, shown, file.errorString());
    LoadFromDevice(file);
}

void TCSVReader::LoadFromDevice(QIODevice &device)
{
    CheckNotInEvent();
    const QString name = DisplayName(device);
    if (!device.isOpen() || !device.isReadable())
        throw ReadError(name, QStringLiteral("not open for reading"));

    // What arrives has to fit, whatever size the device reports: files under /proc report
    // none, and a file may grow while it is read. The reported size only saves copying.
    QByteArray bytes;
    if (!device.isSequential()) {
        const qint64 reported = device.size() - device.pos();
        if (reported > MaxFileSize)
            throw TooLargeError(name);
        bytes.reserve(qsizetype(qMax<qint64>(0, reported)));
    }
    char buffer[16 * 1024];
    for (;;) {
        const qint64 got = device.read(buffer, qint64(sizeof buffer));
        if (got < 0)
            throw ReadError(name, device.errorString());
        if (got == 0)
            break;
        if (bytes.size() + got > MaxFileSize)
            throw TooLargeError(name);
        bytes.append(buffer, qsizetype(got));
    }
    const QString text = DecodeText(bytes);
    bytes.clear();
    LoadFromString(text);
}

QString TCSVReader::DecodeText(QByteArrayView bytes)
{
    const auto decode = [](QStringConverter::Encoding encoding, QByteArrayView data) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return QString(decoder.decode(data));
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decode(QStringConverter::Utf8, bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decode(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decode(QStringConverter::Utf16BE, bytes.sliced(2));

    // Without a mark: our own files and most others today are UTF-8, and an 8-bit file
    // with letters beyond ASCII is practically never valid UTF-8, so trying UTF-8 first
    // cannot misread the older files.
    {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    {
        QStringDecoder system(QStringConverter::System, QStringConverter::Flag::Stateless);
        QString text = system.decode(bytes);
        if (!system.hasError())
            return text;
    }
    // The system's encoding is UTF-8 too: rather than replace the umlauts of an old
    // 8-bit file by U+FFFD, read it as Latin-1, which fits those files nearly everywhere.
    return QString::fromLatin1(bytes.data(), bytes.size());
}

void TCSVReader::Clear()
{
    CheckNotInEvent();
    fValues.clear();
    fValueEnds.clear();
    fLineEnds.clear();
    fErrorLines.clear();
}

void TCSVReader::Parse(QStringView text)
{
    Clear();
    const qsizetype n = text.size();
    qsizetype pos = 0;
    int row = 0;
    // CR LF, a lone LF and a lone CR each end a line; a break at the very end adds none.
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        ParseLine(text.sliced(pos, end - pos), row);
        pos = end;
        if (pos < n && text[pos] == u'\r')
            ++pos;
        if (pos < n && text[pos] == u'\n')
            ++pos;
        ++row;
    }
    if (fGrid)
        CopytoGrid(*fGrid);
}

void TCSVReader::ParseLine(QStringView line, int row)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && IsTrimmable(line[first]))
        ++first;
    while (last > first && IsTrimmable(line[last - 1]))
        --last;
    // Blank lines are rejected whether or not blanks are trimmed otherwise.
    if (first == last) {
        fErrorLines.append(row);
        return;
    }
    if (fTrimBlanks)
        line = line.sliced(first, last - first);

    const QChar q = fQuoteDelimiter;
    const QChar s = fCommaSeparator;
    const bool trim = fTrimBlanks;
    const qsizetype lineFirstValue = fValueEnds.size();
    const qsizetype valuesMark = fValues.size();
    const bool hasHeader = !fLineEnds.isEmpty();
    const int headerCount = hasHeader ? FieldsInLine(0) : 0;

    // A handler that throws leaves the lines parsed so far, without the half-read one.
    try {
        const qsizetype len = line.size();
        qsizetype p = 0;
        while (p < len) {
            if (trim) {
                while (p < len && line[p] == u' ')
                    ++p;
            }
            const bool quoted = p < len && line[p] == q;
            if (quoted)
                ++p;
            const QStringView rest = line.sliced(p);
            const qsizetype l = quoted ? QuotedLength(rest, q, s) : PlainLength(rest, s);
            QString value = rest.first(l).toString();
            if (quoted)
                CollapseQuotes(value, q);

            bool add = true;
            if (fOnAddValue) {
                const int col = int(fValueEnds.size() - lineFirstValue) + 1;
                const QString fieldname =
                    (hasHeader && col - 1 < headerCount) ? FieldView(col - 1).toString() : QString();
                EventScope scope(fEventDepth);
                fOnAddValue(row, col, fieldname, value, add);
            }
            if (add) {
                fValues.append(value);
                fValueEnds.append(fValues.size());
            }

            p += l + 1;
            if (quoted && p < len && line[p] == s)
                ++p;
        }
    } catch (...) {
        fValues.truncate(valuesMark);
        fValueEnds.resize(lineFirstValue);
        throw;
    }
    fLineEnds.append(fValueEnds.size());
}

QStringView TCSVReader::FieldView(qsizetype index) const
{
    const qsizetype begin = index > 0 ? fValueEnds[index - 1] : 0;
    return QStringView(fValues).sliced(begin, fValueEnds[index] - begin);
}

qsizetype TCSVReader::LineStart(int Linenumber) const
{
    return Linenumber > 0 ? fLineEnds[Linenumber - 1] : 0;
}

int TCSVReader::FieldsInLine(int Linenumber) const
{
    return int(fLineEnds[Linenumber] - LineStart(Linenumber));
}

QString TCSVReader::GetValue(int Fieldnumber, int Linenumber) const
{
    if (Linenumber < 0 || Linenumber >= Linescount())
        return QString();
    if (Fieldnumber < 0 || Fieldnumber >= FieldsInLine(Linenumber))
        return QString();
    return FieldView(LineStart(Linenumber) + Fieldnumber).toString();
}

QString TCSVReader::GetValue(const QString &Fieldname, int Linenumber) const
{
    const int field = FieldNumber(Fieldname);
    return field < 0 ? QString() : GetValue(field, Linenumber);
}

int TCSVReader::FieldNumber(const QString &Fieldname) const
{
    if (fLineEnds.isEmpty())
        return -1;
    const int count = FieldsInLine(0);
    for (int f = 0; f < count; ++f) {
        if (SameName(Fieldname, FieldView(f)))
            return f;
    }
    return -1;
}

QStringList TCSVReader::GetLine(int Linenumber) const
{
    QStringList values;
    if (Linenumber < 0 || Linenumber >= Linescount())
        return values;
    const qsizetype start = LineStart(Linenumber);
    const int count = FieldsInLine(Linenumber);
    values.reserve(count);
    for (int f = 0; f < count; ++f)
        values.append(FieldView(start + f).toString());
    return values;
}

bool TCSVReader::CopytoGrid(TStringGrid &Grid)
{
    const int fields = Fieldscount();
    const int lines = Linescount();
    const int first = fAddNumbersColumn ? 1 : 0;
    // A grid keeps at least one column and one row; the numbers column comes on top.
    const int cols = qMax(1, fields) + first;
    const int rows = qMax(1, lines);
    if (qint64(cols) * rows > MaxGridCells)
        return false;
    try {
        Grid.SetColCount(cols);
        Grid.SetRowCount(rows);
        Grid.SetFixedCols(first);
        for (int r = 0; r < lines; ++r) {
            // Plain digits, never the locale's grouping: these are line numbers.
            if (fAddNumbersColumn && r > 0)
                Grid.SetCell(0, r, QString::number(r));
            for (int f = 0; f < fields; ++f) {
                QString value = GetValue(f, r);
                const int col = f + first;
                if (fOnBeforeCopyToGrid) {
                    EventScope scope(fEventDepth);
                    fOnBeforeCopyToGrid(r, col, value);
                }
                Grid.SetCell(col, r, value);
            }
        }
    } catch (const std::exception &) {
        // The grid is a view of the reader's content; a refused cell must not fail the
        // load that filled it.
        return false;
    }
    return true;
}

} // namespace tarvio
