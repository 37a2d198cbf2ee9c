/*
 * Checks TGlobalSettings, the start folder rule, and the GlobalsStart and GlobalsEnd pair, with
 * HOME pointed at a temporary folder so that the documents folder in use is HOME/Documents. The
 * settings file is a series of stream strings written by WriteStreamString: the language name, the
 * database path, then name and value pairs. The tests build the expected bytes the same way and
 * compare whole files. Constructing a TGlobalSettings only sets defaults. LoadFromFile reads the
 * file, or creates it on first start, and SaveToFile writes through WriteContent, keeping the
 * previous file if that fails.
 */
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/startfolder.h"
#include "foundation/streamstring.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

// Builds the exact bytes a settings file holds for the given strings by writing them in order
// through WriteStreamString into a memory buffer.
QByteArray Strings(const QStringList &texts)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    for (const QString &text : texts)
        WriteStreamString(&out, text);
    return out.data();
}

// A missing file reads as the marker "<missing>", so it compares unequal to any expected content,
// the empty file included.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // Makes the parent folders first, so a file can be planted before any settings code has made
    // its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Breaks the write off after the language name, the way a crash or a full disk would.
class TInterruptedSettings : public TGlobalSettings {
public:
    using TGlobalSettings::TGlobalSettings;

protected:
    // Writes the language only and reports failure; SaveToFile must then throw FileError and leave
    // the old file as it was, which save_interrupted_keepsPreviousFile checks.
    bool WriteContent(QIODevice *out) const override
    {
        WriteStreamString(out, LanguageName());
        return false;
    }
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir fHome;
    QString fDocuments; // where the documents folder lies for these tests
    QString fFolder;    // fDocuments + "/Tarvio/"
    QString fFile;      // the settings file

private Q_SLOTS:
    void initTestCase()
    {
        // Turned on before any path is asked for; the documents path is then checked against
        // HOME/Documents at the end of this slot, and every later test rests on that layout.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(fHome.isValid());
        // The documents folder follows HOME; the test must not touch the real one.
        qputenv("HOME", QFile::encodeName(fHome.path()));
        fDocuments = fHome.path() + QStringLiteral("/Documents");
        fFolder = fDocuments + QStringLiteral("/Tarvio/");
        fFile = fFolder + QStringLiteral("settings.cfg");
        QCOMPARE(DocumentsFolder(), fDocuments);
    }

    void init()
    {
        // Runs before every test. Removing the documents folder makes each test a first start, and
        // freeing GlobalSettings drops any object a previous test left behind, for instance after
        // GlobalsStart threw.
        QDir(fDocuments).removeRecursively();
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }

    void create_setsDefaultsAndReadsNothing()
    {
        // The file already holds other values, yet the constructor must not read them: language
        // and database keep their defaults until LoadFromFile.
        WriteFile(fFile, Strings({QStringLiteral("fr_FR"), QStringLiteral("/x.dbx")}));
        TGlobalSettings settings;
        QCOMPARE(settings.LanguageName(), QStringLiteral("de"));
        QCOMPARE(settings.DatabaseName(), fDocuments + QStringLiteral("/Tarvio/default.dbx"));
        QCOMPARE(settings.SettingsFileName(), fFile);
    }

    void create_withoutDocumentsFolder_usesRootFolder()
    {
        // An empty documents folder makes both paths hang off the root as "/Tarvio/...".
        TGlobalSettings settings{QString()};
        QCOMPARE(settings.DatabaseName(), QStringLiteral("/Tarvio/default.dbx"));
        QCOMPARE(settings.SettingsFileName(), QStringLiteral("/Tarvio/settings.cfg"));
    }

    void load_firstStart_writesDefaults()
    {
        // init removed the documents folder, so this is a first start: loading creates the folder
        // and writes the defaults instead of failing.
        QVERIFY(!QFileInfo::exists(fFolder));
        TGlobalSettings settings;
        settings.LoadFromFile();
        QVERIFY(QFileInfo(fFolder).isDir());
        QCOMPARE(ReadFile(fFile), Strings({QStringLiteral("de"), fDocuments + QStringLiteral("/Tarvio/default.dbx")}));
        QCOMPARE(settings.LanguageName(), QStringLiteral("de"));
    }

