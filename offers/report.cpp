/*
 * The cost report dialog of one offer, and the checks that decide which texts from the database
 * may become clickable links. The constructor places every widget at fixed coordinates, and
 * FormCreate then sets the caption texts and moves everything whose position depends on their
 * widths. Fill reads the carrier, tariff and zone rows, keeps the resulting quote offer in fQuote
 * and fills the labels, weights and fee tree. SetQuote stores the consignment and names for
 * printing and makes room above the notes for the lines summary. Printing and PDF rebuild the page
 * from fQuote and fConsignment, so Fill and SetQuote should come first.
 */
#include "offers/report.h"

#include "calc/calculation.h"
#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "print/quotedocument.h"
#include "ratedb/offerparties.h"
#include "ui/guard.h"
#include "ui/plaintext.h"
#include "ui/quoteoutput.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>

namespace tarvio {

namespace {

// The dialog cannot be resized (setFixedSize), so every geometry below is computed once from these
// constants.
constexpr int DialogWidth = 572;
constexpr int DialogHeight = 480;
constexpr int Margin = 8;
constexpr int LineHeight = 22;
// Each value starts this far beyond its caption's width, counted from the dialog's edge.
constexpr int ValueOffset = 15;
// Room for the weight figures at the right edge ("1.234.567,00 kg").
constexpr int WeightValueX = DialogWidth - Margin - 130;
// The notes as a text box shows them: every CR LF, lone CR or lone LF a line break.
QString DisplayedNotes(QString text)
{
    // CR LF has to be replaced before lone CRs: in the other order "a\r\nb" would become "a\n\nb"
    // and show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Used for all three weight figures: the amount as FormatAmount writes it, one space, then the
// weight unit.
QString WeightText(double weight)
{
    return FormatAmount(weight) + QStringLiteral(" ") + UnitWeight;
}

} // namespace

QString WebsiteLinkTarget(const QString &website)
{
    const QString text = website.trimmed();
    if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("[\\s<>\"]"))))
        return QString();
    // StrictMode makes QUrl mark malformed input as invalid instead of correcting it, so doubtful
    // text leads to no link.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.isValid() && !url.host().isEmpty() ? text : QString();
    // A host without a scheme, as carriers often write their address. Only the usual
    // "www." form counts: "name.desktop" or "setup.sh" would be file names.
    static const QRegularExpression bareHost(
        QStringLiteral("^www\\.[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*(:[0-9]{1,5})?([/?#].*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (url.scheme().isEmpty() && bareHost.match(text).hasMatch()) {
        const QUrl completed(QStringLiteral("https://") + text, QUrl::StrictMode);
        return completed.isValid() ? completed.toString() : QString();
    }
    // Every other scheme, such as file: or ftp:, and every path or file name ends here with no
    // link, so SetLink shows it as plain text.
    return QString();
}

QString EmailLinkTarget(const QString &email)
{
    // local@domain and nothing else: no second scheme, no query that adds recipients or
    // attachments, no blanks or markup.
    static const QRegularExpression address(
        QStringLiteral("^[\\p{L}\\p{N}.!#$%&'*+=^_`{|}~-]+@[\\p{L}\\p{N}-]+(\\.[\\p{L}\\p{N}-]+)+$"));
    const QString text = email.trimmed();
    return address.match(text).hasMatch() ? QStringLiteral("mailto:") + text : QString();
}

bool IsOpenableLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // Schemes are compared in lower case, so "HTTPS:" counts as well; http and https need a host,
    // and mailto needs a non-empty path, that is, an address.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

TURLLabel::TURLLabel(QWidget *parent) : QLabel(parent)
{
    // Plain text by default, so a caption is never read as markup. With external links off, a
    // click reaches only the lambda below and QLabel opens nothing by itself.
    setTextFormat(Qt::PlainText);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [](const QString &link) {
        // Only targets this label built itself arrive here; check again all the same,
        // as this is the one place that hands anything to the desktop.
        const QUrl url(link, QUrl::StrictMode);
        if (IsOpenableLink(url))
            QDesktopServices::openUrl(url);
    });
}

