// The window's side of country codes and rate cards: the code in the country dialog,
// and the tariff menu's import, export and duplicate commands on a real window.

#include "catalogue/ratecardcommands.h"
#include "catalogue/tariffpage.h"
#include "foundation/uitexts.h"
#include "ratecard/ratecardreader.h"
#include "ratecard/spreadsheetwriter.h"
#include "ratedb/countrycodes.h"
#include "ratedb/query.h"
#include "reference/countrypage.h"
#include "reference/dlg_land.h"
#include "tests/shell/guifixture.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QCheckBox>
#include <QCompleter>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tarvio;

namespace {

// Country 1 already holds code 'DE' and country 2 has an empty code, so the dialog tests edit
// country 2 and typing "de" collides with country 1. There is one carrier with one tariff
// 'Standard' and one zone 'Zone 1'. That zone has prices at weights 1 and 2 and is linked to
// country 1.
const QString Sql = QStringLiteral(
    "INSERT INTO dbx_country (id, name, iso_code) VALUES (1, 'Deutschland', 'DE'), (2, 'Polen', '');"
    "INSERT INTO dbx_spedition (id, name) VALUES (1, 'Alpha');"
    "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'Standard', 'L*B*H/5000');"
    "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Zone 1');"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 1, 4), (1, 2, 5);"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1);");

// Runs the query on the window's own connection and collects the column named "v" from every row.
// Each query must therefore alias its result as v, and an empty result gives an empty list.
QStringList Select(TForm1 &w, const QString &sql)
{
    TQuery q(w.ZConnection1);
    q.setText(sql);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.fieldAsString(QStringLiteral("v"));
    return rows;
}

// Gives the SHA-256 of the file's bytes, or an empty array if the file cannot be opened. Comparing
// two calls shows whether a command changed the file.
QByteArray Hash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Selects the tariff node of the tree.
void SelectTariff(TForm1 &w)
{
    // Takes the first child of the first top-level node; with a single carrier in the data, that
    // is the tariff 'Standard'. The carrier is expanded first so its child is reachable.
    QTreeWidget *tree = w.TariffPage->TreeView1;
    QTreeWidgetItem *carrier = tree->topLevelItem(0);
    tree->expandItem(carrier);
    QVERIFY(carrier->childCount() > 0);
    tree->setCurrentItem(carrier->child(0));
}

// Finds the commands by their object name among the page's children and gives null if none is
// installed, which the callers check.
TRateCardCommands *Commands(TForm1 &w)
{
    return w.TariffPage->findChild<TRateCardCommands *>(QStringLiteral("RateCardCommands"));
}

// Gives the first button with the accept role, or null if the box has none.
QAbstractButton *OkButton(TDialog_TariffImport &d)
{
    for (QAbstractButton *b : d.Buttons->buttons())
        if (d.Buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return b;
    return nullptr;
}

} // namespace

class TestRateCardWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test runs under the German locale; cleanup puts back the C locale so that later tests
    // don't inherit it.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Two letters or nothing, and never the code of another country.
    void countryDialogCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");
        // With an empty entry, OK stays enabled and the code stays empty.
        QTest::newRow("empty") << "" << true << "";
        // Lower case is accepted and stored upper case.
        QTest::newRow("lower case is raised") << "pl" << true << "PL";
        // A single letter disables OK.
        QTest::newRow("one letter") << "P" << false << "";
        // "de" is already country 1's code, so OK is disabled and country 2 keeps its empty code.
        QTest::newRow("another country's code") << "de" << false << "";
    }

    void countryDialogCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        test::TGuiFixture f(Sql);
        TForm1 &w = f.Start();
        // Country 2 (Polen) is selected so that the update command edits it.
        w.CountryPage->CountryTable->SelectID(2);
        bool wasEnabled = false;
        bool shown = false;
        // The handler stands in for showing the dialog. It records whether the code field is
        // visible, types the text and reads whether OK is enabled. When OK is disabled it returns
        // Rejected without clicking, so nothing may be written.
        SetDialogHandler([&](QDialog &shownDialog) {
            auto &d = dynamic_cast<TDialog_Land &>(shownDialog);
            shown = d.ElEdit2->isVisibleTo(&d);
            QTest::keyClicks(d.ElEdit2, typed);
            wasEnabled = d.ElPopupButton1->isEnabled();
            if (!wasEnabled)
                return int(QDialog::Rejected);
            d.ElPopupButton1->click();
            return d.result();
        });
        w.CountryPage->ElMenuItem_UpdateLand();
        // Clears the handler so that no later dialog reaches this lambda and its captured locals.
        SetDialogHandler({});
        QVERIFY(shown);
        QCOMPARE(wasEnabled, ok);
        // In the refused rows, "stored" is the empty code the row already had, so this proves the
        // row was left unchanged.
        QCOMPARE(Select(w, QStringLiteral("SELECT iso_code AS v FROM dbx_country WHERE id = 2")), QStringList{stored});
    }

    // Picking an ISO name brings its code; a file without the column hides the field.
    void countryDialogPickAndOldFile()
    {
        TDialog_Land dialog;
        dialog.ElEdit1->setText(QStringLiteral("Frankreich"));
        // Activating the completer as a pick does; the expected code is only checked when a list
        // of ISO countries is available.
        Q_EMIT dialog.ElEdit1->completer()->activated(QStringLiteral("Frankreich"));
        if (!IsoCountries().isEmpty())
            QCOMPARE(dialog.Code(), QStringLiteral("FR"));

        test::TGuiFixture f(Sql);
        TForm1 &w = f.Start();
        // Without the iso_code column, the file looks like one made before codes existed. The
        // dialog must hide the code field and still save the name.
        w.ZConnection1.exec(QStringLiteral("ALTER TABLE dbx_country DROP COLUMN iso_code"));
        w.CountryPage->CountryTable->SelectID(2);
        bool hidden = false;
        SetDialogHandler([&](QDialog &shownDialog) {
            auto &d = dynamic_cast<TDialog_Land &>(shownDialog);
            hidden = !d.ElEdit2->isVisibleTo(&d);
            d.ElEdit1->setText(QStringLiteral("Polska"));
            d.ElPopupButton1->click();
            return d.result();
        });
        w.CountryPage->ElMenuItem_UpdateLand();
        SetDialogHandler({});
        QVERIFY(hidden);
        QCOMPARE(Select(w, QStringLiteral("SELECT name AS v FROM dbx_country WHERE id = 2")),
                 QStringList{QStringLiteral("Polska")});
    }

    // The preview blocks on a faulty cell until it is to be skipped; Cancel changes
    // nothing; OK writes.
    void importRateCard()
    {
        test::TGuiFixture f(Sql);
        TForm1 &w = f.Start();
        SelectTariff(w);
        const QString card = f.Home() + QStringLiteral("/card.csv");
        QFile file(card);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The card has the existing Zone 1 and a new Zone 9. At weight 1, Zone 9's cell is empty;
        // the weight "x" is not a number and is the single faulty cell the preview must list.
        file.write("Gewicht;Zone 1;Zone 9\n1;4,5;\n3;6;7\nx;1;1\n");
        file.close();
        TRateCardCommands *commands = Commands(w);
        QVERIFY(commands);
        // Replaces the file dialog so the import reads this card.
        commands->GetOpenFileName = [&](QWidget *) { return card; };
        const QString db = f.TarvioFolder() + QStringLiteral("/example.dbx");

        QStringList shown;
        bool blocked = false;
        // The first preview records every row as its columns joined by '|'. It notes whether OK is
        // disabled while exactly one problem is listed, then cancels.
        commands->ExecPreview = [&](TDialog_TariffImport &d) {
            for (int i = 0; i < d.ZoneTable->topLevelItemCount(); ++i) {
                QStringList cells;
                for (int c = 0; c < d.ZoneTable->columnCount(); ++c)
                    cells << d.ZoneTable->topLevelItem(i)->text(c);
                shown << cells.join(u'|');
            }
            blocked = !OkButton(d)->isEnabled() && d.ProblemList->count() == 1;
            return int(QDialog::Rejected);
        };
        const QByteArray before = Hash(db);
        commands->ImportRateCard();
        QVERIFY(blocked);
        QCOMPARE(shown, (QStringList{"Zone 1|vorhandene Zone|2|1|1|1", "Zone 9|neue Zone|1|0|1|0"}));
        // After the cancelled import, the database file must be byte for byte the same.
        QCOMPARE(Hash(db), before);

        // The second preview ticks the skip box, which must enable OK, then clicks it.
        commands->ExecPreview = [&](TDialog_TariffImport &d) {
            d.SkipBox->setChecked(true);
            OkButton(d)->click();
            return d.result();
        };
        commands->ImportRateCard();
        // Zone 1 now has 4.5 at weight 1 and 6 at weight 3, and its old price at weight 2 is gone.
        // Zone 9 gets only weight 3 at 7, because its weight-1 cell was empty. The "x" row is
        // skipped.
        QCOMPARE(Select(w, QStringLiteral("SELECT z.name || ' ' || p.gewicht || '=' || p.preis AS v FROM dbx_preis p "
                                          "JOIN dbx_zone z ON z.id = p.zone_id ORDER BY z.id, p.gewicht")),
                 (QStringList{"Zone 1 1.0=4.5", "Zone 1 3.0=6.0", "Zone 9 3.0=7.0"}));
    }

    // A file with SQL that is not Tarvio's, opened for reading only: the commands that
    // write say so before asking for anything and leave the file as it is; the export,
    // which only reads, still works.
    void readOnlyFile_refusesWritingCommands()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        // The trigger makes the file carry SQL beyond the catalogue's own tables.
        const QString path = f.CreateDatabase(
            QStringLiteral("fremd.dbx"),
            Sql + QStringLiteral("CREATE TRIGGER evil AFTER INSERT ON dbx_preis BEGIN DELETE FROM dbx_country; END;"));
        // Answers the open question with its first choice, which is reading only.
        TMessages::SetNextChoices({0}); // read only
        QVERIFY(w.OpenDatabase(path));
        QVERIFY(w.DatabaseReadOnly());
        SelectTariff(w);
        TRateCardCommands *commands = Commands(w);
        int asked = 0;
        // Both prompts count their calls. Zero calls proves that each refusal comes before
        // anything is asked.
        commands->GetOpenFileName = [&](QWidget *) {
            ++asked;
            return QString();
        };
        commands->GetTariffName = [&](QWidget *, const QString &) {
            ++asked;
            return QStringLiteral("Kopie");
        };
        const QByteArray before = Hash(path);
        // Clears earlier messages so that only these three commands' errors are counted.
        TMessages::Log().clear();
        commands->ImportRateCard();
        commands->ImportCountries();
        commands->DuplicateTariff();
        QCOMPARE(asked, 0);
        // Each of the three writing commands reports the same error once.
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error), QStringList(3, UiText(212)));
        QCOMPARE(Hash(path), before);

        const QString out = f.Home() + QStringLiteral("/out.csv");
        commands->GetSaveFileName = [&](QWidget *, const QString &) { return out; };
        commands->ExportRateCard();
        // The export still writes a card with the file's single zone.
        QCOMPARE(ParseRateCard(ReadRateCardFile(out)).zones.size(), 1);
    }

    void exportAndDuplicate()
    {
        test::TGuiFixture f(Sql);
        TForm1 &w = f.Start();
        SelectTariff(w);
        TRateCardCommands *commands = Commands(w);
        const QString out = f.Home() + QStringLiteral("/out.ods");
        QString proposed;
        // Keeps the proposed name but saves under its own path; the proposal is taken from the
        // tariff's name.
        commands->GetSaveFileName = [&](QWidget *, const QString &proposal) {
            proposed = proposal;
            return out;
        };
        commands->ExportRateCard();
        QCOMPARE(proposed, QStringLiteral("Standard.xlsx"));
        const TRateCard card = ParseRateCard(ReadRateCardFile(out));
        QCOMPARE(card.zones.size(), 1);
        // The exported zone carries both prices of the data.
        QCOMPARE(card.zones[0].prices.size(), 2);

        // Accepts the proposed name unchanged, which gives "Standard (Kopie)".
        commands->GetTariffName = [](QWidget *, const QString &proposal) { return proposal; };
        SelectTariff(w);
        commands->DuplicateTariff();
        QCOMPARE(Select(w, QStringLiteral("SELECT name AS v FROM dbx_tarif ORDER BY id")),
                 (QStringList{"Standard", "Standard (Kopie)"}));
        // Four prices in all: the two originals and the copy's two.
        QCOMPARE(Select(w, QStringLiteral("SELECT count(*) AS v FROM dbx_preis")), QStringList{QStringLiteral("4")});
    }
};

QTEST_MAIN(TestRateCardWindow)
#include "tst_ratecardwindow.moc"
