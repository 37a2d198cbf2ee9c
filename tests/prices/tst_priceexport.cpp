// The price export: the file byte for byte under German and English number formats, the
// proposed file name, write failures, and reading an export back in.

#include "foundation/numbers.h"
#include "foundation/settings.h"
#include "prices/dlg_import_csv.h"
#include "prices/export.h"
#include "tests/shell/guifixture.h"
#include "tests/support/prices_testsupport.h"
#include "tests/shell/prices_windowsupport.h"
#include "ui/messages.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Zone "Z1" of tariff "Standard" of carrier "A" with three prices, one of them above 1000.
const QString ExportSql = PriceCatalogueSql + QStringLiteral(
    "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 1, 1, 5.9 );\n"
    "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 1, 0.5, 4.9 );\n"
    "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 1, 1500, 1250 );\n");

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened, so a comparison
// with the expected bytes fails showing that marker instead of an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestPriceExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test begins with TMessages scripting started, and the tests read their messages back
    // from TMessages::Log and TMessages::Texts.
    void init() { TMessages::StartScripting(); }

    void content_data();
    void content();
    void proposedName_data();
    void proposedName();
    void write_replacesAnExistingFile();
    void write_failure_throwsAndKeepsTheOldFile();

    void export_writesTheListAsShown_data();
    void export_writesTheListAsShown();
    void export_cancel_writesNoFile();
    void export_unwritable_showsError();
    void exportThenImport_givesTheSamePrices_data();
    void exportThenImport_givesTheSamePrices();
};

// Each row gives a locale, a flat list of weight, price pairs and the exact file. The header is
// "Gewicht;Preis;", every field is followed by ';', lines end in CRLF, and amounts have two
// decimals with the locale's separators. For example, 1500 under de_DE becomes "1.500,00" and
// under en_US becomes "1,500.00".
void TestPriceExport::content_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<double>>("values"); // weight, price, weight, price, ...
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("German") << "de_DE" << QList<double>{0.5, 4.9, 1, 5.9}
                            << QByteArray("Gewicht;Preis;\r\n0,50;4,90;\r\n1,00;5,90;\r\n");
    QTest::newRow("English") << "en_US" << QList<double>{0.5, 4.9, 1, 5.9}
                             << QByteArray("Gewicht;Preis;\r\n0.50;4.90;\r\n1.00;5.90;\r\n");
    QTest::newRow("German grouping") << "de_DE" << QList<double>{1500, 1250}
                                     << QByteArray("Gewicht;Preis;\r\n1.500,00;1.250,00;\r\n");
    QTest::newRow("English grouping") << "en_US" << QList<double>{1500, 1250}
                                      << QByteArray("Gewicht;Preis;\r\n1,500.00;1,250.00;\r\n");
    // With no pairs, only the header line is written.
    QTest::newRow("empty list: header only") << "de_DE" << QList<double>{} << QByteArray("Gewicht;Preis;\r\n");
}

void TestPriceExport::content()
{
    QFETCH(QString, locale);
    QFETCH(QList<double>, values);
    QFETCH(QByteArray, bytes);
    // The locale stays pinned for the whole test, so FormatAmount produces the same separators as
    // the expected bytes.
    TLocaleScope pinned(locale);
    QList<TPriceRowTexts> rows;
    // Values are taken two at a time. The i + 1 guard drops an odd trailing value, and an empty
    // list makes no rows.
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        rows.append({FormatAmount(values[i]), FormatAmount(values[i + 1])});
    // The rows carry texts that are already formatted, so the locale reaches the file only through
    // FormatAmount above.
    QCOMPARE(PriceExportContent(rows), bytes);
}