void TURLLabel::SetLink(const QString &caption, const QString &target)
{
    fCaption = caption;
    fTarget = target;
    // A target that fails the check is dropped, so Target() stays empty for every label not shown
    // as a link.
    if (target.isEmpty() || !IsOpenableLink(QUrl(target, QUrl::StrictMode))) {
        fTarget.clear();
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setText(caption);
        setToolTip(QString());
        return;
    }
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Target and caption are both HTML-escaped, so an ampersand, a quote or angle brackets in
    // either cannot break the anchor or add markup.
    setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), caption.toHtmlEscaped()));
    setToolTip(PlainToolTip(target));
}

TDialogReport::TDialogReport(QWidget *parent) : QDialog(parent)
{
    setFixedSize(DialogWidth, DialogHeight);

    QFont bold = font();
    bold.setBold(true);
    QFont large = bold;
    // The carrier's name stands 1.6 times the bold size; the title row is as tall as that font
    // plus 4 pixels.
    large.setPointSizeF(bold.pointSizeF() * 1.6);

    Spedition = PlainLabel(this);
    Spedition->setFont(large);
    const int titleHeight = QFontMetrics(large).height() + 4;
    Spedition->setGeometry(Margin, Margin, DialogWidth - 2 * Margin, titleHeight);
    ElLabel_Tarif = PlainLabel(this);
    ElLabel_Tarif->setFont(bold);
    ElLabel_Tarif->setGeometry(Margin, Margin + titleHeight + 2, DialogWidth - 2 * Margin, LineHeight);

    auto caption = [&](int y) {
        auto *label = PlainLabel(this);
        label->setFont(bold);
        label->move(Margin, y);
        return label;
    };
    // Values are put at x 0 for now; FormCreate moves each one beside its caption once the
    // caption's width is known.
    auto value = [&](QLabel *label, int y) {
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
        label->move(0, y);
    };
    // The first data row starts 10 pixels below the tariff line, which itself sits 2 pixels below
    // the title.
    const int top = Margin + titleHeight + 2 + LineHeight + 10;
    ElLabel3 = caption(top);
    Laufzeit = PlainLabel(this);
    value(Laufzeit, top);
    ElLabel9 = caption(top + LineHeight);
    Telefon = PlainLabel(this);
    value(Telefon, top + LineHeight);
    ElLabel11 = caption(top + 2 * LineHeight);
    Telefax = PlainLabel(this);
    value(Telefax, top + 2 * LineHeight);
    ElLabel1 = caption(top + 3 * LineHeight);
    ElURLLabel_email = new TURLLabel(this);
    ElURLLabel_email->move(0, top + 3 * LineHeight);
    ElLabel4 = caption(top + 4 * LineHeight);
    ElURLLabel_internet = new TURLLabel(this);
    ElURLLabel_internet->move(0, top + 4 * LineHeight);

    // The weights stand on the right, their figures right-aligned under each other;
    // the captions are placed once their texts are known.
    ElLabel2 = PlainLabel(this);
    ElLabel2->setFont(bold);
    ElLabel2->move(0, top);
    Realgewicht = PlainLabel(this);
    Realgewicht->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each weight figure is 130 pixels wide: 572 - 8 - 434, with WeightValueX = 572 - 8 - 130 =
    // 434.
    Realgewicht->setGeometry(WeightValueX, top, DialogWidth - Margin - WeightValueX, LineHeight);
    ElLabel8 = PlainLabel(this);
    ElLabel8->setFont(bold);
    ElLabel8->move(0, top + LineHeight);
    Volumengewicht = PlainLabel(this);
    Volumengewicht->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Volumengewicht->setGeometry(WeightValueX, top + LineHeight, DialogWidth - Margin - WeightValueX, LineHeight);
    LabelCharged = PlainLabel(this);
    LabelCharged->setFont(bold);
    LabelCharged->move(0, top + 2 * LineHeight);
    ChargedWeight = PlainLabel(this);
    ChargedWeight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ChargedWeight->setGeometry(WeightValueX, top + 2 * LineHeight, DialogWidth - Margin - WeightValueX, LineHeight);
    LabelShipDate = PlainLabel(this);
    LabelShipDate->setFont(bold);
    LabelShipDate->move(0, top + 3 * LineHeight);
    ShipDate = PlainLabel(this);
    ShipDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ShipDate->setGeometry(WeightValueX, top + 3 * LineHeight, DialogWidth - Margin - WeightValueX, LineHeight);

    // The notes begin below the five contact rows, with an 8-pixel gap.
    const int notesTop = top + 5 * LineHeight + 8;
    ElMemo_Notes = new QPlainTextEdit(this);
    ElMemo_Notes->setReadOnly(true);
    ElMemo_Notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // long notes wrap at the box's width; only the vertical bar scrolls
    ElMemo_Notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ElMemo_Notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaking inside a word if need be keeps a long unbroken string visible when the horizontal
    // bar is off.
    ElMemo_Notes->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    Label_Lines = PlainLabel(this);
    Label_Lines->setWordWrap(true);
    // Stays hidden until SetQuote gives it text; SetQuote reads this hidden state to know whether
    // to take its area back.
    Label_Lines->hide();

    ElTree1 = new QTreeWidget(this);
    ElTree1->setColumnCount(2);
    ElTree1->setHeaderHidden(true);
    ElTree1->setRootIsDecorated(false);
    ElTree1->setAlternatingRowColors(true);
    // The tree only displays: no selection or focus. The name column stretches and the amount
    // column is fixed at 150 pixels.
    ElTree1->setSelectionMode(QAbstractItemView::NoSelection);
    ElTree1->setFocusPolicy(Qt::NoFocus);
    ElTree1->header()->setStretchLastSection(false);
    ElTree1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ElTree1->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    ElTree1->header()->resizeSection(1, 150);

    ElPopupButton2 = new QPushButton(this);
    // As the default button it is triggered by Enter, and its click rejects the dialog, so Enter
    // closes the report.
    ElPopupButton2->setDefault(true);
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);
    // The close button is 110 pixels wide at its natural height and sits in the bottom right
    // corner within the margin.
    const QSize buttonSize(110, ElPopupButton2->sizeHint().height());
    const int buttonTop = DialogHeight - Margin - buttonSize.height();
    ElPopupButton2->setGeometry(DialogWidth - Margin - buttonSize.width(), buttonTop, buttonSize.width(),
                                buttonSize.height());
    // Print and PDF stand beside the close button, in the order they are read.
    Button_Print = new QPushButton(this);
    Button_Pdf = new QPushButton(this);
    connect(Button_Print, &QPushButton::clicked, this, [this] { Guard(this, [this] { PrintOffer(); }); });
    connect(Button_Pdf, &QPushButton::clicked, this, [this] { Guard(this, [this] { SaveOfferPdf(); }); });
    // The tab order follows the layout PlaceQuoteButtons makes, left to right: Print, PDF, Close.
    setTabOrder(Button_Print, Button_Pdf);
    setTabOrder(Button_Pdf, ElPopupButton2);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(Margin, buttonTop - 10, DialogWidth - 2 * Margin, 2);

    const int listsHeight = buttonTop - 14 - notesTop;
    const int notesHeight = listsHeight * 45 / 100;
    ElMemo_Notes->setGeometry(Margin, notesTop, DialogWidth - 2 * Margin, notesHeight);
    ElTree1->setGeometry(Margin, notesTop + notesHeight + 6, DialogWidth - 2 * Margin, listsHeight - notesHeight - 6);

    // Has to run after every widget exists, as it reads caption size hints and the value labels'
    // positions.
    FormCreate();
    ElPopupButton2->setFocus();
}

