#pragma once

// What a printed quote shows, gathered as plain values: the consignment, one offer as
// the cost report shows it, or the whole offer list. The page itself is drawn from
// these by the quote document; the offer list also goes to the clipboard as a table.
// GUI-free.

#include "calc/calculation.h"
#include "ratedb/offerparties.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace tarvio {

class TConnection;

struct TQuoteConsignment {
    QString fCountry;
    double fWarenwert = 0.0;
    // The package lines that entered the calculation, as typed.
    std::vector<TPackageRow> fLines;
    // The lines with any text, and those left out in whole or in part, and why.
    int fFilledLines = 0;
    std::vector<TSkippedLine> fSkipped;
    // The real weight, the same for every offer; none when no offer was found.
    std::optional<double> fRealWeight;
    // The ship date the offers were priced for.
    QDate fShipDate;
};

// The consignment of a calculation: exactly the lines it used, the ones it skipped, and
// the real weight of its offers.
TQuoteConsignment MakeQuoteConsignment(const TShipment &shipment, const QString &country, const TCalcResult &result);

// "2 of 3 package lines used" and one sentence per line left out; nothing when no filled
// line was left out in whole or in part. The sentences of the window, the cost report
// and the printed page.
QStringList LinesUsedSentences(const TQuoteConsignment &consignment);

// One offer as its cost report shows it.
struct TQuoteOffer {
    QString fSpedition;
    QString fTarifZone; // "tariff, zone"
    QString fLaufzeit;
    QString fPhone;
    QString fFax;
    QString fEmail;
    QString fInternet;
    QString fNotes;
    double fRealWeight = 0.0;
    double fVolumeWeight = 0.0;
    std::vector<TFee> fFees;
    double fTotal = 0.0;
    // The weight the price was looked up with, and for a tariff that prices each piece
    // its package lines.
    double fChargedWeight = 0.0;
    std::vector<TLineCharge> fLines;
};

// "2 × 20.00 kg: 2 × 11.88": one package line of a tariff that prices each piece.
QString LineChargeText(const TLineCharge &line, const QLocale &locale = QLocale());

// One row of the offer list on paper and in the clipboard.
struct TQuoteListRow {
    QString fSpedition;
    QString fTarif;
    QString fZone;
    QString fLaufzeit;
    double fTotal = 0.0;
};

// One offer as its cost report shows it: names, contact data and transit time from the
// rows the offer names (empty for rows that are gone), the tariff and zone as
// "tariff, zone", the notes of carrier, tariff and zone joined with an empty line
// between those that say something, and weights and breakdown from the offer.
TQuoteOffer MakeQuoteOffer(const TOfferParties &parties, const TOfferData &offer);

// The transit time of a zone, empty when the zone is gone. Database errors propagate.
QString ReadZoneLaufzeit(TConnection &db, qint32 zoneID);

// The offer list as tab-separated lines for a spreadsheet: a header row (carrier,
// tariff, zone, transit time, "Preis in <currency>"), then one row per offer with the
// total in the locale's display form. Tabs and line breaks inside a name become blanks
// so that every row keeps its five columns.
QString OfferListTable(const std::vector<TQuoteListRow> &rows, const QLocale &locale = QLocale());

// A file name for a quote from its parts and the date ("Alpha Standard Zone 1
// 2025-03-14.pdf"): characters a file system or a mail program trips over become
// blanks, runs of blanks one.
QString QuoteFileName(const QStringList &parts, const QDate &date);

} // namespace tarvio