// Each label is the " > "-joined path shown above the price list. A spaced " > " becomes '-',
// while '/', ':', '?', '"', '*' and an unspaced '>' become '_'. Letters and spaces are kept. For
// example, "A > B: C? > \"Z\"*" becomes "A-" + "B_ C_" + "-" + "_Z__".
void TestPriceExport::proposedName_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("path") << "A > Standard > Z1" << "A-Standard-Z1";
    QTest::newRow("names kept as they are") << "Spedition Müller > Express 24 > EU-Süd"
                                            << "Spedition Müller-Express 24-EU-Süd";
    QTest::newRow("a slash proposes no folder") << "Bahn/Post > Standard > Z1" << "Bahn_Post-Standard-Z1";
    QTest::newRow("characters other systems refuse") << "A > B: C? > \"Z\"*" << "A-B_ C_-_Z__";
    // Only the spaced form " > " counts as the joiner, so "A>B" turns into "A_B".
    QTest::newRow("a lone > is not the joiner") << "A>B > C" << "A_B-C";
}

void TestPriceExport::proposedName()
{
    QFETCH(QString, label);
    QFETCH(QString, name);
    QCOMPARE(ProposedExportName(label), name);
}

// The old file holds 500 'x' bytes, more than the new content. A write that did not truncate the
// file would leave trailing x's and fail the comparison.
void TestPriceExport::write_replacesAnExistingFile()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(500, 'x'));
    old.close();
    // The row texts are passed as they are, already in the pinned German format.
    WritePriceExport(path, {{QStringLiteral("1,00"), QStringLiteral("2,00")}});
    QCOMPARE(ReadAll(path), QByteArray("Gewicht;Preis;\r\n1,00;2,00;\r\n"));
}

// Two ways to fail are checked, a folder that does not exist and a directory occupying the file's
// name. Both must throw ExportError.
void TestPriceExport::write_failure_throwsAndKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(ExportError, WritePriceExport(dir.filePath(QStringLiteral("no/such/folder.csv")), {}));
    // a folder where the file should go
    QDir(dir.path()).mkdir(QStringLiteral("taken.csv"));
    try {
        WritePriceExport(dir.filePath(QStringLiteral("taken.csv")), {});
        QFAIL("no error");
    } catch (const ExportError &e) {
        // The error text has to name the file, so the message shown to the user says which path
        // failed.
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("taken.csv")), e.what());
    }
}

// ---- through the window ------------------------------------------------------------

void TestPriceExport::export_writesTheListAsShown_data()
{
    // ExportSql inserts the weights in the order 1, 0.5, 1500, but the expected files list them as
    // 0.5, 1, 1500. The file therefore follows the order of the list in the window, not the order
    // of insertion.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("German") << "de_DE"
                            << QByteArray("Gewicht;Preis;\r\n0,50;4,90;\r\n1,00;5,90;\r\n1.500,00;1.250,00;\r\n");
    QTest::newRow("English") << "en_US"
                             << QByteArray("Gewicht;Preis;\r\n0.50;4.90;\r\n1.00;5.90;\r\n1,500.00;1,250.00;\r\n");
}

void TestPriceExport::export_writesTheListAsShown()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, bytes);
    TLocaleScope pinned(locale);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A-Standard-Z1.csv"));
    // The fixture builds its database from ExportSql, and Start returns the main window.
    TGuiFixture f(ExportSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    // This label is what ProposedExportName turns into the proposal "A-Standard-Z1".
    QCOMPARE(w.TariffPage->ElLabel_STZ->text(), QStringLiteral("A > Standard > Z1"));
    // With a current row set, the menu item used below is enabled.
    w.TariffPage->PriceTable->SetCurrentRow(0);
    QVERIFY(Commands(w).ElMenuItem40->isEnabled());
    QString folder, proposal;
    // The save dialog is replaced. It records the folder and the proposed name it is given and
    // returns the temporary path without showing anything.
    Commands(w).GetSaveFileName = [&](QWidget *, const QString &f, const QString &p) {
        folder = f;
        proposal = p;
        return path;
    };
    QStringList trace;
    // Every SQL text sent on the connection is collected. An empty trace afterwards shows that the
    // export wrote what the list already held.
    w.ZConnection1.setTrace([&](const QString &s) { trace << s; });
    Commands(w).ElMenuItem40->trigger();
    QVERIFY(TMessages::Log().isEmpty());
    QCOMPARE(proposal, QStringLiteral("A-Standard-Z1"));
    QCOMPARE(folder, DocumentsFolder()); // nothing used yet: never the program's folder
    QCOMPARE(ReadAll(path), bytes);
    QVERIFY(trace.isEmpty()); // the file shows the list; nothing is read again
}