    void saveThenLoad_roundTrips()
    {
        TGlobalSettings settings;
        settings.SetLanguageName(QStringLiteral("fr_FR"));
        // The path holds non-Latin-1 characters and an emoji outside the Basic Multilingual Plane,
        // so the stream strings must carry full UTF-16 and the file must match Strings byte for
        // byte.
        settings.SetDatabaseName(QStringLiteral("/data/Tarife – Zürich 😀.dbx"));
        settings.SaveToFile();
        QCOMPARE(ReadFile(fFile), Strings({QStringLiteral("fr_FR"), QStringLiteral("/data/Tarife – Zürich 😀.dbx")}));

        TGlobalSettings again;
        again.LoadFromFile();
        QCOMPARE(again.LanguageName(), QStringLiteral("fr_FR"));
        QCOMPARE(again.DatabaseName(), QStringLiteral("/data/Tarife – Zürich 😀.dbx"));
        // The file stays where it was, wherever the database lies.
        QCOMPARE(again.SettingsFileName(), fFile);
    }

    void load_damagedFile_keepsDefaultsOfUnreadValues_data()
    {
        const QString defaultDb = QStringLiteral("<default>");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("database");
        // Each row gives the values that must survive: what was read before the damage is kept,
        // everything after falls back to its default, and an exception would fail the row.
        QTest::newRow("empty file") << QByteArray() << "de" << defaultDb;
        QTest::newRow("language only") << Strings({QStringLiteral("en_US")}) << "en_US" << defaultDb;
        QTest::newRow("database cut short")
            << Strings({QStringLiteral("en_US")}) + QByteArray::fromHex("0a0000002f00") << "en_US" << defaultDb;
        // The second read starts right behind the bad header.
        QTest::newRow("negative first length")
            << QByteArray::fromHex("ffffffff") + Strings({QStringLiteral("/b.dbx")}) << "de" << "/b.dbx";
        QTest::newRow("negative second length")
            << Strings({QStringLiteral("en_US")}) + QByteArray::fromHex("feffffff") << "en_US" << defaultDb;
        // A header claiming about 2 GiB with only 36 bytes behind it must be refused, leaving both
        // defaults in place.
        QTest::newRow("2 GiB claim") << QByteArray::fromHex("ffffff7f") + QByteArray(36, 'z') << "de" << defaultDb;
        // A third string with no value after it doesn't disturb the two values read before it.
        QTest::newRow("extra bytes ignored")
            << Strings({QStringLiteral("en_US"), QStringLiteral("/c.dbx"), QStringLiteral("more")}) << "en_US"
            << "/c.dbx";
    }
    void load_damagedFile_keepsDefaultsOfUnreadValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, language);
        QFETCH(QString, database);
        // The marker stands for the default database path, built here from fDocuments.
        if (database == QStringLiteral("<default>"))
            database = fDocuments + QStringLiteral("/Tarvio/default.dbx");
        WriteFile(fFile, bytes);
        TGlobalSettings settings;
        settings.LoadFromFile();
        QCOMPARE(settings.LanguageName(), language);
        QCOMPARE(settings.DatabaseName(), database);
        // Reading never rewrites an existing file.
        QCOMPARE(ReadFile(fFile), bytes);
    }

    void namedSettings_followTheTwoStringsAndRoundTrip()
    {
        TGlobalSettings settings;
        settings.SetLanguageName(QStringLiteral("en_US"));
        settings.SetValue(QStringLiteral("QuoteSenderName"), QStringLiteral("Müller & Söhne GmbH"));
        settings.SetValue(QStringLiteral("ExportFolder"), QStringLiteral("/home/x/Preise"));
        settings.SetValue(QStringLiteral("Empty"), QString()); // an empty value is no setting
        // The file must list the pairs by name, ExportFolder before QuoteSenderName although it
        // was set later, with the empty value left out.
        settings.SaveToFile();
        // the two strings first, as every version reads them, then name and value pairs
        QCOMPARE(ReadFile(fFile), Strings({QStringLiteral("en_US"), settings.DatabaseName(),
                                           QStringLiteral("ExportFolder"), QStringLiteral("/home/x/Preise"),
                                           QStringLiteral("QuoteSenderName"),
                                           QStringLiteral("Müller & Söhne GmbH")}));
        TGlobalSettings again;
        again.LoadFromFile();
        QCOMPARE(again.LanguageName(), QStringLiteral("en_US"));
        QCOMPARE(again.Value(QStringLiteral("QuoteSenderName")), QStringLiteral("Müller & Söhne GmbH"));
        QCOMPARE(again.Value(QStringLiteral("ExportFolder")), QStringLiteral("/home/x/Preise"));
        // Only the two non-empty values come back; there is none for "Empty".
        QCOMPARE(again.Values().size(), 2);
    }

    void namedSettings_damagedPairIsLeftOut()
    {
        // a name without its value: the pair before it stays, the cut one is dropped
        WriteFile(fFile, Strings({QStringLiteral("en_US"), QStringLiteral("/c.dbx"), QStringLiteral("A"),
                                  QStringLiteral("1"), QStringLiteral("B")}) +
                             QByteArray::fromHex("05000000"));
        TGlobalSettings settings;
        settings.LoadFromFile();
        QCOMPARE(settings.DatabaseName(), QStringLiteral("/c.dbx"));
        // The complete pair A is kept, while B, whose value never arrives, is absent from the map.
        QCOMPARE(settings.Values(), (QMap<QString, QString>{{QStringLiteral("A"), QStringLiteral("1")}}));
    }

    // The file dialogs' start folder: the one last used, else the documents folder,
    // the program's folder only while it can be written to, else the home folder.
    void startFolder_rule_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last used") << "last" << "docs" << "prog" << "last";
        // "gone" is never created in the temporary folder, so a path that doesn't exist is passed
        // over and the next candidate is taken.
        QTest::newRow("last used is gone") << "gone" << "docs" << "prog" << "docs";
        QTest::newRow("nothing used yet") << "" << "docs" << "prog" << "docs";
        QTest::newRow("no documents folder") << "" << "" << "prog" << "prog";
        QTest::newRow("documents folder gone") << "" << "gone" << "prog" << "prog";
        // With no documents folder and a program folder without write permission, the rule falls
        // through to the home folder.
        QTest::newRow("program folder read-only") << "" << "" << "readonly" << "<home>";
        QTest::newRow("nothing at all") << "" << "" << "" << "<home>";
    }
    void startFolder_rule()
    {
        QFETCH(QString, last);
        QFETCH(QString, documents);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const char *name : {"last", "docs", "prog", "readonly"})
            QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(name)));
        // Read and execute for the owner only, so the folder can be entered but not written to.
        QFile::setPermissions(dir.filePath(QStringLiteral("readonly")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // If the user can still write there, the read-only row would prove nothing, so it is
        // skipped.
        if (program == QStringLiteral("readonly") && QFileInfo(dir.filePath(program)).isWritable())
            QSKIP("every folder is writable for this user (root)");
        // Empty names stand for "no folder known" and become empty paths; the others become
        // folders inside the temporary folder.
        auto path = [&](const QString &name) { return name.isEmpty() ? QString() : dir.filePath(name); };
        const QString chosen = ChooseStartFolder(path(last), path(documents), path(program));
        QCOMPARE(chosen, expected == QStringLiteral("<home>") ? QDir::homePath() : dir.filePath(expected));
        // Gives write permission back so QTemporaryDir can remove the folder when the slot ends.
        QFile::setPermissions(dir.filePath(QStringLiteral("readonly")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void save_interrupted_keepsPreviousFile()
    {
        const QByteArray previous = Strings({QStringLiteral("en_US"), QStringLiteral("/old.dbx")});
        WriteFile(fFile, previous);

        // The language differs from the previous file's, so any overwrite would show up in the
        // comparison below.
        TInterruptedSettings settings;
        settings.SetLanguageName(QStringLiteral("fr_FR"));
        QVERIFY_THROWS_EXCEPTION(FileError, settings.SaveToFile());
        QCOMPARE(ReadFile(fFile), previous);
        // Nothing half-written is left lying beside it either.
        QCOMPARE(QDir(fFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.cfg")});
    }

    void save_folderCannotBeCreated_throws()
    {
        // A file where the folder should be.
        QDir().mkpath(fDocuments);
        // mkpath made only the documents folder; a file named Tarvio then stands where the
        // settings folder should be.
        WriteFile(fDocuments + QStringLiteral("/Tarvio"), "in the way");
        TGlobalSettings settings;
        QVERIFY_THROWS_EXCEPTION(FileError, settings.SaveToFile());
        // Loading fails as well, not only saving.
        QVERIFY_THROWS_EXCEPTION(FileError, settings.LoadFromFile());
    }

    void load_settingsPathIsFolder_throws()
    {
        // mkpath makes settings.cfg itself a folder; loading must throw and still leave the
        // default language.
        QDir().mkpath(fFile);
        TGlobalSettings settings;
        QVERIFY_THROWS_EXCEPTION(FileError, settings.LoadFromFile());
        QCOMPARE(settings.LanguageName(), QStringLiteral("de"));
    }

    void globals_startAndEnd()
    {
        // The units are set to other values first, so the test can see GlobalsStart reset them to
        // euro, kilogram and centimetre.
        UnitCurrency = QStringLiteral("CHF");
        UnitWeight = QStringLiteral("lb");
        UnitDimension = QStringLiteral("in");
        WriteFile(fFile, Strings({QStringLiteral("en_US"), QStringLiteral("/db/a.dbx")}));

        // GlobalsStart creates GlobalSettings and loads the file, taking language and database
        // from it.
        GlobalsStart();
        QVERIFY(GlobalSettings);
        QCOMPARE(UnitCurrency, QStringLiteral("€"));
        QCOMPARE(UnitWeight, QStringLiteral("kg"));
        QCOMPARE(UnitDimension, QStringLiteral("cm"));
        QCOMPARE(GlobalSettings->LanguageName(), QStringLiteral("en_US"));
        QCOMPARE(GlobalSettings->DatabaseName(), QStringLiteral("/db/a.dbx"));

        // The language changes in memory only and reaches the file when the program ends.
        GlobalSettings->SetLanguageName(QStringLiteral("fr_FR"));
        QCOMPARE(ReadFile(fFile), Strings({QStringLiteral("en_US"), QStringLiteral("/db/a.dbx")}));
        // GlobalsEnd saves the settings and frees the object, leaving GlobalSettings null.
        GlobalsEnd();
        QVERIFY(!GlobalSettings);
        QCOMPARE(ReadFile(fFile), Strings({QStringLiteral("fr_FR"), QStringLiteral("/db/a.dbx")}));
    }

    void globals_firstStart_createsFile()
    {
        // With no file yet, GlobalsStart writes the defaults, the same bytes a first LoadFromFile
        // writes.
        GlobalsStart();
        QVERIFY(GlobalSettings);
        QCOMPARE(ReadFile(fFile), Strings({QStringLiteral("de"), fDocuments + QStringLiteral("/Tarvio/default.dbx")}));
        GlobalsEnd();
    }

    void globals_endFreesSettingsEvenWhenSaveFails()
    {
        GlobalsStart();
        QVERIFY(GlobalSettings);
        // The settings folder is replaced by a file after start, so the save inside GlobalsEnd
        // throws FileError; GlobalSettings must still end up null.
        QDir(fFolder).removeRecursively();
        WriteFile(fDocuments + QStringLiteral("/Tarvio"), "in the way");
        QVERIFY_THROWS_EXCEPTION(FileError, GlobalsEnd());
        QVERIFY(!GlobalSettings);
    }

    void globals_startWithUnwritableFolder_throwsButCreatesSettings()
    {
        QDir().mkpath(fDocuments);
        WriteFile(fDocuments + QStringLiteral("/Tarvio"), "in the way");
        // GlobalsStart throws but keeps the settings object it made, which still holds its
        // defaults.
        QVERIFY_THROWS_EXCEPTION(FileError, GlobalsStart());
        QVERIFY(GlobalSettings);
        QCOMPARE(GlobalSettings->LanguageName(), QStringLiteral("de"));
        // Freed directly here, since GlobalsEnd would save into the blocked path and throw again.
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
