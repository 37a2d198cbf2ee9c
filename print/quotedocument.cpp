#include "print/quotedocument.h"

#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"

#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace tarvio {

namespace {

constexpr qreal BodySize = 10;
constexpr qreal SectionSize = 12;
constexpr qreal TitleSize = 18;
constexpr qreal CarrierSize = 14;
constexpr qreal SenderSize = 16;
constexpr qreal SmallSize = 9;
// The logo's box on the page, in the document's units (points at 72 per inch): about
// 25 mm high and at most half the width of the text.
constexpr qreal LogoHeight = 70;
constexpr qreal LogoMaxWidth = 220;

// Builds the page top to bottom. Every text goes in through insertText, which never
// reads markup.
class TPageWriter {
public:
    TPageWriter(QTextDocument &document, const QLocale &locale) : fCursor(&document), fLocale(locale)
    {
        QFont font = document.defaultFont();
        font.setPointSizeF(BodySize);
        document.setDefaultFont(font);
        fFirstBlock = true;
    }

    void Paragraph(const QString &text, qreal size = BodySize, bool bold = false, qreal spaceBefore = 0)
    {
        QTextBlockFormat block;
        block.setTopMargin(spaceBefore);
        if (fFirstBlock)
            fCursor.setBlockFormat(block);
        else
            fCursor.insertBlock(block);
        fFirstBlock = false;
        fCursor.insertText(text, CharFormat(size, bold));
    }

    void Section(const QString &text) { Paragraph(text, SectionSize, true, 12); }

    // Caption and value side by side, without lines: the consignment, the contact data.
    // A value marked bold stands out (the chargeable weight).
    struct TPair {
        QString fCaption;
        QString fValue;
        bool fBold = false;
        bool fRight = false;
    };
    // A pair without a value is left out: an empty fax leaves no "Fax:" behind.
    void Pairs(std::vector<TPair> pairs)
    {
        std::erase_if(pairs, [](const TPair &pair) { return pair.fValue.trimmed().isEmpty(); });
        if (pairs.empty())
            return;
        QTextTableFormat format;
        format.setBorder(0);
        format.setCellPadding(2);
        format.setCellSpacing(0);
        QTextTable *table = InsertTable(int(pairs.size()), 2, format);
        for (int r = 0; r < int(pairs.size()); ++r) {
            const TPair &pair = pairs[size_t(r)];
            Cell(table, r, 0, pair.fCaption, true);
            Cell(table, r, 1, pair.fValue, pair.fBold, pair.fRight);
        }
        LeaveTable();
    }

    // A ruled table with a heading row; `right` marks the columns of figures.
    // `widths`: the columns' shares of the page in percent (none: as the text needs).
    void Grid(const QStringList &heading, const std::vector<QStringList> &rows, const QList<int> &right,
              int boldRow = -1, const QList<qreal> &widths = {})
    {
        QTextTableFormat format;
        format.setBorder(0.5);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellPadding(3);
        format.setCellSpacing(0);
        format.setHeaderRowCount(heading.isEmpty() ? 0 : 1);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QList<QTextLength> constraints;
        for (qreal w : widths)
            constraints << QTextLength(QTextLength::PercentageLength, w);
        format.setColumnWidthConstraints(constraints);
        const int top = heading.isEmpty() ? 0 : 1;
        QTextTable *table = InsertTable(int(rows.size()) + top, int(std::max<qsizetype>(heading.size(), 1)), format);
        for (int c = 0; c < heading.size(); ++c)
            Cell(table, 0, c, heading[c], true, right.contains(c));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[size_t(r)].size() && c < table->columns(); ++c)
                Cell(table, r + top, c, rows[size_t(r)][c], r == boldRow, right.contains(c));
        LeaveTable();
    }

    // Notes keep their lines; a text box shows CR LF, a lone CR and a lone LF each as a
    // line break, and so does the page.
    void Lines(QString text)
    {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        for (const QString &line : text.split(u'\n'))
            Paragraph(line);
    }

    // Amounts with the currency's decimals, measures and weights with two, so that
    // the figures of a column line up whatever was typed.
    QString Amount(double v) const { return FormatDecimals(v, CurrencyDecimals(fLocale), fLocale); }
    QString Measure(double v) const { return FormatDecimals(v, 2, fLocale); }

