/*
 * Turns a table of text rows into the bytes of a one-sheet .xlsx or .ods file, or hands it to the
 * CSV writer. XlsxBytes and OdsBytes build each XML part as a string, escaping text through Xml
 * and choosing number or text cells through IsNumberCell. StoredZip then lays the parts out
 * uncompressed, with a checksum from Crc32 and the little-endian fields of Put16 and Put32.
 * WriteRateCardFile picks the format by the path's ending and writes the result through QSaveFile.
 */
#include "ratecard/spreadsheetwriter.h"

#include "foundation/errors.h"
#include "ratecard/ratecardreader.h"
#include "ratecard/tariffimport.h"

#include <QHash>
#include <QSaveFile>

#include <array>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

namespace {

// Table-driven CRC-32 over the bytes, the checksum each zip header and directory record carries;
// the lambda that initialises the static builds the table once, on the first call.
quint32 Crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320U ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffU;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffU;
}

// Appends the low 16 bits of v, low byte first, as zip fields are little-endian; higher bits are
// dropped.
void Put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void Put32(QByteArray &b, quint32 v)
{
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

// The ampersand must be replaced first, since doing it later would turn the '&' of '&lt;' into
// '&amp;lt;'; for example 'a<b & c' becomes 'a&lt;b &amp; c'.
QString Xml(QString text)
{
    text.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s).replace(u'"', u"&quot;"_s);
    // characters XML 1.0 cannot hold at all
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return text;
}

// ParseRateCardNumber also takes grouped text such as '1,250' or '1 250', which cannot stand as
// the raw value of a number cell, so only text with no comma and no blank becomes a number; an
// empty cell never does.
bool IsNumberCell(const QString &cell)
{
    return !cell.isEmpty() && ParseRateCardNumber(cell, u'.').has_value() && !cell.contains(u',') &&
           !cell.contains(u' ');
}

// Bijective base 26 for a column counted from 0: 0 gives A and 25 gives Z. For 26, c = 27 gives
// (27-1)%26 = 0, an A; then c = 26/26 = 1 gives another A, so AA.
QString ColumnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

} // namespace

