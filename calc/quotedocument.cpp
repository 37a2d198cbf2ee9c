/*
 * Lays out a quote as a QTextDocument and writes it to a printer or a PDF file. TPageWriter holds
 * one cursor over the document and appends paragraphs and tables strictly top to bottom. Header
 * and Consignment use it for the parts both kinds of quote share. BuildOfferDocument adds one
 * offer's details and BuildComparisonDocument adds the offer list. The built document is then
 * passed to PrintDocument or WritePdf, which lay it out on the device's pages.
 */
#include "calc/quotedocument.h"

#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace tarvio {

namespace {

// Body text and table cells use BodySize; sections, the title and the carrier's name use the
// larger sizes.
constexpr qreal BodySize = 10;
constexpr qreal SectionSize = 12;
constexpr qreal TitleSize = 18;
constexpr qreal CarrierSize = 14;

// Builds the page top to bottom. Every text goes in through insertText, which never
// reads markup.
class TPageWriter {
public:
    // The body size becomes the document's default font, so text without a size of its own follows
    // it.
    TPageWriter(QTextDocument &document, const QLocale &locale) : fCursor(&document), fLocale(locale)
    {
        QFont font = document.defaultFont();
        font.setPointSizeF(BodySize);
        document.setDefaultFont(font);
        // A new document already holds one empty block; fFirstBlock records that this block is
        // still unused.
        fFirstBlock = true;
    }

    void Paragraph(const QString &text, qreal size = BodySize, bool bold = false, qreal spaceBefore = 0)
    {
        QTextBlockFormat block;
        block.setTopMargin(spaceBefore);
        // The first paragraph reuses that empty block, so the page does not open with a blank
        // line; every later paragraph starts a new block.
        if (fFirstBlock)
            fCursor.setBlockFormat(block);
        else
            fCursor.insertBlock(block);
        fFirstBlock = false;
        // insertText takes the text literally, so names or notes containing angle brackets print
        // as typed.
        fCursor.insertText(text, CharFormat(size, bold));
    }

    // A section is bold with 12 points of space above it, which sets it off from what precedes it.
    void Section(const QString &text) { Paragraph(text, SectionSize, true, 12); }

    // Caption and value side by side, without lines: the consignment, the contact data.
    // A value marked bold stands out (the chargeable weight).
    struct TPair {
        QString fCaption;
        QString fValue;
        bool fBold = false;
        bool fRight = false;
    };
    void Pairs(const std::vector<TPair> &pairs)
    {
        // An empty list adds nothing, not even the spacer block a table gets.
        if (pairs.empty())
            return;
        QTextTableFormat format;
        format.setBorder(0);
        format.setCellPadding(2);
        format.setCellSpacing(0);
        // The table is borderless with two columns: captions are always bold, and each value is
        // bold or right-aligned as its pair says.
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
        // With a heading, the first row is marked as a header row, which QTextTable repeats at the
        // top of each page the table spans.
        format.setHeaderRowCount(heading.isEmpty() ? 0 : 1);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QList<QTextLength> constraints;
        for (qreal w : widths)
            constraints << QTextLength(QTextLength::PercentageLength, w);
        // An empty widths list sets no constraints, so the columns take the width their text needs
        // within the full page width.
        format.setColumnWidthConstraints(constraints);
        const int top = heading.isEmpty() ? 0 : 1;
        // The table has at least one column, so it can be built without a heading; data rows start
        // below the heading row when there is one.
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
        // CR LF is joined first, because replacing lone CRs first would turn each CR LF into two
        // breaks. The separator AppendNotes writes, CR CR LF, becomes CR LF and then two LFs, so
        // an empty paragraph stands between the notes.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        // Each line becomes its own paragraph, and an empty line becomes an empty paragraph.
        for (const QString &line : text.split(u'\n'))
            Paragraph(line);
    }