    // The sender's block: name large, the lines below it small, the logo on the right.
    // Nothing at all without a sender, and a rule below it when there is one.
    void Letterhead(const TQuoteSender &sender)
    {
        QStringList lines;
        for (const QString &line : sender.fAddress.split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        QStringList contact;
        if (!sender.fPhone.trimmed().isEmpty())
            contact << ColonLabel(48) + u' ' + sender.fPhone.trimmed();
        if (!sender.fEmail.trimmed().isEmpty())
            contact << ColonLabel(50) + u' ' + sender.fEmail.trimmed();
        if (!contact.isEmpty())
            lines << contact.join(QStringLiteral("  \u00b7  "));
        const QImage logo = LoadLogo(sender.fLogoFile);
        if (sender.fCompany.trimmed().isEmpty() && lines.isEmpty() && logo.isNull())
            return;

        QTextTableFormat format;
        format.setBorder(0);
        format.setCellPadding(0);
        format.setCellSpacing(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints(
            {QTextLength(QTextLength::PercentageLength, 65), QTextLength(QTextLength::PercentageLength, 35)});
        QTextTable *table = InsertTable(1, 2, format);
        QTextCursor left = table->cellAt(0, 0).firstCursorPosition();
        bool first = true;
        auto line = [&](const QString &text, qreal size, bool bold) {
            if (!first)
                left.insertBlock();
            first = false;
            left.insertText(text, CharFormat(size, bold));
        };
        if (!sender.fCompany.trimmed().isEmpty())
            line(sender.fCompany.trimmed(), SenderSize, true);
        for (const QString &text : lines)
            line(text, SmallSize, false);
        if (!logo.isNull()) {
            QTextCursor right = table->cellAt(0, 1).firstCursorPosition();
            QTextBlockFormat block = right.blockFormat();
            block.setAlignment(Qt::AlignRight);
            right.setBlockFormat(block);
            const QString name = QStringLiteral("tarvio-logo");
            fCursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), logo);
            const QSizeF size = QSizeF(logo.size()).scaled(QSizeF(LogoMaxWidth, LogoHeight), Qt::KeepAspectRatio);
            QTextImageFormat image;
            image.setName(name);
            image.setWidth(size.width());
            image.setHeight(size.height());
            right.insertImage(image);
        }
        LeaveTable();
        Rule();
    }

    // A thin line across the page, as paper under a letterhead carries.
    void Rule()
    {
        QTextBlockFormat block;
        block.setTopMargin(2);
        block.setBottomMargin(6);
        block.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                          QTextLength(QTextLength::PercentageLength, 100));
        fCursor.insertBlock(block);
        fFirstBlock = false;
    }

    // The logo as an image; none when the file is missing or not a picture. A huge
    // picture is read at a size the page can use, never in full.
    static QImage LoadLogo(const QString &fileName)
    {
        if (fileName.trimmed().isEmpty())
            return {};
        QImageReader reader(fileName.trimmed());
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > 2000 || size.height() > 2000))
            reader.setScaledSize(size.scaled(2000, 2000, Qt::KeepAspectRatio));
        return reader.read();
    }
    const QLocale &Locale() const { return fLocale; }

private:
    static QTextCharFormat CharFormat(qreal size, bool bold)
    {
        QTextCharFormat format;
        format.setFontPointSize(size);
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        return format;
    }

    QTextTable *InsertTable(int rows, int columns, const QTextTableFormat &format)
    {
        QTextBlockFormat spacer;
        spacer.setTopMargin(4);
        if (!fFirstBlock)
            fCursor.insertBlock(spacer);
        fFirstBlock = false;
        return fCursor.insertTable(rows, columns, format);
    }

    void LeaveTable() { fCursor.movePosition(QTextCursor::End); }

    static void Cell(QTextTable *table, int row, int column, const QString &text, bool bold, bool right = false)
    {
        QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
        QTextBlockFormat block = cell.blockFormat();
        block.setAlignment(right ? Qt::AlignRight : Qt::AlignLeft);
        cell.setBlockFormat(block);
        cell.insertText(text, CharFormat(BodySize, bold));
    }

    QTextCursor fCursor;
    QLocale fLocale;
    bool fFirstBlock = true;
};