void TDialogReport::FormCreate()
{
    setWindowTitle(DialogTitle(96));
    ElPopupButton2->setText(UiText(95));
    ElLabel2->setText(UiText(93));
    ElLabel8->setText(UiText(94));
    LabelCharged->setText(UiText(708));
    LabelShipDate->setText(UiText(707));
    // The four weight captions share the widest caption's width and end Margin pixels before the
    // figures. With a widest caption of 120 they start at 434 - 8 - 120 = 306.
    const int weightCaptionWidth =
        std::max({ElLabel2->sizeHint().width(), ElLabel8->sizeHint().width(), LabelCharged->sizeHint().width(),
                  LabelShipDate->sizeHint().width()});
    const int weightCaptionX = WeightValueX - Margin - weightCaptionWidth;
    for (QLabel *caption : {ElLabel2, ElLabel8, LabelCharged, LabelShipDate})
        caption->setGeometry(weightCaptionX, caption->y(), weightCaptionWidth, LineHeight);
    const std::pair<QLabel *, QLabel *> lines[] = {{ElLabel3, Laufzeit},
                                                   {ElLabel9, Telefon},
                                                   {ElLabel11, Telefax},
                                                   {ElLabel1, ElURLLabel_email},
                                                   {ElLabel4, ElURLLabel_internet}};
    // Text indices in the same order as the caption and value pairs above.
    const int indices[] = {66, 48, 49, 50, 51};
    for (size_t i = 0; i < std::size(lines); ++i) {
        QLabel *captionLabel = lines[i].first;
        QLabel *valueLabel = lines[i].second;
        captionLabel->setText(ColonLabel(indices[i]));
        captionLabel->resize(captionLabel->sizeHint().width(), LineHeight);
        // The caption starts at Margin, so with a 60-pixel caption the value starts at 75, 7
        // pixels past the caption's right edge at 68.
        const int x = captionLabel->width() + ValueOffset;
        // the first two lines share their row with the weights on the right
        const int right = i < 2 ? ElLabel2->x() - Margin : DialogWidth - Margin;
        // When a long caption pushes x beyond the right limit, the width is clamped to 0 rather
        // than going negative.
        valueLabel->setGeometry(x, valueLabel->y(), std::max(0, right - x), LineHeight);
    }
    Button_Print->setText(DialogItemText(126));
    Button_Pdf->setText(DialogItemText(127));
    // Must follow the button texts, since the widths come from their size hints.
    PlaceQuoteButtons();
}

