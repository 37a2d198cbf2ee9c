// One catalogue, many clerks: a database opened read-only lets no command write and
// takes up the changes another program makes; a published copy is whole for a reader
// who has the old one open; a file on a network share is warned of once.

#include "offers/calcpage.h"
#include "offers/resultpage.h"
#include "ui/pricelist.h"
#include "catalogue/tariffpage.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/sharedfolder.h"
#include "foundation/uitexts.h"
#include "prices/pricecommands.h"
#include "ratedb/connection.h"
#include "ratedb/query.h"
#include "reference/countrypage.h"
#include "reference/packagepage.h"
#include "shell/sharedcatalogue.h"
#include "tests/shell/guifixture.h"
#include "tests/support/testdb.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QActionGroup>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <cstdio>

using namespace tarvio;

namespace {

const QString Catalogue = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name) VALUES (1, 'Spedition');"
    "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'Tarif', '0');"
    "INSERT INTO dbx_zone (id, tarif_id, name, laufzeit) VALUES (1, 1, 'Zone', '2 Tage');"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20), (1, 30, 40);"
    "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1);"
    "INSERT INTO dbx_paket (id, name, length, width, height, weight) VALUES (1, 'Karton', 40, 30, 20, 8);");

constexpr quint64 NfsType = 0x6969;

QByteArray Digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The menus of the window's lists, where the commands that change the catalogue are.
QList<QMenu *> ListMenus(TForm1 &w)
{
    return {w.TariffPage->PopupMenu_Spedition, w.TariffPage->PopupMenu_Tarif, w.TariffPage->PopupMenu_Zone,
            w.TariffPage->PopupMenu_Preis,     w.CountryPage->ElPopupMenu_Land, w.PackagePage->ElPopupMenu_Paket};
}

QTreeWidgetItem *Node(TForm1 &w, int carrier, int tariff = -1, int zone = -1)
{
    QTreeWidgetItem *node = w.TariffPage->TreeView1->topLevelItem(carrier);
    if (tariff >= 0)
        node = node->child(tariff);
    if (zone >= 0)
        node = node->child(zone);
    return node;
}

void Select(QTreeWidget *list, QTreeWidgetItem *item)
{
    list->setCurrentItem(item);
    item->setSelected(true);
}

// Selects each kind of node and a row of every list, so that each menu enables its
// items as it would for the user; returns every action of the lists' menus.
QList<QAction *> ActionsAsTheListsEnableThem(TForm1 &w)
{
    QList<QAction *> all;
    for (QTreeWidgetItem *node : {Node(w, 0), Node(w, 0, 0), Node(w, 0, 0, 0)}) {
        Select(w.TariffPage->TreeView1, node);
        w.TariffPage->TreeMenu();
    }
    // with the zone selected its prices are listed; a current price row enables edit and delete
    w.TariffPage->PriceTable->SetCurrentRow(0);
    if (TPriceCommands *prices = TPriceCommands::Of(*w.TariffPage))
        prices->UpdateEnabledStates();
    Select(w.CountryPage->CountryTable, w.CountryPage->CountryTable->topLevelItem(0));
    Q_EMIT w.CountryPage->CountryTable->listClicked(QPoint());
    Select(w.PackagePage->PackageTable, w.PackagePage->PackageTable->topLevelItem(0));
    for (QMenu *menu : ListMenus(w))
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                all.append(action);
    return all;
}

// Everything the user can call up that must not write: the File menu's and the
// window's own, and the price list's export.
QStringList EnabledNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *action : actions)
        if (action->isEnabled())
            names << StripMnemonic(action->text());
    return names;
}

} // namespace

class TestSharedCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Read-only, however it came about: every command of the lists that writes stays
    // disabled whatever is selected, the keys that start them change nothing, the
    // caption says so. Opened for writing, the same commands are there.
    void readOnly_everyWritingCommandDisabled_data()
    {
        QTest::addColumn<bool>("viaShare"); // else asked for in the File menu
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("File > Open read-only") << false << true;
        QTest::newRow("network share, reading chosen") << true << true;
        QTest::newRow("opened for writing") << false << false;
    }
    void readOnly_everyWritingCommandDisabled()
    {
        QFETCH(bool, viaShare);
        QFETCH(bool, readOnly);
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString path = f.CreateDatabase(QStringLiteral("katalog.dbx"), Catalogue);
        if (viaShare) {
            w.FileSystemTypeOf = [](const QString &) { return NfsType; };
            TMessages::SetNextChoices({0});
            QVERIFY(w.OpenDatabase(path));
        } else {
            QVERIFY(w.OpenDatabase(path, readOnly));
        }
        QCOMPARE(w.DatabaseReadOnly(), readOnly);
        QCOMPARE(w.windowTitle(),
                 TitleText(readOnly ? UiText(210, QStringLiteral("katalog.dbx")) : QStringLiteral("katalog.dbx")));
        const QByteArray before = Digest(path);

        const QList<QAction *> actions = ActionsAsTheListsEnableThem(w);
        const QString exportItem = StripMnemonic(w.TariffPage->PopupMenu_Preis->actions()[7]->text());
        if (readOnly) {
            // the exports only read (the price list's, the rate card's and the country
            // list's); nothing else of the lists' menus can be chosen
            QStringList enabled = EnabledNames(actions);
            QStringList reading = {exportItem, StripMnemonic(DialogMenuItemText(805)),
                                   StripMnemonic(DialogMenuItemText(806))};
            enabled.sort();
            reading.sort();
            QCOMPARE(enabled, reading);
            for (QAction *action : w.WritingActions()->actions())
                QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        } else {
            // all of them, each one enabled as the selection makes it
            QCOMPARE(EnabledNames(actions).size(), actions.size());
        }
        // The File menu: opening, publishing and the preferences (whose units are the
        // database's and stay disabled) read or write other files only.
        for (QAction *item : w.MenuItem_File->actions())
            if (!item->isSeparator())
                QVERIFY2(item->isEnabled(), qPrintable(item->text()));

        if (!readOnly)
            return;
        // The keys that start the commands, on every list: nothing opens, nothing is written.
        TMessages::Log().clear();
        struct TKeyTarget {
            QWidget *list;
            QTreeWidgetItem *item;
        };
        Select(w.TariffPage->TreeView1, Node(w, 0, 0, 0));
        for (const TKeyTarget &target :
             {TKeyTarget{w.TariffPage->TreeView1, Node(w, 0, 0, 0)}, TKeyTarget{w.TariffPage->TreeView1, Node(w, 0)},
              TKeyTarget{w.CountryPage->CountryTable, w.CountryPage->CountryTable->topLevelItem(0)},
              TKeyTarget{w.PackagePage->PackageTable, w.PackagePage->PackageTable->topLevelItem(0)}}) {
            Select(static_cast<QTreeWidget *>(target.list), target.item);
            for (int key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return}) {
                w.statusBar()->clearMessage();
                QTest::keyClick(target.list, Qt::Key(key));
                QCOMPARE(w.statusBar()->currentMessage(), UiText(ReadOnlyRefusalText));
                QVERIFY(QApplication::activeModalWidget() == nullptr);
            }
        }
        Select(w.TariffPage->TreeView1, Node(w, 0, 0, 0));
        QCOMPARE(w.TariffPage->PriceTable->RowCount(), 2);
        w.TariffPage->PriceTable->SetCurrentRow(0);
        for (int key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return}) {
            w.statusBar()->clearMessage();
            QTest::keyClick(w.TariffPage->PriceTable, Qt::Key(key));
            QCOMPARE(w.statusBar()->currentMessage(), UiText(ReadOnlyRefusalText));
        }
        QCOMPARE(TMessages::Log().size(), 0);
        QCOMPARE(Digest(path), before);
    }

    // Another program changes the file, in place or by renaming a new copy into its
    // place: the lists show the new catalogue, the consignment being entered stays,
    // the status line says so, the offers on show have the new prices.
    void readOnly_reloadsWhenAnotherProgramChangesTheFile_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("changed in place") << false;
        QTest::newRow("new copy renamed into place") << true;
    }
    void readOnly_reloadsWhenAnotherProgramChangesTheFile()
    {
        QFETCH(bool, renamed);
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString path = f.CreateDatabase(QStringLiteral("geteilt.dbx"), Catalogue);
        QVERIFY(w.OpenDatabase(path, /*readOnly=*/true));
        QComboBox *country = w.CalcPage->ComboBoxLand;
        country->setCurrentIndex(country->findText(QStringLiteral("Land")));
        const QStringList line = {QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("10"),
                                  QStringLiteral("10"), QStringLiteral("4")};
        for (int c = 0; c < line.size(); ++c)
            w.CalcPage->StringGrid1->item(0, c)->setText(line[c]);
        w.Button2Click();
        QCOMPARE(w.ResultPage->CalcTable->topLevelItemCount(), 1);
        const QString oldTotal = w.ResultPage->CalcTable->topLevelItem(0)->text(OfferColPrice);

        // nothing changed: nothing is read again
        w.statusBar()->clearMessage();
        w.DatabaseWatch->CheckNow();
        QCOMPARE(w.statusBar()->currentMessage(), QString());

        const QString change = QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (2, 'Neuland');"
                                              "UPDATE dbx_preis SET preis = 25 WHERE gewicht = 10;");
        if (renamed) {
            const QString next = f.CreateDatabase(QStringLiteral("neu.dbx"), Catalogue + change);
            QCOMPARE(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            TConnection writer;
            writer.open(path);
            writer.exec(change);
        }
        w.DatabaseWatch->CheckNow();

        QCOMPARE(w.statusBar()->currentMessage(), UiText(PricesUpdatedText, QStringLiteral("geteilt.dbx")));
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 2);
        QCOMPARE(country->count(), 2);
        QCOMPARE(country->currentText(), QStringLiteral("Land"));
        for (int c = 0; c < line.size(); ++c)
            QCOMPARE(w.CalcPage->StringGrid1->item(0, c)->text(), line[c]);
        const QString newTotal = w.ResultPage->CalcTable->topLevelItem(0)->text(OfferColPrice);
        QVERIFY2(newTotal != oldTotal && newTotal.startsWith(QStringLiteral("25")), qPrintable(newTotal));
        // still read-only, and the change is taken once
        QVERIFY(w.DatabaseReadOnly());
        w.statusBar()->clearMessage();
        w.DatabaseWatch->CheckNow();
        QCOMPARE(w.statusBar()->currentMessage(), QString());
    }

    // A copy renamed into place but not yet a database (a copy still being written
    // elsewhere and moved too early): the window keeps what it has, and takes up the
    // file once it is whole.
    void readOnly_unfinishedCopy_keptUntilWhole()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString path = f.CreateDatabase(QStringLiteral("geteilt.dbx"), Catalogue);
        QVERIFY(w.OpenDatabase(path, true));
        const QString good =
            f.CreateDatabase(QStringLiteral("gut.dbx"),
                             Catalogue + QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (2, 'Neu');"));
        const QByteArray whole = [&] {
            QFile file(good);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        {
            QFile half(path + QStringLiteral(".neu"));
            QVERIFY(half.open(QIODevice::WriteOnly));
            half.write(whole.left(1024));
        }
        QCOMPARE(std::rename(QFile::encodeName(path + QStringLiteral(".neu")).constData(),
                             QFile::encodeName(path).constData()),
                 0);
        w.statusBar()->clearMessage();
        w.DatabaseWatch->CheckNow();
        QCOMPARE(TMessages::Log().size(), 0);
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 1);
        QCOMPARE(w.statusBar()->currentMessage(), QString());
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(good, path));
        w.DatabaseWatch->CheckNow();
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 2);
    }

    // Publish: a copy the database tool accepts; a reader who has the old copy open
    // keeps reading it whole, one who opens the name afterwards reads the new one;
    // nothing is left beside it; the path is remembered.
    void publish_wholeCopy_readerOfTheOldOneKeepsWorking()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString source = f.CreateDatabase(QStringLiteral("pflege.dbx"), Catalogue);
        QVERIFY(w.OpenDatabase(source));
        QTemporaryDir shared;
        const QString target = shared.filePath(QStringLiteral("katalog.dbx"));
        QVERIFY(w.PublishDatabase(target));
        QCOMPARE(QDir(shared.path()).entryList(QDir::Files), QStringList{QStringLiteral("katalog.dbx")});

        TConnection reader;
        reader.open(target, /*readOnly=*/true);
        TQuery held(reader);
        held.setText(QStringLiteral("SELECT name FROM dbx_country ORDER BY id"));
        held.open(); // a statement under way holds the old file

        w.ZConnection1.exec(QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (2, 'Neuland')"));
        QVERIFY(w.PublishDatabase(target));
        QCOMPARE(QDir(shared.path()).entryList(QDir::Files), QStringList{QStringLiteral("katalog.dbx")});
        QCOMPARE(w.statusBar()->currentMessage(), UiText(PublishedText, QDir::toNativeSeparators(target)));

        // the reader goes on in the old file: its rows, and a statement started afresh
        QStringList read;
        for (; !held.eof(); held.next())
            read << held.fieldAsString(QStringLiteral("name"));
        held.close();
        QCOMPARE(read, QStringList{QStringLiteral("Land")});
        TQuery again(reader);
        again.setText(QStringLiteral("SELECT count(*) AS n FROM dbx_zone_has_country"));
        again.open();
        QCOMPARE(again.fieldAsInt(QStringLiteral("n")), 1);
        again.close();

        TConnection later;
        later.open(target, true);
        TQuery now(later);
        now.setText(QStringLiteral("SELECT count(*) AS n FROM dbx_country"));
        now.open();
        QCOMPARE(now.fieldAsInt(QStringLiteral("n")), 2);
        now.close();

        QProcess check;
        check.start(test::BinaryPath(QStringLiteral("bin/tarvio-db")), {QStringLiteral("check"), target});
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, QByteArray(check.readAllStandardOutput() + check.readAllStandardError()).constData());
        QCOMPARE(GlobalSettings->Value(QStringLiteral("PublishPath")), target);
    }

    // The open file itself is no place for the copy: the window would go on writing
    // into the file the rename took away.
    void publish_ontoTheOpenFile_refused()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString source = f.CreateDatabase(QStringLiteral("pflege.dbx"), Catalogue);
        QVERIFY(w.OpenDatabase(source));
        const QByteArray before = Digest(source);
        QVERIFY(!w.PublishDatabase(source));
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error), QStringList{UiText(PublishOntoItselfText)});
        QCOMPARE(Digest(source), before);
        QCOMPARE(QDir(QFileInfo(source).absolutePath()).entryList(QDir::Files).size(), 1);
    }

    // A network share is warned of once per file, when it is to be opened for writing;
    // the user chooses reading only, writing, or neither (asked again next time).
    void networkShare_warnedOncePerFile_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read only") << 0 << true << true;
        QTest::newRow("for writing") << 1 << true << false;
        QTest::newRow("cancel") << 2 << false << false;
    }
    void networkShare_warnedOncePerFile()
    {
        QFETCH(int, choice);
        QFETCH(bool, opened);
        QFETCH(bool, readOnly);
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString path = f.CreateDatabase(QStringLiteral("netz.dbx"), Catalogue);
        QStringList asked;
        w.FileSystemTypeOf = [&asked](const QString &file) {
            asked << file;
            return NfsType;
        };
        TMessages::SetNextChoices({choice});
        QCOMPARE(w.OpenDatabase(path), opened);
        QCOMPARE(TMessages::Texts(TMessages::Kind::Choice),
                 QStringList{FillTemplate(UiText(NetworkShareText), {QDir::toNativeSeparators(path), QStringLiteral("NFS")})});
        QCOMPARE(asked, QStringList{path});
        if (opened)
            QCOMPARE(w.DatabaseReadOnly(), readOnly);

        // opened again: a decision is not asked for twice; a cancelled question is
        TMessages::Log().clear();
        TMessages::SetNextChoices({1});
        QVERIFY(w.OpenDatabase(path));
        QCOMPARE(TMessages::Texts(TMessages::Kind::Choice).size(), opened ? 0 : 1);
        QVERIFY(!w.DatabaseReadOnly());
        // opened read-only on request, nothing to warn of
        TMessages::Log().clear();
        const QString other = f.CreateDatabase(QStringLiteral("netz2.dbx"), Catalogue);
        QVERIFY(w.OpenDatabase(other, /*readOnly=*/true));
        QCOMPARE(TMessages::Texts(TMessages::Kind::Choice).size(), 0);
    }

    void networkShare_localFileSystem_noWarning()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        QVERIFY(w.OpenDatabase(f.CreateDatabase(QStringLiteral("lokal.dbx"), Catalogue)));
        QCOMPARE(TMessages::Texts(TMessages::Kind::Choice), QStringList{});
        QVERIFY(!w.DatabaseReadOnly());
    }

    // The file system types: network ones by name, local ones and the unknown not at all.
    void networkFileSystemName_byType_data()
    {
        QTest::addColumn<quint64>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("NFS") << quint64(0x6969) << "NFS";
        QTest::newRow("SMB") << quint64(0x517B) << "SMB/CIFS";
        QTest::newRow("CIFS") << quint64(0xFF534D42) << "SMB/CIFS";
        QTest::newRow("SMB2") << quint64(0xFE534D42) << "SMB/CIFS";
        QTest::newRow("ext4") << quint64(0xEF53) << "";
        QTest::newRow("tmpfs") << quint64(0x01021994) << "";
        QTest::newRow("unknown") << quint64(0) << "";
    }
    void networkFileSystemName_byType()
    {
        QFETCH(quint64, type);
        QFETCH(QString, name);
        QCOMPARE(NetworkFileSystemName(type), name);
    }

    // The real look at a file: the folder of a file that does not exist yet answers.
    void fileSystemType_ofAFileAndOfItsFolder()
    {
        QTemporaryDir dir;
        const quint64 folder = FileSystemType(dir.path());
        QVERIFY(folder != 0);
        QCOMPARE(FileSystemType(dir.filePath(QStringLiteral("noch-nicht.dbx"))), folder);
        QCOMPARE(FileSystemType(QStringLiteral("/nonexistent-folder/x/y.dbx")), quint64(0));
    }
};

QTEST_MAIN(TestSharedCatalogue)
#include "tst_sharedcatalogue.moc"
