/*
 * Gathers the plain values a printed quote or the clipboard needs from a shipment, a calculation
 * result, the parties of an offer and the database. MakeQuoteConsignment and MakeQuoteOffer copy
 * and trim what the page will show. LinesUsedSentences and LineChargeText turn parts of those
 * values into sentences. OfferListTable and QuoteFileName produce text for a spreadsheet and a
 * file name. ReadZoneLaufzeit is the only function that queries the database; the rest work only
 * on their arguments.
 */
#include "calc/quotedata.h"

#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/sql.h"

#include <algorithm>

namespace tarvio {

namespace {

// A cell of the clipboard table: one line, no tab, so the columns stay in place.
QString TableCell(QString text)
{
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

} // namespace

TQuoteConsignment MakeQuoteConsignment(const TShipment &shipment, const QString &country, const TCalcResult &result)
{
    TQuoteConsignment c;
    c.fCountry = country;
    c.fWarenwert = FromFixed4(shipment.Warenwert);
    for (const int line : result.fUsedLines) {
        const TPackageRow &row = shipment.Rows[size_t(line - 1)];
        TPackageRow shown;
        // The cells are trimmed into a fresh row of the same shape, so the page shows each cell
        // without surrounding blanks.
        std::transform(row.begin(), row.end(), shown.begin(), [](const QString &cell) { return cell.trimmed(); });
        c.fLines.push_back(shown);
    }
    c.fFilledLines = result.fFilledLines;
    c.fSkipped = result.fSkipped;
    // With no offers, or a first offer without data, fRealWeight stays empty.
    if (!result.fOffers.empty() && result.fOffers.front().Data)
        c.fRealWeight = result.fOffers.front().Data->fRealWeight;
    // An invalid ship date is replaced by today's date.
    c.fShipDate = shipment.ShipDate.isValid() ? shipment.ShipDate : QDate::currentDate();
    return c;
}

QString LineChargeText(const TLineCharge &line, const QLocale &locale)
{
    // a count is shown as typed in the user's format, whole or not
    const QString count = locale.toString(line.fCount, 'g', 15);
    // %1 appears twice, and the multi-argument arg replaces every occurrence, so the count stands
    // before both the weight and the price. With 'g' and 15 digits, a count of 2 shows as 2 and
    // 2.5 as 2.5 in the locale's decimal sign.
    return QStringLiteral("%1 × %2 %3: %1 × %4")
        .arg(count, FormatAmount(line.fWeight, locale), UnitWeight, FormatAmount(line.fPrice, locale));
}

QStringList LinesUsedSentences(const TQuoteConsignment &consignment)
{
    // Nothing is said when no line was left out, even if some lines were empty.
    if (consignment.fSkipped.empty())
        return {};
    // The first sentence's template gets the number of lines used and the number of filled lines,
    // in that order.
    QStringList sentences{FillTemplate(
        UiText(310), QStringList{QString::number(consignment.fLines.size()), QString::number(consignment.fFilledLines)})};
    // A line whose real weight still counted gets its wording from SkippedLineText; any other line
    // is named by its number and its reason.
    for (const TSkippedLine &line : consignment.fSkipped)
        sentences << (line.fRealWeightCounted
                          ? SkippedLineText(line)
                          : FillTemplate(UiText(323),
                                         QStringList{QString::number(line.fLine), SkippedLineReasonText(line)}));
    return sentences;
}

namespace {

bool IsBlankText(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A part without notes leaves no separator of its own behind: the notes around it are
// parted once, like any two notes. The text box shows the separator as an empty line.
void AppendNotes(QString &notes, const QString &more)
{
    // Blank means empty after trimming, so a note of only spaces or line breaks adds nothing.
    if (IsBlankText(more))
        return;
    // The separator goes only between two notes, never at the start: with a blank carrier note,
    // the tariff and zone notes give tariff, separator, zone.
    if (!IsBlankText(notes))
        notes += QStringLiteral("\r\r\n");
    notes += more;
}

} // namespace

TQuoteOffer MakeQuoteOffer(const TOfferParties &parties, const TOfferData &offer)
{
    TQuoteOffer quote;
    // Each party may be absent; its fields then stay empty while the other parties' fields are
    // still filled.
    if (const auto &carrier = parties.fCarrier) {
        quote.fSpedition = carrier->fName;
        quote.fPhone = carrier->fPhone;
        quote.fFax = carrier->fFax;
        quote.fEmail = carrier->fEmail;
        quote.fInternet = carrier->fInternet;
        quote.fNotes = carrier->fNotes;
    }
    if (const auto &tariff = parties.fTariff) {
        quote.fTarifZone = tariff->fName;
        AppendNotes(quote.fNotes, tariff->fNotes);
    }
    if (const auto &zone = parties.fZone) {
        // The comma goes in only after a tariff name, so a zone alone shows no leading comma and a
        // tariff alone no trailing one.
        if (!IsBlankText(quote.fTarifZone))
            quote.fTarifZone += QStringLiteral(", ");
        quote.fTarifZone += zone->fName;
        quote.fLaufzeit = zone->fLaufzeit;
        AppendNotes(quote.fNotes, zone->fNotes);
    }
    quote.fRealWeight = offer.fRealWeight;
    quote.fVolumeWeight = offer.fVolumeWeight;
    quote.fFees = offer.fFees;
    quote.fTotal = offer.fTotal;
    quote.fChargedWeight = offer.fChargedWeight;
    quote.fLines = offer.fLines;
    return quote;
}

QString ReadZoneLaufzeit(TConnection &db, qint32 zoneID)
{
    TQuery query(db);
    // The zone ID goes into the statement through the %d placeholder. LIMIT 1 takes a single row
    // even if several share the ID.
    query.setText(FormatSQL(QStringLiteral("SELECT laufzeit FROM dbx_zone WHERE id = '%d' LIMIT 1;"), {zoneID}));
    query.open();
    // No matching row gives an empty text rather than an error.
    const QString laufzeit = query.eof() ? QString() : query.fieldAsString(QStringLiteral("laufzeit"));
    query.close();
    return laufzeit;
}

QString OfferListTable(const std::vector<TQuoteListRow> &rows, const QLocale &locale)
{
    const QChar tab = u'\t';
    // The header has five cells, matching the five cells of each row below.
    QString out = TableCell(UiText(35)) + tab + TableCell(UiText(36)) + tab + TableCell(UiText(37)) + tab +
                  TableCell(UiText(66)) + tab + TableCell(UnitText(22)) + u'\n';
    for (const TQuoteListRow &row : rows)
        out += TableCell(row.fSpedition) + tab + TableCell(row.fTarif) + tab + TableCell(row.fZone) + tab +
               TableCell(row.fLaufzeit) + tab + FormatAmount(row.fTotal, locale) + u'\n';
    return out;
}

QString QuoteFileName(const QStringList &parts, const QDate &date)
{
    QStringList pieces = parts;
    // The ISO date always comes last in the name.
    pieces << date.toString(Qt::ISODate);
    QString name = pieces.join(u' ');
    // '/' and NUL cannot stand in a name; the others upset other systems and mail.
    static const QString awkward = QStringLiteral("/\\:*?\"<>|");
    // Control characters and line or paragraph separators also become blanks, so the name stays on
    // one line.
    for (QChar &c : name)
        if (awkward.contains(c) || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u' ';
    // simplified() trims both ends and collapses inner runs of whitespace into one blank.
    name = name.simplified();
    // no hidden file, and no name made only of dots
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    // This fallback is reached only when nothing else remains, for example empty parts with an
    // invalid date, whose ISO form is empty.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Tarvio");
    // The extension is always added, so the result is never empty.
    return name.trimmed() + QStringLiteral(".pdf");
}

} // namespace tarvio