void TDialogReport::PlaceQuoteButtons()
{
    const int top = ElPopupButton2->y();
    const int height = ElPopupButton2->height();
    int right = ElPopupButton2->x() - 6;
    // Buttons are placed right to left from the close button, PDF first, each at least 110 pixels
    // wide with 6-pixel gaps, so Print ends up leftmost.
    for (QPushButton *button : {Button_Pdf, Button_Print}) {
        const int width = std::max(110, button->sizeHint().width());
        button->setGeometry(right - width, top, width, height);
        right -= width + 6;
    }
}

void TDialogReport::SetQuote(const TQuoteConsignment &consignment, const QStringList &names)
{
    fConsignment = consignment;
    fNames = names;
    ShipDate->setText(QLocale().toString(consignment.fShipDate, QLocale::ShortFormat));
    // The lines the offer was not calculated with are named above the notes, which
    // give up the room for it.
    const QString summary =
        LinesUsedSummary(int(consignment.fLines.size()), consignment.fFilledLines, consignment.fSkipped);
    // Joining the visible summary's area to the notes gives back the full area from an earlier
    // call. Without it, each call would shrink the notes again: after a 44-pixel summary the notes
    // start 48 lower, and a later empty summary restores them.
    const QRect notes = ElMemo_Notes->geometry().united(Label_Lines->isHidden() ? QRect() : Label_Lines->geometry());
    Label_Lines->setText(summary);
    Label_Lines->setVisible(!summary.isEmpty());
    // At most three rows (66 pixels) of summary; the notes lose that height plus a 4-pixel gap.
    const int height = summary.isEmpty() ? 0 : std::min(Label_Lines->heightForWidth(notes.width()), 3 * LineHeight);
    Label_Lines->setGeometry(notes.x(), notes.y(), notes.width(), height);
    const int gap = summary.isEmpty() ? 0 : height + 4;
    ElMemo_Notes->setGeometry(notes.x(), notes.y() + gap, notes.width(), notes.height() - gap);
}

std::unique_ptr<QTextDocument> TDialogReport::OfferDocument() const
{
    // Builds a new document on each call from the stored consignment, the current fQuote and the
    // output's current header.
    return BuildOfferDocument(fConsignment, QuoteOffer(), TQuoteOutput::CurrentHeader());
}