// Each entry is written as a local header followed by its name and content, while a matching
// directory record is collected separately. After the last entry the directory is appended and
// closed by an end record with the entry count, the directory's size and its offset. Sizes and
// offsets are cut to 32 bits, counts and name lengths to 16.
QByteArray StoredZip(const QList<QPair<QString, QByteArray>> &entries)
{
    QByteArray zip, directory;
    for (const auto &[name, content] : entries) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = Crc32(content);
        // The offset is taken before the header is written, so the directory record can point a
        // reader to the start of this entry.
        const quint32 offset = quint32(zip.size());
        Put32(zip, 0x04034b50U);
        Put16(zip, 20);
        Put16(zip, 0x0800); // names in UTF-8
        Put16(zip, 0);      // stored
        Put16(zip, 0);
        Put16(zip, 0x21); // 1980-01-01
        Put32(zip, crc);
        Put32(zip, quint32(content.size()));
        Put32(zip, quint32(content.size()));
        Put16(zip, quint32(n.size()));
        Put16(zip, 0);
        zip += n + content;

        Put32(directory, 0x02014b50U);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0x0800);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, quint32(content.size()));
        Put32(directory, quint32(content.size()));
        Put16(directory, quint32(n.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += n;
    }
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50U);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, quint32(entries.size()));
    Put16(zip, quint32(entries.size()));
    Put32(zip, quint32(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

// Every row becomes a <row> element numbered from 1, even an empty one, and each non-empty cell
// carries its own reference such as B3, so skipping empty cells moves no other cell. Each distinct
// text goes into the shared string table once, indexed by first appearance: the row [Zone, A, A]
// gives indexes 0, 1 and 1, and a table of 2 strings.
QByteArray XlsxBytes(const QList<QStringList> &rows, const QString &sheetName)
{
    QStringList strings;
    QHash<QString, int> stringIndex;
    QString sheet = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"_s;
    for (int r = 0; r < rows.size(); ++r) {
        sheet += u"<row r=\"%1\">"_s.arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &cell = rows[r][c];
            if (cell.isEmpty())
                continue;
            const QString ref = ColumnName(c) + QString::number(r + 1);
            if (IsNumberCell(cell))
                sheet += u"<c r=\"%1\"><v>%2</v></c>"_s.arg(ref, cell);
            else {
                // shared strings: what every reader of the format knows
                if (!stringIndex.contains(cell)) {
                    stringIndex.insert(cell, int(strings.size()));
                    strings.append(cell);
                }
                sheet += u"<c r=\"%1\" t=\"s\"><v>%2</v></c>"_s.arg(ref).arg(stringIndex.value(cell));
            }
        }
        sheet += u"</row>"_s;
    }
    sheet += u"</sheetData></worksheet>"_s;
    // Both count and uniqueCount are the number of distinct strings, not the number of cells that
    // use them.
    QString shared = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\" "
                     "uniqueCount=\"%1\">"_s.arg(strings.size());
    for (const QString &text : std::as_const(strings))
        shared += u"<si><t xml:space=\"preserve\">%1</t></si>"_s.arg(Xml(text));
    shared += u"</sst>"_s;
    // These parts tie the package together: the workbook's rId1 is the one sheet that workbook.xml
    // names, rId2 is the shared strings, and each override's part name must match an entry name
    // given to StoredZip.
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook =
        (u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"_s.arg(Xml(sheetName)))
            .toUtf8();
    const QByteArray workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    return StoredZip({{u"[Content_Types].xml"_s, types},
                      {u"_rels/.rels"_s, rels},
                      {u"xl/workbook.xml"_s, workbook},
                      {u"xl/_rels/workbook.xml.rels"_s, workbookRels},
                      {u"xl/sharedStrings.xml"_s, shared.toUtf8()},
                      {u"xl/worksheets/sheet1.xml"_s, sheet.toUtf8()}});
}

// ODS cells carry no reference, so position comes from order alone: an empty cell is still written
// as an empty table-cell, unlike XlsxBytes, which skips it. A number cell holds its value both as
// office:value and as the displayed text.
QByteArray OdsBytes(const QList<QStringList> &rows, const QString &sheetName)
{
    QString content =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet><table:table table:name=\"%1\">"_s.arg(Xml(sheetName));
    for (const QStringList &row : rows) {
        content += u"<table:table-row>"_s;
        for (const QString &cell : row) {
            if (cell.isEmpty())
                content += u"<table:table-cell/>"_s;
            else if (IsNumberCell(cell))
                content += u"<table:table-cell office:value-type=\"float\" office:value=\"%1\"><text:p>%1</text:p>"
                           "</table:table-cell>"_s.arg(cell);
            else
                content += u"<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>"_s
                               .arg(Xml(cell));
        }
        content += u"</table:table-row>"_s;
    }
    content += u"</table:table></office:spreadsheet></office:body></office:document-content>"_s;
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    // the type first and stored: that is how programs recognise the file
    return StoredZip({{u"mimetype"_s, "application/vnd.oasis.opendocument.spreadsheet"},
                      {u"content.xml"_s, content.toUtf8()},
                      {u"META-INF/manifest.xml"_s, manifest}});
}

void WriteRateCardFile(const QString &path, const QList<QStringList> &rows, QChar csvDecimal)
{
    // The ending is tested on a lower-cased copy, so DATA.XLSX counts as a spreadsheet; any other
    // ending, or none, gives a ';'-separated file.
    const QString lower = path.toLower();
    if (!lower.endsWith(u".xlsx"_s) && !lower.endsWith(u".ods"_s)) {
        // The rows are copied so that the caller's '.' numbers stay as they are. Only number cells
        // change: with ',' the cell '12.5' becomes '12,5', while text such as 'Zone 1.2' is left
        // alone.
        QList<QStringList> local = rows;
        if (csvDecimal != u'.')
            for (QStringList &row : local)
                for (QString &cell : row)
                    if (IsNumberCell(cell))
                        cell.replace(u'.', csvDecimal);
        WriteDelimitedFile(path, local, u';');
        return;
    }
    const QByteArray bytes = lower.endsWith(u".xlsx"_s) ? XlsxBytes(rows, u"Tarvio"_s) : OdsBytes(rows, u"Tarvio"_s);
    QSaveFile file(path);
    // A short write counts as a failure. The commit replaces the target only after every byte is
    // written, and any failure throws with the device's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TFileProblem(TErrorKind::Other, TErrorAction::Writing, path, file.errorString());
}

} // namespace tarvio