QString DateText(const QDate &date, const QLocale &locale)
{
    // the locale's short form, but with the full year: a quote is kept for years
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

// The title of a quote and what names it: number, date, validity, customer and
// reference, each only when there is one. `subtitle`: a text number, 0 for none.
void TitleBlock(TPageWriter &page, const TQuoteHeader &header, int subtitle, const QLocale &locale)
{
    page.Paragraph(UiText(QuoteTitleText), TitleSize, true, 6);
    if (subtitle > 0)
        page.Paragraph(UiText(subtitle), CarrierSize, true);
    const QDate validUntil = header.ValidUntil();
    page.Pairs({{ColonLabel(QuoteNumberText), header.fNumber.trimmed()},
                {ColonLabel(131), header.fDate.isValid() ? DateText(header.fDate, locale) : QString()},
                {ColonLabel(QuoteValidUntilText), validUntil.isValid() ? DateText(validUntil, locale) : QString()},
                {ColonLabel(QuoteCustomerText), header.fCustomer.trimmed()},
                {ColonLabel(QuoteReferenceText), header.fReference.trimmed()}});
}

// A package line with its figures in the user's format: the count as a whole number,
// measures and weight with two decimals. A cell that is no number stays as typed.
QStringList PackageLineCells(const TPageWriter &page, const TPackageRow &row, const QLocale &locale)
{
    QStringList cells;
    for (size_t c = 0; c < row.size(); ++c) {
        const std::optional<double> v = ParseNumber(row[c], locale);
        if (!v)
            cells << row[c];
        else if (c == 0 && *v == std::floor(*v))
            cells << FormatDecimals(*v, 0, locale);
        else
            cells << page.Measure(*v);
    }
    return cells;
}

void Consignment(TPageWriter &page, const TQuoteConsignment &consignment, const std::optional<double> &volumeWeight,
                 bool realCounts, const QLocale &locale, const std::optional<double> &chargedWeight = std::nullopt)
{
    page.Section(UiText(129));
    std::vector<TPageWriter::TPair> pairs = {{UiText(13), consignment.fCountry},
                                             {UiText(14), page.Amount(consignment.fWarenwert) + u' ' + UnitCurrency}};
    // the tariffs' and fees' dates of validity were judged on this day
    if (consignment.fShipDate.isValid())
        pairs.push_back({UiText(707), DateText(consignment.fShipDate, page.Locale())});
    page.Pairs(pairs);
    if (!consignment.fLines.empty()) {
        std::vector<QStringList> lines;
        for (const TPackageRow &row : consignment.fLines)
            lines.push_back(PackageLineCells(page, row, locale));
        page.Grid({UiText(17), UnitText(18), UnitText(19), UnitText(20), UnitText(21)}, lines, {0, 1, 2, 3, 4});
    }
    // A line the calculation left out is named, never listed as if it were priced.
    for (const QString &sentence : LinesUsedSentences(consignment))
        page.Paragraph(sentence);
    std::vector<TPageWriter::TPair> weights;
    if (consignment.fRealWeight)
        weights.push_back({UiText(93), page.Measure(*consignment.fRealWeight) + u' ' + UnitWeight,
                           volumeWeight.has_value() && realCounts, true});
    if (volumeWeight)
        weights.push_back({UiText(94), page.Measure(*volumeWeight) + u' ' + UnitWeight, !realCounts, true});
    if (chargedWeight)
        weights.push_back({UiText(708), page.Measure(*chargedWeight) + u' ' + UnitWeight, false, true});
    page.Pairs(weights);
}

} // namespace

std::unique_ptr<QTextDocument> BuildOfferDocument(const TQuoteConsignment &consignment, const TQuoteOffer &offer,
                                                  const QDate &date, const QLocale &locale)
{
    TQuoteHeader header;
    header.fDate = date;
    return BuildOfferDocument(consignment, offer, header, locale);
}

