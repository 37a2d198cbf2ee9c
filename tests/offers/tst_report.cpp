// The offer list and the cost report: what the report shows of carrier, tariff and
// zone, the two weights, the notes, the breakdown, and how it is opened and closed.

#include "offers/calcpage.h"
#include "offers/report.h"
#include "offers/resultpage.h"
#include "tests/shell/guifixture.h"
#include "tests/support/testdb.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QComboBox>
#include <QLabel>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace tarvio;

namespace {

// Tests the offer list of the result page and the cost report dialog that opens for an offer,
// against a small rate database whose rows are inserted from ReportSql. Most tests start the main
// window on that data through test::TGuiFixture, then either run a calculation with Calculate or
// hand Offer's hand-built figures to TDialogReport::Fill together with the window's query. The
// report is checked for labels, link targets, joined notes, weight emphasis, the fee breakdown,
// its printable offer and opening and closing. Each test runs under a German default locale set by
// init, which fixes the decimal comma in every expected figure.
const QString ReportSql = QStringLiteral(R"SQL(
INSERT INTO dbx_spedition ( id, name, phone, fax, email, internet, notes ) VALUES
    ( 1, 'Alpha Paket', '+49 40 555 0100', '+49 40 555 0199', 'service@alpha.example', 'https://alpha.example',
      'Carrier notes' ),
    ( 2, 'Beta Fracht', '+44 20 1', '', 'beta', 'www.beta.example', '' ),
    ( 3, 'Gamma', '', '', '', '', '' );
INSERT INTO dbx_tarif ( id, spedition_id, name, notes, volumengewicht ) VALUES
    ( 1, 1, 'Standard', '', 'L*B*H/5000' ), ( 2, 2, 'Economy', 'Tariff notes', 'L*W*H/4000' );
INSERT INTO dbx_zone ( id, tarif_id, name, notes, laufzeit ) VALUES
    ( 1, 1, 'Zone 1', 'Zone notes', '1-2 Tage' ), ( 2, 2, 'EU', '', '3 Tage' );
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Deutschland' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 1, 1 ), ( 2, 1 );
INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 1, 10, 20 ), ( 1, 50, 40 ), ( 2, 10, 15 ), ( 2, 50, 60 );
INSERT INTO dbx_zone_has_fee ( zone_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 'Maut', 10, 1, 0, 1 ), ( 1, 'Treibstoff', 10, 1, 2, 2 );
INSERT INTO dbx_spedition_has_fee ( spedition_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 'Pauschale', 5, 0, 1, 1 );
)SQL");

// Builds an offer for the given carrier, tariff and zone ids with fixed figures: the four fees 20
// + 2 + 2.2 + 5 add up to fTotal 29.2. The ids only choose which database rows the report reads,
// so the same figures appear even for ids that match no row.
TOfferData Offer(qint32 spedition, qint32 tarif, qint32 zone, double real = 8, double volume = 12.5)
{
    TOfferData d;
    d.fSpeditionID = spedition;
    d.fTarifID = tarif;
    d.fZoneID = zone;
    d.fRealWeight = real;
    d.fVolumeWeight = volume;
    d.fListPrice = 20;
    d.fFees = {TFee(QStringLiteral("Listenpreis"), 20), TFee(QStringLiteral("Maut"), 2),
               TFee(QStringLiteral("Treibstoff"), 2.2), TFee(QStringLiteral("Pauschale"), 5)};
    d.fTotal = 29.2;
    return d;
}

// Reads the emphasis from the label's own font, so only a bold set on the label itself counts.
bool IsBold(const QLabel *label)
{
    return label->font().bold();
}

// Exact colour match with Qt::blue on the label's WindowText role; any other shade of blue counts
// as not blue.
bool IsBlue(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText) == QColor(Qt::blue);
}

// Flattens the breakdown tree into "name|amount" strings, one per top-level row, so a whole
// breakdown can be compared with a single QCOMPARE.
QStringList Breakdown(const QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows << tree->topLevelItem(i)->text(0) + u'|' + tree->topLevelItem(i)->text(1);
    return rows;
}