QString TDialogReport::ProposedPdfName() const
{
    // Without names from SetQuote, the carrier and the tariff and zone text of fQuote name the
    // file.
    return QuoteFileName(fNames.isEmpty() ? QStringList{fQuote.fSpedition, fQuote.fTarifZone} : fNames,
                         QDate::currentDate());
}

void TDialogReport::PrintOffer()
{
    // The document is built only after the quote details were confirmed; a refusal prints nothing.
    if (TQuoteOutput::AskQuoteDetails(this, true))
        TQuoteOutput::Print(this, *OfferDocument());
}

void TDialogReport::SaveOfferPdf()
{
    if (TQuoteOutput::AskQuoteDetails(this, true))
        TQuoteOutput::SavePdf(this, *OfferDocument(), ProposedPdfName());
}

void TDialogReport::ShowWeight(QLabel *label, double weight, bool chargeable)
{
    label->setText(WeightText(weight));
    // The chargeable weight is bold and blue; the other keeps the dialog's font and its normal
    // text colour.
    QFont f = font();
    f.setBold(chargeable);
    label->setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, chargeable ? QColor(Qt::blue) : palette().color(QPalette::WindowText));
    label->setPalette(p);
}

void TDialogReport::Fill(TQuery &query, const TOfferData &offer)
{
    const TOfferParties parties = ReadOfferParties(query, offer.fSpeditionID, offer.fTarifID, offer.fZoneID);
    // the printed page shows what the report shows, taken from the same rows
    fQuote = MakeQuoteOffer(parties, offer);
    // A missing row leaves its labels as they were, which means empty on a first Fill.
    if (parties.fCarrier) {
        Spedition->setText(fQuote.fSpedition);
        Telefax->setText(fQuote.fFax);
        Telefon->setText(fQuote.fPhone);
        ElURLLabel_email->SetLink(fQuote.fEmail, EmailLinkTarget(fQuote.fEmail));
        ElURLLabel_internet->SetLink(fQuote.fInternet, WebsiteLinkTarget(fQuote.fInternet));
    }
    if (parties.fTariff || parties.fZone)
        ElLabel_Tarif->setText(fQuote.fTarifZone);
    if (parties.fZone)
        Laufzeit->setText(fQuote.fLaufzeit);
    ElMemo_Notes->setPlainText(DisplayedNotes(fQuote.fNotes));

    // The chargeable weight is the one the price was looked up with; on a tie that is
    // the volumetric one.
    const bool realCounts = offer.fRealWeight > offer.fVolumeWeight;
    ShowWeight(Realgewicht, offer.fRealWeight, realCounts);
    ShowWeight(Volumengewicht, offer.fVolumeWeight, !realCounts);
    ChargedWeight->setText(WeightText(offer.fChargedWeight));

    ElTree1->setUpdatesEnabled(false);
    // The scope guard turns updates back on even when a later step throws.
    const auto resume = qScopeGuard([this] { ElTree1->setUpdatesEnabled(true); });
    ElTree1->clear();
    auto addLine = [this](const QString &name, double amount) {
        auto *item = new QTreeWidgetItem(ElTree1, {name, FormatAmount(amount)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    // Fees are listed in offer order. Only the first top-level row, the price the pieces make up,
    // gets the line charges as children. These are only enabled, never selectable.
    for (const TFee &fee : offer.fFees) {
        QTreeWidgetItem *item = addLine(fee.fName, fee.fValue);
        // pieces priced on their own stand under the price they make up
        if (ElTree1->topLevelItemCount() == 1)
            for (const TLineCharge &line : offer.fLines) {
                auto *child = new QTreeWidgetItem(item, {QStringLiteral("    ") + LineChargeText(line)});
                child->setFlags(Qt::ItemIsEnabled);
            }
        // Without root decoration there is no expander, so rows are expanded here to keep the
        // pieces visible.
        item->setExpanded(true);
    }
    // The total comes last, bold in both columns.
    QTreeWidgetItem *total = addLine(UiText(103), offer.fTotal);
    QFont bold = ElTree1->font();
    bold.setBold(true);
    total->setFont(0, bold);
    total->setFont(1, bold);
}

} // namespace tarvio