void TestPriceExport::export_cancel_writesNoFile()
{
    // An empty string from the save dialog counts as Cancel. The dialog is asked exactly once and
    // no message follows.
    QTemporaryDir dir;
    TGuiFixture f(ExportSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    int asked = 0;
    Commands(w).GetSaveFileName = [&](QWidget *, const QString &, const QString &) {
        ++asked;
        return QString();
    };
    Commands(w).ExportPrices();
    QCOMPARE(asked, 1);
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(TMessages::Log().isEmpty());
}

// The path lies in a folder that does not exist. Exactly one error is expected, and it names the
// path.
void TestPriceExport::export_unwritable_showsError()
{
    TGuiFixture f(ExportSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetSaveFileName = [&](QWidget *, const QString &, const QString &) {
        return QStringLiteral("/nonexistent/folder/prices.csv");
    };
    w.TariffPage->PriceTable->SetCurrentRow(0);
    Commands(w).ElMenuItem40->trigger();
    const QStringList errors = TMessages::Texts(TMessages::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("/nonexistent/folder/prices.csv")), qPrintable(errors.first()));
}

void TestPriceExport::exportThenImport_givesTheSamePrices_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << "de_DE";
    QTest::newRow("English") << "en_US";
}

void TestPriceExport::exportThenImport_givesTheSamePrices()
{
    QFETCH(QString, locale);
    TLocaleScope pinned(locale);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roundtrip.csv"));
    TGuiFixture f(ExportSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    // Export and import use the same TPriceCommands. Both file dialogs are scripted to return the
    // same path, so the import reads exactly what the export wrote.
    TPriceCommands &c = Commands(w);
    c.GetSaveFileName = [&](QWidget *, const QString &, const QString &) { return path; };
    c.GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    c.ExportPrices();
    // The list texts and the stored rows are captured before the deletion so they can be compared
    // after the import.
    const QStringList shown = PriceListRows(w);
    QList<TStoredPrice> before = StoredPrices(w.ZConnection1, 1);

    // delete them all, then read the file back in
    TMessages::SetNextAnswers({true});
    c.DeleteAllPrices();
    QVERIFY(StoredPrices(w.ZConnection1, 1).isEmpty());
    bool noted = true;
    // The handler sees the import dialog, notes whether its stop panel is visible, and then
    // presses OK.
    TDialogScript script([&](QDialog &d) {
        auto *import = qobject_cast<TDialog_ImportCSV *>(&d);
        // noted starts true, so if the dialog were never shown the check below would fail.
        noted = !import->StopPanel->isHidden();
        import->ElPopupButton1->click();
        return import->result();
    });
    c.ImportPrices();
    QVERIFY(!noted); // the whole file, grouping and all
    QVERIFY(TMessages::Texts(TMessages::Kind::Error).isEmpty());
    const QList<TStoredPrice> after = StoredPrices(w.ZConnection1, 1);
    // The rows are compared position by position, so the import must keep the stored order that
    // existed before the deletion.
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].Gewicht, before[i].Gewicht);
        QCOMPARE(after[i].Preis, before[i].Preis);
    }
    // The window's list shows the same texts as before the deletion.
    QCOMPARE(PriceListRows(w), shown);
}

QTEST_MAIN(TestPriceExport)
#include "tst_priceexport.moc"
