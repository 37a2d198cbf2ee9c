#pragma once

// The cost report of one offer: carrier contact data, tariff and zone, transit time,
// the two weights with the chargeable one marked, the notes of carrier, tariff and zone,
// and the price breakdown line by line.

#include "calc/calculation.h"
#include "calc/quotedata.h"

#include <QDialog>
#include <QLabel>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTextDocument;
class QTreeWidget;
class QUrl;

namespace tarvio {

class TOfferData;
class TQuery;

// A label that shows a text as a link to a target of its own (a mail address shown
// plainly, leading to "mailto:..."). The target comes from the database, so it becomes
// a link only when it is a web or mail address (see WebsiteLinkTarget and
// EmailLinkTarget); anything else is shown as plain text and never handed to the
// desktop, which would run a program or open a local file for it.
class TURLLabel : public QLabel {
    Q_OBJECT
public:
    explicit TURLLabel(QWidget *parent = nullptr);
    // An empty target shows the caption as plain text.
    void SetLink(const QString &caption, const QString &target);
    QString Caption() const { return fCaption; }
    QString Target() const { return fTarget; }

private:
    QString fCaption;
    QString fTarget;
};

// The link target of a carrier's website: the address itself when it is an http or
// https address, "https://" + the text for a bare host that starts with "www.", and
// empty (no link) for anything else: file: and other schemes, paths, file names.
QString WebsiteLinkTarget(const QString &website);
// "mailto:" + the address when the text is one plain mail address, else empty.
QString EmailLinkTarget(const QString &email);
// Whether the desktop may be asked to open this target: http, https and mailto only.
bool IsOpenableLink(const QUrl &url);

class TDialogReport : public QDialog {
    Q_OBJECT
public:
    explicit TDialogReport(QWidget *parent = nullptr);

    // Fills everything but the fixed captions: carrier, tariff and zone from the
    // database (rows that no longer exist leave their labels empty), the weights and
    // the breakdown from the offer. Database errors propagate.
    void Fill(TQuery &query, const TOfferData &offer);

    // The combined notes as built, separators included.
    QString NotesText() const { return fQuote.fNotes; }

    // The consignment the offer was calculated for and the offer's carrier, tariff and
    // zone names, for the printed page and the proposed file name.
    void SetQuote(const TQuoteConsignment &consignment, const QStringList &names);
    // The offer as the report shows it, read with it from the database, and its printed
    // page.
    TQuoteOffer QuoteOffer() const { return fQuote; }
    std::unique_ptr<QTextDocument> OfferDocument() const;
    // Carrier, tariff and zone names and today's date.
    QString ProposedPdfName() const;
    // "Drucken ..." and "Als PDF speichern ...".
    void PrintOffer();
    void SaveOfferPdf();

    QLabel *Spedition = nullptr;
    QLabel *ElLabel_Tarif = nullptr;
    QLabel *ElLabel3 = nullptr;
    QLabel *Laufzeit = nullptr;
    QLabel *ElLabel2 = nullptr;
    QLabel *Realgewicht = nullptr;
    QLabel *ElLabel8 = nullptr;
    QLabel *Volumengewicht = nullptr;
    // The weight the price was looked up with, and the ship date.
    QLabel *LabelCharged = nullptr;
    QLabel *ChargedWeight = nullptr;
    QLabel *LabelShipDate = nullptr;
    QLabel *ShipDate = nullptr;
    QLabel *ElLabel9 = nullptr;
    QLabel *Telefon = nullptr;
    QLabel *ElLabel11 = nullptr;
    QLabel *Telefax = nullptr;
    QLabel *ElLabel1 = nullptr;
    TURLLabel *ElURLLabel_email = nullptr;
    QLabel *ElLabel4 = nullptr;
    TURLLabel *ElURLLabel_internet = nullptr;
    // "2 of 3 package lines used; line 2: ..." above the notes; hidden when every filled
    // line was used.
    QLabel *Label_Lines = nullptr;
    QPlainTextEdit *ElMemo_Notes = nullptr;
    QTreeWidget *ElTree1 = nullptr;
    QPushButton *ElPopupButton2 = nullptr; // "Schließen"
    QPushButton *Button_Print = nullptr;   // "Drucken ..."
    QPushButton *Button_Pdf = nullptr;     // "Als PDF speichern ..."

private:
    void FormCreate();
    void ShowWeight(QLabel *label, double weight, bool chargeable);
    void PlaceQuoteButtons();

    TQuoteOffer fQuote;
    TQuoteConsignment fConsignment;
    QStringList fNames;
};

} // namespace tarvio