// Calculates for Germany with one line (2 x 10 x 20 x 30 cm, 5 kg): Beta 15.00, Alpha
// 20 + 2 + 2.20 + 5 = 29.20.
void Calculate(TForm1 &w)
{
    // The country combo box is chosen by its shown text, so the test depends on "Deutschland"
    // being listed from dbx_country.
    w.CalcPage->ComboBoxLand->setCurrentIndex(w.CalcPage->ComboBoxLand->findText(QStringLiteral("Deutschland")));
    const QStringList line = {QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                              QStringLiteral("5")};
    // Fills the five cells of the first grid row in column order: count, three dimensions in cm,
    // then weight in kg.
    for (int c = 0; c < 5; ++c)
        w.CalcPage->StringGrid1->item(0, c)->setText(line[c]);
    // Runs the same handler as the calculate button, which fills the result page's offer list.
    w.Button2Click();
}

} // namespace

// Qt Test class; each private slot is a test, and a slot named with a _data suffix supplies the
// rows of the test of the same name.
class TestReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test, so expected figures such as "29,20" and "12,50 kg" use a decimal
    // comma and a dot as group separator.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Restores the C locale after every test, so a locale set inside a test, as report_weights
    // does, cannot leak into the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void offerList_columnsAndTitles()
    {
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        TTreeList *list = w.ResultPage->CalcTable;
        // The list has six columns, though only three header captions are checked here.
        QCOMPARE(list->columnCount(), 6);
        // names, transit time and chargeable weight, the price last
        QCOMPARE(list->headerItem()->text(OfferColLaufzeit), QStringLiteral("Laufzeit"));
        QCOMPARE(list->headerItem()->text(OfferColWeight), QStringLiteral("Frachtgewicht in kg"));
        QCOMPARE(list->headerItem()->text(OfferColPrice), QStringLiteral("Preis in €"));
        // Alternating row colours matter for the hover test, where the two rows start with
        // different plain colours.
        QVERIFY(list->alternatingRowColors());
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Rows are as high as the font with room above and below, so descenders stay clear
    // of the grid line; a larger font makes higher rows.
    void offerList_rowsFollowTheFontHeight_data()
    {
        // Pixel sizes rather than point sizes, so the expected row height does not depend on the
        // screen's resolution.
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("11 px") << 11;
        QTest::newRow("16 px") << 16;
        QTest::newRow("30 px") << 30;
    }
    void offerList_rowsFollowTheFontHeight()
    {
        QFETCH(int, pixelSize);
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        TTreeList *list = w.ResultPage->CalcTable;
        QFont font = list->font();
        font.setPixelSize(pixelSize);
        list->setFont(font);
        // The font is changed before the calculation, so the rows are created under the new font
        // rather than resized afterwards.
        Calculate(w);
        w.show();
        // Row geometry is only settled once the window is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(list->topLevelItemCount(), 2);
        const QFontMetrics fm(font);
        for (int row = 0; row < 2; ++row) {
            const int height = list->visualRect(list->model()->index(row, 0)).height();
            // Each row must be at least 4 px taller than the font's line height and at most 16 px
            // taller, so a 30 px font still needs a row of 34 to 46 px.
            QVERIFY2(height >= fm.height() + 4,
                     qPrintable(QStringLiteral("row %1 px, font %2 px").arg(height).arg(fm.height())));
            QVERIFY2(height <= fm.height() + 16, qPrintable(QString::number(height)));
        }
    }

    // The offer under the pointer lights up across the whole row; the selection keeps
    // its own colour.
    void offerList_rowUnderPointerLightsUp()
    {
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        Calculate(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TTreeList *list = w.ResultPage->CalcTable;
        QCOMPARE(list->topLevelItemCount(), 2);
        // With nothing selected, the colours read below are the plain or tinted backgrounds, not
        // the selection colour.
        list->clearSelection();
        // the colour of each cell of a row where no text is drawn
        auto cells = [list](int row) {
            // Grabs the viewport afresh on each call, so every sample reflects the current hover
            // state.
            const QImage image = list->viewport()->grab().toImage();
            QList<QColor> colours;
            // Only the first four of the six columns are sampled.
            for (int c = 0; c < 4; ++c) {
                const QRect cell = list->visualRect(list->model()->index(row, c));
                // Column 3 is sampled near its left edge and the other columns near their right
                // edge, 4 px in from the border.
                const QPoint spot = c == 3 ? QPoint(cell.left() + 4, cell.center().y())
                                           : QPoint(cell.right() - 4, cell.center().y());
                colours << image.pixelColor(spot);
            }
            return colours;
        };
        const QList<QColor> plain0 = cells(0);
        const QList<QColor> plain1 = cells(1);

        // Moving onto the middle of column 1 of row 1 is enough to light the whole row.
        QTest::mouseMove(list->viewport(), list->visualRect(list->model()->index(1, 1)).center());
        // QTRY_VERIFY polls until the repaint after the mouse move has happened, rather than
        // reading the colours at once.
        QTRY_VERIFY(cells(1) != plain1);
        const QList<QColor> lit = cells(1);
        // All sampled cells of the lit row share one colour, which shows the tint spans the row
        // and not only the cell under the pointer.
        for (int c = 1; c < 4; ++c)
            QCOMPARE(lit[c], lit[0]);
        // The tint is compared with row 0's plain colour as well, so it differs from both
        // alternating row colours.
        QVERIFY(lit[0] != plain0[0]);
        // The other row keeps its plain colours while row 1 is lit.
        QCOMPARE(cells(0), plain0);

        // away from the rows, nothing is lit
        QTest::mouseMove(list->viewport(), QPoint(10, list->viewport()->height() - 3));
        QTRY_COMPARE(cells(1), plain1);

        // a selected row under the pointer shows the selection, not the tint
        list->setCurrentItem(list->topLevelItem(1));
        // Samples the selected row before the pointer arrives, to compare with the colours after
        // it.
        const QList<QColor> selected = cells(1);
        QTest::mouseMove(list->viewport(), list->visualRect(list->model()->index(1, 2)).center());
        // A fixed wait rather than a polling check, because the expected outcome is that nothing
        // changes.
        QTest::qWait(50);
        QCOMPARE(cells(1), selected);
        // The selection colour must differ from the hover tint, or the previous check would prove
        // nothing.
        QVERIFY(selected[0] != lit[0]);
    }

    void report_fixedCaptionsAndPlacement()
    {
        // Built without a database, so only the fixed captions, size and layout of a freshly made
        // dialog are checked.
        TDialogReport report;
        QCOMPARE(report.windowTitle(), QStringLiteral("Tarvio! - Report"));
        QCOMPARE(report.size(), QSize(572, 480));
        QCOMPARE(report.ElPopupButton2->text(), QStringLiteral("Schließen"));
        QCOMPARE(report.ElLabel2->text(), QStringLiteral("Realgewicht"));
        QCOMPARE(report.ElLabel8->text(), QStringLiteral("Volumengewicht"));
        // Each pair is a caption label and the value label beside it, matched by position with the
        // captions list below.
        const std::pair<QLabel *, QLabel *> lines[] = {{report.ElLabel3, report.Laufzeit},
                                                       {report.ElLabel9, report.Telefon},
                                                       {report.ElLabel11, report.Telefax},
                                                       {report.ElLabel1, report.ElURLLabel_email},
                                                       {report.ElLabel4, report.ElURLLabel_internet}};
        const QStringList captions = {QStringLiteral("Laufzeit:"), QStringLiteral("Telefon:"), QStringLiteral("Fax:"),
                                      QStringLiteral("E-Mail:"), QStringLiteral("Internet:")};
        for (size_t i = 0; i < std::size(lines); ++i) {
            QCOMPARE(lines[i].first->text(), captions[int(i)]);
            QVERIFY(lines[i].first->font().bold());
            // Each value starts 15 px past the width of its caption, which puts it clear of the
            // caption's right edge; for a 60 px caption that is x = 75.
            QCOMPARE(lines[i].second->x(), lines[i].first->width() + 15);
            QVERIFY(lines[i].second->x() > lines[i].first->geometry().right());
        }
        // The notes box only shows stored notes and cannot be edited.
        QVERIFY(report.ElMemo_Notes->isReadOnly());
        QVERIFY(report.ElTree1->isHeaderHidden());
        QCOMPARE(report.ElTree1->columnCount(), 2);
    }

    void report_escapeCloses()
    {
        TDialogReport report;
        report.show();
        QVERIFY(QTest::qWaitForWindowExposed(&report));
        // Escape reaches QDialog's reject, which hides the dialog and leaves the Rejected result.
        QTest::keyClick(&report, Qt::Key_Escape);
        QVERIFY(!report.isVisible());
        QCOMPARE(report.result(), int(QDialog::Rejected));
    }

    void report_carrierTariffZone()
    {
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        TDialogReport report;
        // The window's query is passed in for the report to read carrier, tariff and zone rows by
        // the offer's ids.
        report.Fill(w.ZQuery1, Offer(1, 1, 1));
        QCOMPARE(report.Spedition->text(), QStringLiteral("Alpha Paket"));
        // Tariff and zone names are joined with a comma and a space into one label.
        QCOMPARE(report.ElLabel_Tarif->text(), QStringLiteral("Standard, Zone 1"));
        QCOMPARE(report.Laufzeit->text(), QStringLiteral("1-2 Tage"));
        QCOMPARE(report.Telefon->text(), QStringLiteral("+49 40 555 0100"));
        QCOMPARE(report.Telefax->text(), QStringLiteral("+49 40 555 0199"));
        QCOMPARE(report.ElURLLabel_email->Caption(), QStringLiteral("service@alpha.example"));
        // A valid mail address gets a mailto: target, while the caption keeps the address alone.
        QCOMPARE(report.ElURLLabel_email->Target(), QStringLiteral("mailto:service@alpha.example"));
        QCOMPARE(report.ElURLLabel_internet->Caption(), QStringLiteral("https://alpha.example"));
        QCOMPARE(report.ElURLLabel_internet->Target(), QStringLiteral("https://alpha.example"));
        QVERIFY(report.Spedition->font().bold());
        // The carrier name stands out by being bold and set in a larger point size than the tariff
        // line.
        QVERIFY(report.Spedition->font().pointSizeF() > report.ElLabel_Tarif->font().pointSizeF());
    }

    void report_mailLink_data()
    {
        QTest::addColumn<int>("spedition");
        QTest::addColumn<QString>("target");
        // only a mail address becomes a mail link; a word or nothing stays plain text
        QTest::newRow("a word") << 2 << QString();
        QTest::newRow("empty") << 3 << QString();
    }
    void report_mailLink()
    {
        QFETCH(int, spedition);
        QFETCH(QString, target);
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        TDialogReport report;
        report.Fill(w.ZQuery1, Offer(spedition, 2, 2));
        // An empty target means the label holds no link.
        QCOMPARE(report.ElURLLabel_email->Target(), target);
    }

    // Names and contact data come from files passed around: whatever they hold, each
    // label shows the stored text as it is, never as markup.
    void report_hostileTexts_showAsStored_data()
    {
        QTest::addColumn<QString>("text");
        // Rows cover tags, an image reference, a link, a font colour, an entity and a lone '<';
        // each must come back character for character.
        QTest::newRow("heading") << QStringLiteral("<h1>X</h1>");
        QTest::newRow("image") << QStringLiteral("<img src=\"/usr/share/pixmaps/debian-logo.png\">");
        QTest::newRow("link") << QStringLiteral("<a href=\"file:///etc/passwd\">Hier klicken</a>");
        QTest::newRow("colour") << QStringLiteral("<font color=red>rot</font>");
        QTest::newRow("entity") << QStringLiteral("A &amp; B");
        QTest::newRow("lone bracket") << QStringLiteral("a < b");
    }
    void report_hostileTexts_showAsStored()
    {
        QFETCH(QString, text);
        QString quoted = text;
        // Single quotes are doubled so the text stays one SQL string literal when spliced into the
        // statements below.
        quoted.replace(u'\'', QStringLiteral("''"));
        // The same text fills every carrier, tariff and zone column the report shows, so one run
        // checks every label at once.
        const QString sql = QStringLiteral(
            "INSERT INTO dbx_spedition ( id, name, phone, fax, email, internet ) VALUES ( 1, '%1', '%1', '%1', '%1', "
            "'%1' ); INSERT INTO dbx_tarif ( id, spedition_id, name ) VALUES ( 1, 1, '%1' ); "
            "INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit ) VALUES ( 1, 1, '%1', '%1' );")
                                .arg(quoted);
        test::TGuiFixture f(sql);
        TForm1 &w = f.Start();
        TDialogReport report;
        report.Fill(w.ZQuery1, Offer(1, 1, 1));
        const QList<QLabel *> labels = {report.Spedition, report.Laufzeit, report.Telefon, report.Telefax,
                                        report.ElURLLabel_email, report.ElURLLabel_internet};
        for (QLabel *label : labels) {
            // Plain text format makes the label draw the characters literally; with rich text, "A
            // &amp; B" would show as "A & B".
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), text);
        }
        QCOMPARE(report.ElLabel_Tarif->textFormat(), Qt::PlainText);
        // Tariff and zone names both hold the text, so the joined label holds it twice with ", "
        // between.
        QCOMPARE(report.ElLabel_Tarif->text(), text + QStringLiteral(", ") + text);
        // none of them is a link: nothing to hand to the desktop
        QVERIFY(report.ElURLLabel_email->Target().isEmpty());
        QVERIFY(report.ElURLLabel_internet->Target().isEmpty());
    }

    void report_linkTargets_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("websiteTarget");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("emailTarget");
        // Each row gives a website with its expected target and an email with its expected target;
        // an empty target means no link.
        QTest::newRow("https") << "https://x.example" << "https://x.example" << "a@x.example" << "mailto:a@x.example";
        QTest::newRow("http with path") << "http://x.example/tarife?a=1" << "http://x.example/tarife?a=1"
                                        << "Max.Muster+fracht@x-y.example" << "mailto:Max.Muster+fracht@x-y.example";
        QTest::newRow("bare host") << "www.x.example" << "https://www.x.example" << "müller@spedition.example"
                                   << "mailto:müller@spedition.example";
        QTest::newRow("short bare host") << "www.x" << "https://www.x" << "" << "";
        // Schemes other than http and https, such as file, javascript or smb, give no target, nor
        // do plain paths or file names.
        QTest::newRow("file url") << "file:///usr/bin/xmessage" << "" << "file:///x" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "" << "javascript:a@x.example" << "";
        // A mail address followed by a query string is refused as a whole rather than cut back to
        // its address.
        QTest::newRow("smb share") << "smb://server/share" << "" << "a@x.example?attach=/etc/passwd" << "";
        QTest::newRow("path") << "/usr/bin/x" << "" << "/usr/bin/x" << "";
        QTest::newRow("desktop file") << "tarif.desktop" << "" << "a b@x.example" << "";
        // "http:/x" has a scheme but no host, and "@x.example" has no local part; neither yields a
        // target.
        QTest::newRow("http without host") << "http:/x" << "" << "@x.example" << "";
    }
    void report_linkTargets()
    {
        QFETCH(QString, website);
        QFETCH(QString, websiteTarget);
        QFETCH(QString, email);
        QFETCH(QString, emailTarget);
        QCOMPARE(WebsiteLinkTarget(website), websiteTarget);
        QCOMPARE(EmailLinkTarget(email), emailTarget);

        // Checks that a label given a link and its target uses rich text only when there is a
        // target.
        TURLLabel label;
        label.SetLink(website, WebsiteLinkTarget(website));
        QCOMPARE(label.Target(), websiteTarget);
        QCOMPARE(label.textFormat(), websiteTarget.isEmpty() ? Qt::PlainText : Qt::RichText);
        if (websiteTarget.isEmpty())
            QCOMPARE(label.text(), website);
        else
            QCOMPARE(label.text(), QStringLiteral("<a href=\"%1\">%2</a>").arg(websiteTarget.toHtmlEscaped(),
                                                                             website.toHtmlEscaped()));
        // the one gate to the desktop lets through web and mail addresses only
        QCOMPARE(IsOpenableLink(QUrl(website)), website.startsWith(QLatin1String("http")) && !websiteTarget.isEmpty());
        // A file URL is refused by the gate in every row, whatever the row's data.
        QVERIFY(!IsOpenableLink(QUrl(QStringLiteral("file:///usr/bin/xmessage"))));
    }

    void report_notesJoining_data()
    {
        QTest::addColumn<int>("spedition");
        QTest::addColumn<int>("tarif");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("shown");
        // Notes come from carrier, tariff and zone in that order; empty ones are dropped, and the
        // rest are joined with "\r\r\n".
        QTest::newRow("carrier and zone, tariff without")
            << 1 << 1 << 1 << QStringLiteral("Carrier notes\r\r\nZone notes")
            << QStringLiteral("Carrier notes\n\nZone notes");
        QTest::newRow("zone only") << 3 << 1 << 1 << QStringLiteral("Zone notes") << QStringLiteral("Zone notes");
        QTest::newRow("all three") << 1 << 2 << 1 << QStringLiteral("Carrier notes\r\r\nTariff notes\r\r\nZone notes")
                                   << QStringLiteral("Carrier notes\n\nTariff notes\n\nZone notes");
        QTest::newRow("carrier only") << 1 << 1 << 2 << QStringLiteral("Carrier notes")
                                      << QStringLiteral("Carrier notes");
        // Carrier 3 and zone 2 have no notes and tariff 1 none either, so both the raw notes and
        // the shown text are empty.
        QTest::newRow("none") << 3 << 1 << 2 << QString() << QString();
    }
    void report_notesJoining()
    {
        QFETCH(int, spedition);
        QFETCH(int, tarif);
        QFETCH(int, zone);
        QFETCH(QString, notes);
        QFETCH(QString, shown);
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        TDialogReport report;
        report.Fill(w.ZQuery1, Offer(spedition, tarif, zone));
        // NotesText keeps the raw "\r\r\n" joins.
        QCOMPARE(report.NotesText(), notes);
        // The notes box shows each "\r\r\n" join as two line feeds, that is one blank line between
        // parts.
        QCOMPARE(report.ElMemo_Notes->toPlainText(), shown);
    }

    // Long notes wrap at the box's width: no sideways scrolling, every word shown.
    void report_longNotes_wrapAtTheBox()
    {
        // Carrier 3 gets one long note with a 40-character word and " und " thirty times (150
        // characters), while tariff 1 and zone 2 add no notes of their own.
        test::TGuiFixture f(ReportSql + QStringLiteral(
                                            "UPDATE dbx_spedition SET notes = '%1' WHERE id = 3;")
                                            .arg(QStringLiteral("Abholung werktags bis 16 Uhr, Zustellung ") +
                                                 QString(40, u'x') + QStringLiteral(" und ").repeated(30)));
        TForm1 &w = f.Start();
        TDialogReport report;
        report.Fill(w.ZQuery1, Offer(3, 1, 2));
        report.show();
        QVERIFY(QTest::qWaitForWindowExposed(&report));
        QPlainTextEdit *notes = report.ElMemo_Notes;
        // Over 150 characters confirms the whole note reached the box.
        QVERIFY(notes->toPlainText().size() > 150);
        // Both an invisible horizontal scroll bar and a range of zero are checked, so no line can
        // be scrolled into view sideways.
        QVERIFY(!notes->horizontalScrollBar()->isVisible());
        QCOMPARE(notes->horizontalScrollBar()->maximum(), 0);
        // The wrapped text is taller than the box, so the vertical scroll bar appears instead.
        QVERIFY(notes->verticalScrollBar()->isVisible());
        // the one paragraph takes several lines, none wider than the box
        const QTextBlock block = notes->document()->firstBlock();
        // The note is one paragraph, so its wrapping shows in the line count of the first block.
        QVERIFY(block.layout()->lineCount() > 2);
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            QVERIFY(block.layout()->lineAt(i).naturalTextWidth() <= notes->viewport()->width());
    }

    // The bold blue figure is the chargeable weight; on a tie the volumetric one.
    void report_weights_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("real");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("realText");
        QTest::addColumn<QString>("volumeText");
        QTest::addColumn<bool>("realCounts");
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        // Weights are shown with two decimals, the locale's separators and " kg"; realCounts says
        // which of the two is emphasised.
        QTest::newRow("volumetric") << de << 8.0 << 12.5 << QStringLiteral("8,00 kg") << QStringLiteral("12,50 kg")
                                    << false;
        QTest::newRow("real") << de << 12.5 << 8.0 << QStringLiteral("12,50 kg") << QStringLiteral("8,00 kg") << true;
        // On equal weights the volumetric one is emphasised, so realCounts is false.
        QTest::newRow("tie") << de << 10.0 << 10.0 << QStringLiteral("10,00 kg") << QStringLiteral("10,00 kg") << false;
        // Group separators appear from four digits on, and 0.125 shows rounded to "0,13 kg".
        QTest::newRow("grouped") << de << 1234.5 << 0.125 << QStringLiteral("1.234,50 kg") << QStringLiteral("0,13 kg")
                                 << true;
        QTest::newRow("English") << en << 1234.5 << 2000.0 << QStringLiteral("1,234.50 kg")
                                 << QStringLiteral("2,000.00 kg") << false;
    }
    void report_weights()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, real);
        QFETCH(double, volume);
        QFETCH(QString, realText);
        QFETCH(QString, volumeText);
        QFETCH(bool, realCounts);
        // Set after init, so this row's locale is the one in force when Fill formats the weights.
        QLocale::setDefault(locale);
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        TDialogReport report;
        report.Fill(w.ZQuery1, Offer(1, 1, 1, real, volume));
        QCOMPARE(report.Realgewicht->text(), realText);
        QCOMPARE(report.Volumengewicht->text(), volumeText);
        QCOMPARE(IsBold(report.Realgewicht), realCounts);
        QCOMPARE(IsBlue(report.Realgewicht), realCounts);
        QCOMPARE(IsBold(report.Volumengewicht), !realCounts);
        QCOMPARE(IsBlue(report.Volumengewicht), !realCounts);
        // The weight that does not count must keep the dialog's own text colour, not only lose the
        // blue.
        QLabel *other = realCounts ? report.Volumengewicht : report.Realgewicht;
        QCOMPARE(other->palette().color(QPalette::WindowText), report.palette().color(QPalette::WindowText));
    }

    void report_breakdownEndsWithBoldTotal()
    {
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        TDialogReport report;
        report.Fill(w.ZQuery1, Offer(1, 1, 1));
        // The four fees appear in the offer's order, followed by an "Endpreis" row with the total,
        // all with two decimals.
        QCOMPARE(Breakdown(report.ElTree1),
                 QStringList({QStringLiteral("Listenpreis|20,00"), QStringLiteral("Maut|2,00"),
                              QStringLiteral("Treibstoff|2,20"), QStringLiteral("Pauschale|5,00"),
                              QStringLiteral("Endpreis|29,20")}));
        // Only the last row, the total, is bold, and in both its columns.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!report.ElTree1->topLevelItem(i)->font(0).bold());
        QVERIFY(report.ElTree1->topLevelItem(4)->font(0).bold());
        QVERIFY(report.ElTree1->topLevelItem(4)->font(1).bold());
    }

    // Rows deleted since the calculation leave their labels empty; the figures, which
    // the offer carries, are shown all the same.
    void report_vanishedRows_leaveLabelsEmpty()
    {
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        TDialogReport report;
        // The ids 99, 98 and 97 match no row of the rate database, so every label read from the
        // database stays empty.
        report.Fill(w.ZQuery1, Offer(99, 98, 97));
        QCOMPARE(report.Spedition->text(), QString());
        QCOMPARE(report.ElLabel_Tarif->text(), QString());
        QCOMPARE(report.Laufzeit->text(), QString());
        QCOMPARE(report.ElURLLabel_email->Target(), QString());
        QCOMPARE(report.NotesText(), QString());
        // Weights and breakdown come from the offer itself: its four fees plus the total make five
        // rows.
        QCOMPARE(report.Volumengewicht->text(), QStringLiteral("12,50 kg"));
        QCOMPARE(report.ElTree1->topLevelItemCount(), 5);
    }

    // The report on its own, on a plain connection. What it prints is what it read from
    // the database with the offer: a label changed afterwards does not reach the page.
    void report_printedOfferComesFromTheRows()
    {
        // The temporary directory holds the database file and is removed with it at the end of the
        // test.
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, ReportSql));
        TQuery query(db);
        TDialogReport report;
        // Filled from a query on its own connection, without the main window.
        report.Fill(query, Offer(1, 1, 1));
        QCOMPARE(report.Spedition->text(), QStringLiteral("Alpha Paket"));
        // Edits to the labels after Fill must not reach the quote, which comes from the values
        // read from the rows.
        report.Spedition->setText(QStringLiteral("edited"));
        report.ElLabel_Tarif->setText(QStringLiteral("edited"));
        report.Telefon->setText(QStringLiteral("edited"));

        const TQuoteOffer quote = report.QuoteOffer();
        QCOMPARE(quote.fSpedition, QStringLiteral("Alpha Paket"));
        QCOMPARE(quote.fTarifZone, QStringLiteral("Standard, Zone 1"));
        QCOMPARE(quote.fLaufzeit, QStringLiteral("1-2 Tage"));
        QCOMPARE(quote.fPhone, QStringLiteral("+49 40 555 0100"));
        QCOMPARE(quote.fEmail, QStringLiteral("service@alpha.example"));
        // The quote carries the raw notes with their "\r\r\n" joins, not the shown text.
        QCOMPARE(quote.fNotes, QStringLiteral("Carrier notes\r\r\nZone notes"));
        QCOMPARE(quote.fTotal, 29.2);
        // Four fees: the total is carried apart in fTotal and is not one of them.
        QCOMPARE(quote.fFees.size(), size_t(4));
        // The proposed file name starts with the carrier's name followed by the tariff's name.
        QVERIFY2(report.ProposedPdfName().startsWith(QStringLiteral("Alpha Paket Standard")),
                 qPrintable(report.ProposedPdfName()));
        // The printable document is checked as plain text: it holds the stored carrier name and
        // none of the label edits.
        const QString page = report.OfferDocument()->toPlainText();
        QVERIFY(page.contains(QStringLiteral("Alpha Paket")));
        QVERIFY(!page.contains(QStringLiteral("edited")));
    }

    // From the entry to the report: the offer with two zone fees and a carrier fee has
    // five breakdown rows, and its figures are those of the calculation.
    void doubleClickOnOffer_opensItsReport()
    {
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        Calculate(w);
        TTreeList *list = w.ResultPage->CalcTable;
        QCOMPARE(list->topLevelItemCount(), 2);
        // Beta's offer is row 0 and Alpha's row 1, whose price "29,20" is the calculated total.
        QCOMPARE(list->topLevelItem(1)->text(OfferColPrice), QStringLiteral("29,20"));

        QStringList breakdown;
        QString carrier, tariff, real, volume;
        int shown = 0;
        // ExecReport stands in for showing the dialog, so the test reads the filled report while
        // it exists and nothing waits for a user.
        w.ResultPage->ExecReport = [&](TDialogReport &report) {
            ++shown;
            // The report is made with the main window as its parent.
            QCOMPARE(report.parent(), static_cast<QObject *>(&w));
            breakdown = Breakdown(report.ElTree1);
            carrier = report.Spedition->text();
            tariff = report.ElLabel_Tarif->text();
            real = report.Realgewicht->text();
            volume = report.Volumengewicht->text();
        };
        QTreeWidgetItem *alpha = list->topLevelItem(1);
        list->setCurrentItem(alpha);
        // Emitting the signal directly runs the same handler a real double-click would, without
        // needing exposed geometry.
        Q_EMIT list->itemDoubleClicked(alpha, 0);
        QCOMPARE(shown, 1);
        QCOMPARE(carrier, QStringLiteral("Alpha Paket"));
        QCOMPARE(tariff, QStringLiteral("Standard, Zone 1"));
        QCOMPARE(real, QStringLiteral("10,00 kg"));
        // Real weight is 2 × 5 kg = 10 kg; the volumetric 2,40 kg matches 2 × (10 · 20 · 30 /
        // 5000) under Alpha's tariff formula.
        QCOMPARE(volume, QStringLiteral("2,40 kg"));
        QCOMPARE(breakdown, QStringList({QStringLiteral("Listenpreis|20,00"), QStringLiteral("Maut|2,00"),
                                         QStringLiteral("Treibstoff|2,20"), QStringLiteral("Pauschale|5,00"),
                                         QStringLiteral("Endpreis|29,20")}));

        // Enter opens it as well
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(shown, 2);
        // No report dialog stays among the window's children once the hook has returned.
        QCOMPARE(w.findChildren<TDialogReport *>().size(), 0);
    }

    void doubleClick_withoutSelectedOffer_doesNothing()
    {
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Calculate(w);
        TTreeList *list = w.ResultPage->CalcTable;
        // "Berechnen" makes the cheapest offer current; without any selection:
        list->setCurrentItem(nullptr);
        list->clearSelection();
        int shown = 0;
        w.ResultPage->ExecReport = [&shown](TDialogReport &) { ++shown; };
        // Calls the handler directly, the path a double-click on empty space would take.
        w.ResultPage->CalcTableDblClick();
        QCOMPARE(shown, 0);

        // a click beside the rows takes the selection away
        list->setCurrentItem(list->topLevelItem(0));
        QVERIFY(!list->selectedItems().isEmpty());
        const QPoint below(10, list->viewport()->height() - 3);
        // Makes sure the click point really lies below the rows and hits no item.
        QVERIFY(!list->itemAt(below));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        QVERIFY(list->selectedItems().isEmpty());
        w.ResultPage->CalcTableDblClick();
        QCOMPARE(shown, 0);
        // With no offer chosen, the handler shows no message either; the message log stays empty.
        QVERIFY(TMessages::Log().isEmpty());
    }

    void report_databaseError_showsMessageAndNoReport()
    {
        test::TGuiFixture f(ReportSql);
        TForm1 &w = f.Start();
        Calculate(w);
        TTreeList *list = w.ResultPage->CalcTable;
        list->setCurrentItem(list->topLevelItem(0));
        // Dropping the zone table makes the report's lookup fail after the offers are already
        // listed.
        w.ZConnection1.exec(QStringLiteral("DROP TABLE dbx_zone"));
        int shown = 0;
        w.ResultPage->ExecReport = [&shown](TDialogReport &) { ++shown; };
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(shown, 0);
        // Exactly one error message is raised, and it names the missing table.
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error).size(), 1);
        QVERIFY(TMessages::Texts(TMessages::Kind::Error).first().contains(QStringLiteral("dbx_zone")));
        // A failed lookup leaves no report dialog behind, and the ExecReport hook is never called.
        QCOMPARE(w.findChildren<TDialogReport *>().size(), 0);
    }
};

// Builds a test main that creates the application object and runs every private slot of
// TestReport, with init and cleanup around each.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