std::unique_ptr<QTextDocument> BuildOfferDocument(const TQuoteConsignment &consignment, const TQuoteOffer &offer,
                                                  const TQuoteHeader &header, const QLocale &locale)
{
    auto document = std::make_unique<QTextDocument>();
    document->setMetaInformation(QTextDocument::DocumentTitle, TitleText(UiText(130)));
    TPageWriter page(*document, locale);
    page.Letterhead(header.fSender);
    TitleBlock(page, header, 0, locale);

    // The weights are the offer's own: the volumetric one depends on its tariff. The
    // chargeable one is bold, as in the report (on a tie the volumetric one).
    TQuoteConsignment withWeight = consignment;
    withWeight.fRealWeight = offer.fRealWeight;
    Consignment(page, withWeight, offer.fVolumeWeight, offer.fRealWeight > offer.fVolumeWeight, locale,
                offer.fChargedWeight > 0.0 ? std::optional<double>(offer.fChargedWeight) : std::nullopt);

    page.Paragraph(offer.fSpedition, CarrierSize, true, 14);
    page.Paragraph(offer.fTarifZone, BodySize, true);
    std::vector<TPageWriter::TPair> carrier{{ColonLabel(66), offer.fLaufzeit}};
    if (header.fInternal) {
        carrier.push_back({ColonLabel(48), offer.fPhone});
        carrier.push_back({ColonLabel(49), offer.fFax});
        carrier.push_back({ColonLabel(50), offer.fEmail});
        carrier.push_back({ColonLabel(51), offer.fInternet});
    }
    page.Pairs(carrier);

    std::vector<QStringList> lines;
    for (const TFee &fee : offer.fFees) {
        lines.push_back({fee.fName, page.Amount(fee.fValue)});
        // a price made of pieces priced on their own shows them under it
        if (lines.size() == 1)
            for (const TLineCharge &line : offer.fLines)
                lines.push_back({QStringLiteral("    ") + LineChargeText(line, locale), QString()});
    }
    lines.push_back({UiText(103), page.Amount(offer.fTotal)});
    page.Grid({QString(), UnitText(22)}, lines, {1}, int(lines.size()) - 1, {75, 25});

    if (header.fInternal && !offer.fNotes.trimmed().isEmpty()) {
        page.Section(UiText(52));
        page.Lines(offer.fNotes);
    }
    return document;
}

std::unique_ptr<QTextDocument> BuildComparisonDocument(const TQuoteConsignment &consignment,
                                                       const std::vector<TQuoteListRow> &offers, const QDate &date,
                                                       const QLocale &locale)
{
    TQuoteHeader header;
    header.fDate = date;
    return BuildComparisonDocument(consignment, offers, header, locale);
}

std::unique_ptr<QTextDocument> BuildComparisonDocument(const TQuoteConsignment &consignment,
                                                       const std::vector<TQuoteListRow> &offers,
                                                       const TQuoteHeader &header, const QLocale &locale)
{
    auto document = std::make_unique<QTextDocument>();
    document->setMetaInformation(QTextDocument::DocumentTitle, TitleText(UiText(128)));
    TPageWriter page(*document, locale);
    page.Letterhead(header.fSender);
    TitleBlock(page, header, 128, locale);
    Consignment(page, consignment, std::nullopt, true, locale);

    page.Section(UiText(139));
    if (offers.empty()) {
        page.Paragraph(UiText(136));
        return document;
    }
    std::vector<QStringList> rows;
    for (const TQuoteListRow &row : offers)
        rows.push_back({row.fSpedition, row.fTarif, row.fZone, row.fLaufzeit, page.Amount(row.fTotal)});
    page.Grid({UiText(35), UiText(36), UiText(37), UiText(66), UnitText(22)}, rows, {4}, -1, {24, 22, 18, 20, 16});
    return document;
}

QPageSize DefaultPageSize(const QLocale &locale)
{
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

void PrintDocument(const QTextDocument &document, QPagedPaintDevice &device)
{
    // print() lays a copy out on the device's pages, with margins and page numbers.
    document.print(&device);
}

bool WritePdf(const QTextDocument &document, const QString &fileName, QString &error, const QLocale &locale)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Tarvio"));
        writer.setPageSize(DefaultPageSize(locale));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        PrintDocument(document, writer);
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tarvio
