// libFuzzer target for the rate-card reader (ratecard/ratecardreader.h): arbitrary bytes
// as a rate card, as text or, when they form a zip, as a spreadsheet; then read as a
// rate card with and without skipping its problem cells.
//
// Input: one control byte, then the file's bytes. Control bits:
//   0: wrap the bytes as the sheet of an .xlsx written by the exporter's zip writer;
//   1: the same as the content of an .ods;
//   2: ask for the second sheet.
//
// Checked besides "no crash, no hang, no leak": every refusal names the file; a table
// stays within the limits; the zones' prices are usable numbers in ascending weight,
// and skipping never lists fewer problems than not skipping.

#include "ratecard/ratecardreader.h"
#include "ratecard/spreadsheetwriter.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvio;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray Wrap(const QByteArray &bytes, uint8_t control)
{
    if (control & 1)
        return StoredZip({{QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>")},
                          {QStringLiteral("_rels/.rels"),
                           QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                      "relationships\"><Relationship Id=\"r\" Type=\"http://schemas."
                                      "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                                      "Target=\"xl/workbook.xml\"/></Relationships>")},
                          {QStringLiteral("xl/workbook.xml"),
                           QByteArray("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                      "relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"r1\"/>"
                                      "</sheets></workbook>")},
                          {QStringLiteral("xl/_rels/workbook.xml.rels"),
                           QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                      "relationships\"><Relationship Id=\"r1\" Type=\"http://schemas."
                                      "openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                                      "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"r2\" "
                                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                      "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                      "</Relationships>")},
                          {QStringLiteral("xl/worksheets/sheet1.xml"), bytes},
                          {QStringLiteral("xl/sharedStrings.xml"), bytes}});
    if (control & 2)
        return StoredZip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                          {QStringLiteral("content.xml"), bytes}});
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const uint8_t control = data[0];
    const QByteArray bytes = Wrap(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)), control);
    const QString name = QStringLiteral("fuzz card.xlsx");
    try {
        const TRateCardTable table = ReadRateCardBytes(bytes, name, (control & 4) ? 1 : 0);
        Require(table.rows.size() <= RateCardMaxRows + 1 + 1024 * 1024);
        for (const auto &row : table.rows)
            Require(row.size() <= RateCardMaxColumns);
        const TRateCard strict = ParseRateCard(table, false);
        const TRateCard skipped = ParseRateCard(table, true);
        Require(skipped.problems == strict.problems);
        for (const TRateCard *card : {&strict, &skipped})
            for (const TRateCardZone &zone : card->zones) {
                Require(!zone.name.isEmpty());
                for (qsizetype i = 0; i < zone.prices.size(); ++i) {
                    const TRateCardPrice &p = zone.prices[i];
                    Require(p.weight > 0 && p.weight <= RateCardMaxValue && p.price > 0 && p.price <= RateCardMaxValue);
                    Require(i == 0 || zone.prices[i - 1].weight < p.weight);
                }
            }
        if (!strict.problems.isEmpty())
            for (const TRateCardZone &zone : strict.zones)
                Require(zone.prices.isEmpty());
    } catch (const TRateCardError &e) {
        Require(e.message().contains(name));
    }
    return 0;
}