    QString Amount(double v) const { return FormatAmount(v, fLocale); }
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
        // A table after other content gets a small spacer block above it; a table at the very top
        // goes into the unused first block.
        if (!fFirstBlock)
            fCursor.insertBlock(spacer);
        fFirstBlock = false;
        return fCursor.insertTable(rows, columns, format);
    }

    // insertTable leaves the cursor inside the first cell; moving to the end puts the next
    // paragraph below the table.
    void LeaveTable() { fCursor.movePosition(QTextCursor::End); }

    static void Cell(QTextTable *table, int row, int column, const QString &text, bool bold, bool right = false)
    {
        // The alignment is set on the cell's block before the text goes in, so the whole cell
        // follows it.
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
    // For example, the short format dd.MM.yy becomes dd.MM.yyyy; a format that already holds yyyy
    // is left as it is.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

void Header(TPageWriter &page, int titleIndex, const QDate &date, const QLocale &locale)
{
    // A fixed title line, the quote's title chosen by titleIndex, and the date line open the
    // document, in this order.
    page.Paragraph(QStringLiteral("Tarvio!"), TitleSize, true);
    page.Paragraph(UiText(titleIndex), CarrierSize, true);
    page.Paragraph(ColonLabel(131) + u' ' + DateText(date, locale));
}

void Consignment(TPageWriter &page, const TQuoteConsignment &consignment, const std::optional<double> &volumeWeight,
                 bool realCounts, const std::optional<double> &chargedWeight = std::nullopt)
{
    page.Section(UiText(129));
    // Country and goods value always show, and the goods value carries the currency unit.
    std::vector<TPageWriter::TPair> pairs = {{UiText(13), consignment.fCountry},
                                             {UiText(14), page.Amount(consignment.fWarenwert) + u' ' + UnitCurrency}};
    // the tariffs' and fees' dates of validity were judged on this day
    if (consignment.fShipDate.isValid())
        pairs.push_back({UiText(707), DateText(consignment.fShipDate, page.Locale())});
    page.Pairs(pairs);
    // Package lines are shown only when the calculation used any; all five cells of each line are
    // right-aligned.
    if (!consignment.fLines.empty()) {
        std::vector<QStringList> lines;
        for (const TPackageRow &row : consignment.fLines)
            lines.push_back({row[0], row[1], row[2], row[3], row[4]});
        page.Grid({UiText(17), UnitText(18), UnitText(19), UnitText(20), UnitText(21)}, lines, {0, 1, 2, 3, 4});
    }
    // A line the calculation left out is named, never listed as if it were priced.
    for (const QString &sentence : LinesUsedSentences(consignment))
        page.Paragraph(sentence);
    // Each weight is added only when it is known. Bold marks the weight that counts: the real
    // weight when a volumetric one exists and realCounts is true, otherwise the volumetric one.
    // The charged weight is never bold, and all weights are right-aligned.
    std::vector<TPageWriter::TPair> weights;
    if (consignment.fRealWeight)
        weights.push_back({UiText(93), page.Amount(*consignment.fRealWeight) + u' ' + UnitWeight,
                           volumeWeight.has_value() && realCounts, true});
    if (volumeWeight)
        weights.push_back({UiText(94), page.Amount(*volumeWeight) + u' ' + UnitWeight, !realCounts, true});
    if (chargedWeight)
        weights.push_back({UiText(708), page.Amount(*chargedWeight) + u' ' + UnitWeight, false, true});
    page.Pairs(weights);
}

} // namespace

std::unique_ptr<QTextDocument> BuildOfferDocument(const TQuoteConsignment &consignment, const TQuoteOffer &offer,
                                                  const QDate &date, const QLocale &locale)
{
    auto document = std::make_unique<QTextDocument>();
    // The title goes into the metadata so that WritePdf can pass it on to the PDF.
    document->setMetaInformation(QTextDocument::DocumentTitle, TitleText(UiText(130)));
    TPageWriter page(*document, locale);
    Header(page, 130, date, locale);

    // The weights are the offer's own: the volumetric one depends on its tariff. The
    // chargeable one is bold, as in the report (on a tie the volumetric one).
    TQuoteConsignment withWeight = consignment;
    // The weight is changed on a copy, so the caller's consignment stays as it was.
    withWeight.fRealWeight = offer.fRealWeight;
    // A charged weight of 0 or below is left off the page.
    Consignment(page, withWeight, offer.fVolumeWeight, offer.fRealWeight > offer.fVolumeWeight,
                offer.fChargedWeight > 0.0 ? std::optional<double>(offer.fChargedWeight) : std::nullopt);

    // The carrier's name opens the offer's block with 14 points of space above it.
    page.Paragraph(offer.fSpedition, CarrierSize, true, 14);
    page.Paragraph(offer.fTarifZone, BodySize, true);
    // All five contact pairs are listed, even when a value is empty.
    page.Pairs({{ColonLabel(66), offer.fLaufzeit},
                {ColonLabel(48), offer.fPhone},
                {ColonLabel(49), offer.fFax},
                {ColonLabel(50), offer.fEmail},
                {ColonLabel(51), offer.fInternet}});

    std::vector<QStringList> lines;
    for (const TFee &fee : offer.fFees) {
        lines.push_back({fee.fName, page.Amount(fee.fValue)});
        // a price made of pieces priced on their own shows them under it
        if (lines.size() == 1)
            for (const TLineCharge &line : offer.fLines)
                lines.push_back({QStringLiteral("    ") + LineChargeText(line, locale), QString()});
    }
    // The total row comes last, and its index is passed as boldRow. Fee names take 75 percent of
    // the width and amounts 25.
    lines.push_back({UiText(103), page.Amount(offer.fTotal)});
    page.Grid({QString(), UnitText(22)}, lines, {1}, int(lines.size()) - 1, {75, 25});

    // The notes section appears only when the notes hold more than whitespace.
    if (!offer.fNotes.trimmed().isEmpty()) {
        page.Section(UiText(52));
        page.Lines(offer.fNotes);
    }
    return document;
}

std::unique_ptr<QTextDocument> BuildComparisonDocument(const TQuoteConsignment &consignment,
                                                       const std::vector<TQuoteListRow> &offers, const QDate &date,
                                                       const QLocale &locale)
{
    auto document = std::make_unique<QTextDocument>();
    document->setMetaInformation(QTextDocument::DocumentTitle, TitleText(UiText(128)));
    TPageWriter page(*document, locale);
    Header(page, 128, date, locale);
    // The comparison has no volumetric weight of its own, so only the real weight is shown, and it
    // is not bold.
    Consignment(page, consignment, std::nullopt, true);

    page.Section(UiText(139));
    // Without offers, the page ends with a sentence in place of the table.
    if (offers.empty()) {
        page.Paragraph(UiText(136));
        return document;
    }
    std::vector<QStringList> rows;
    for (const TQuoteListRow &row : offers)
        rows.push_back({row.fSpedition, row.fTarif, row.fZone, row.fLaufzeit, page.Amount(row.fTotal)});
    // Only the total column is right-aligned, and the column widths add up to 100 percent.
    page.Grid({UiText(35), UiText(36), UiText(37), UiText(66), UnitText(22)}, rows, {4}, -1, {24, 22, 18, 20, 16});
    return document;
}

QPageSize DefaultPageSize(const QLocale &locale)
{
    // Only the US measurement system gets Letter; every other locale, UK imperial included, gets
    // A4.
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

void PrintDocument(const QTextDocument &document, QPagedPaintDevice &device)
{
    // print() lays a copy out on the device's pages, with margins and page numbers.
    document.print(&device);
}

bool WritePdf(const QTextDocument &document, const QString &fileName, QString &error, const QLocale &locale)
{
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves any existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    {
        // The writer lives in its own block, so it is destroyed before the file is committed.
        QPdfWriter writer(&file);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Tarvio"));
        writer.setPageSize(DefaultPageSize(locale));
        // The page margins are zero here because print() adds its own.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        PrintDocument(document, writer);
    }
    // error is set only on failure; on success it is left untouched.
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tarvio
