/*
 * Checks the language layer. TLanguageItem pairs a number with a translation. TLanguage reads and
 * writes a whole language and answers GetString. TLanguageManager keeps a TLanguageList, loads
 * languages from a container or a folder, and switches the active language while reporting each
 * switch through OnChange. Language data is built by hand with LanguageBytes, so every byte of the
 * layout, and every way of damaging it, can be tried, also inside TFileSystem containers. Further
 * tests cover the choice of a language for a locale and the global LanguageManager pointer behind
 * GetLanguageString, which a manager's destruction clears only when it points at that manager.
 */
#include "foundation/filesystem.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/streamstring.h"
#include "tests/foundation/tst_memorylimit.h"
#include "tests/support/bytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <new>

using namespace tarvio;
using namespace tarvio::test;

namespace {

using TEntries = QList<std::pair<quint32, QString>>;

// A language file built by hand, byte by byte, in the order the file keeps: version,
// direction, NameInEnglish, NameInTranslation, symbol, decimal separator, thousands
// separator, currency symbol, date format, time format, entries.
QByteArray LanguageBytes(const QStringList &strings, const TEntries &entries = {}, char leftToRight = 1,
                         quint16 version = 1)
{
    // The version comes first as 2 little-endian bytes.
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian<quint16>(version, bytes.data());
    // Then the direction byte, so the head is 3 bytes long before any string.
    bytes += leftToRight;
    // The strings go in list order, which the callers keep equal to the file's order; an empty
    // string is just its 4-byte length.
    for (const QString &s : strings)
        bytes += StreamString(s);
    for (const auto &[id, text] : entries)
        bytes += UInt32(id) + StreamString(text);
    return bytes;
}

// Eight strings, with the name first and its translated form second, so languages loaded from
// these can be told apart by their first two fields.
QStringList Strings(const QString &name)
{
    return {name,
            name + QStringLiteral(" translated"),
            QStringLiteral("SYM"),
            QStringLiteral(","),
            QStringLiteral("."),
            QStringLiteral("€"),
            QStringLiteral("dd.MM.yyyy"),
            QStringLiteral("hh:mm")};
}

// Same order as Strings, so a loaded language compares directly with the list it was built from.
QStringList FieldsOf(const TLanguage &language)
{
    return {language.NameInEnglish(),     language.NameInTranslation(), language.LanguageSymbol(),
            language.DecimalSeparator(),  language.ThousendSeparator(), language.CurrencySymbol(),
            language.ShortDateFormat(),   language.ShortTimeFormat()};
}

// Pairs of number and translation, in list order and with duplicates included.
TEntries EntriesOf(const TLanguage &language)
{
    TEntries entries;
    for (int i = 0; i < language.Items().Count(); ++i)
        entries << std::pair{language.Items()[i]->ID(), language.Items()[i]->Translation()};
    return entries;
}

// The region starts at 0 and covers all the bytes, so the load treats the whole buffer as its own.
bool LoadBytes(TLanguage &language, const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return language.LoadFromStream(&in, 0, bytes.size());
}

// Every language added this way answers number 1 with its own name plus " text", which shows which
// language a lookup reached. The returned pointer stays owned by the manager's list.
TLanguage *AddLanguage(TLanguageManager &manager, const QString &name)
{
    auto language = std::make_unique<TLanguage>();
    language->SetNameInEnglish(name);
    language->SetString(1, name + QStringLiteral(" text"), true);
    return manager.Languages().Add(std::move(language));
}

// Records each change report together with the state the manager had at that moment.
struct TChanges {
    QStringList reported;  // NameInEnglish of the language handed over
    QStringList nameSeen;  // ActiveLanguageName while the handler ran
    QList<int> indexSeen;  // ActiveLanguageIndex while the handler ran

    explicit TChanges(TLanguageManager &manager)
    {
        // The manager is also the connection's context, so the lambda is disconnected when the
        // manager goes away. The lambda reads the manager while it runs, which captures the state
        // at signal time.
        QObject::connect(&manager, &TLanguageManager::OnChange, &manager, [this, &manager](TLanguage *language) {
            // A null language is recorded as "<null>", so it still shows in the list.
            reported << (language ? language->NameInEnglish() : QStringLiteral("<null>"));
            nameSeen << manager.ActiveLanguageName();
            indexSeen << manager.ActiveLanguageIndex();
        });
    }
};

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;

    QString write(const QString &name, const QByteArray &bytes) { return test::WriteFixture(fDir, name, bytes); }
    static QByteArray read(const QString &path) { return test::ReadFixture(path); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(fDir.isValid()); }

    // ---- entries and languages -------------------------------------------------------

    void item_writeAndRead()
    {
        // Each of the number's four bytes is different, so the byte order shows in the hex.
        TLanguageItem item(0x01020304, QStringLiteral("ab"));
        item.SetText(QStringLiteral("not stored"));
        item.SetDescription(QStringLiteral("not stored either"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(item.WriteToFileStream(&out));
        // Traced: the number as 04 03 02 01, then the length 2 in four bytes, then "a" and "b" as
        // UTF-16 code units. Text and description take no bytes.
        QCOMPARE(out.data().toHex(), QByteArray("040302010200000061006200"));

        QBuffer in;
        in.setData(out.data());
        in.open(QIODevice::ReadOnly);
        TLanguageItem back;
        QVERIFY(back.ReadFromFileStream(&in));
        QCOMPARE(back.ID(), 0x01020304u);
        QCOMPARE(back.Translation(), QStringLiteral("ab"));
        // Text was never written, so the item read back has an empty Text.
        QCOMPARE(back.Text(), QString());

        // A null stream fails both ways.
        QVERIFY(!item.WriteToFileStream(nullptr));
        QVERIFY(!back.ReadFromFileStream(nullptr));
    }

    void load_emptyLanguage_35Bytes()
    {
        // 2 bytes of version, 1 of direction and eight 4-byte lengths: 2 + 1 + 32 = 35.
        const QByteArray bytes = LanguageBytes(QStringList(8, QString()));
        QCOMPARE(bytes.size(), 35);
        TLanguage language;
        QVERIFY(language.LoadFromFile(write(QStringLiteral("empty.lng"), bytes)));
        QCOMPARE(language.Items().Count(), 0);
        // With no entries, every number gives the default, number 0 included.
        QCOMPARE(language.GetString(1, QStringLiteral("Default")), QStringLiteral("Default"));
        QCOMPARE(language.GetString(0, QStringLiteral("Null")), QStringLiteral("Null"));
    }

    void load_fieldsInFileOrder()
    {
        // Each string different, so a mix-up of the order shows.
        const QStringList strings{QStringLiteral("en_US"), QStringLiteral("English"), QStringLiteral("ENU"),
                                  QStringLiteral("dec"),   QStringLiteral("thou"),    QStringLiteral("cur"),
                                  QStringLiteral("date"),  QStringLiteral("time")};
        const TEntries entries{
            {7, QStringLiteral("seven")}, {3, QStringLiteral("three")}, {7, QStringLiteral("again")}};
        TLanguage language;
        // Direction 0 and version 9: a version other than 1 still loads.
        QVERIFY(LoadBytes(language, LanguageBytes(strings, entries, 0, 9)));
        QCOMPARE(language.NameInEnglish(), QStringLiteral("en_US"));
        QCOMPARE(language.NameInTranslation(), QStringLiteral("English"));
        QCOMPARE(language.LanguageSymbol(), QStringLiteral("ENU"));
        QCOMPARE(language.DecimalSeparator(), QStringLiteral("dec"));
        QCOMPARE(language.ThousendSeparator(), QStringLiteral("thou"));
        QCOMPARE(language.CurrencySymbol(), QStringLiteral("cur"));
        QCOMPARE(language.ShortDateFormat(), QStringLiteral("date"));
        QCOMPARE(language.ShortTimeFormat(), QStringLiteral("time"));
        QCOMPARE(language.LeftToRight(), false);
        QCOMPARE(EntriesOf(language), entries); // file order, duplicates kept
    }

    void load_directionByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("leftToRight");
        // Only 0 means right to left; any other byte reads as left to right.
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("255") << 255 << true;
    }
    void load_directionByte()
    {
        QFETCH(int, byte);
        QFETCH(bool, leftToRight);
        TLanguage language;
        // The direction is preset to the opposite, so the result has to come from the byte.
        language.SetLeftToRight(!leftToRight);
        QVERIFY(LoadBytes(language, LanguageBytes(Strings(QStringLiteral("x")), {}, char(byte))));
        QCOMPARE(language.LeftToRight(), leftToRight);
    }

    void getString_data()
    {
        QTest::addColumn<TEntries>("entries");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("expected");
        const TEntries fives{
            {4, QStringLiteral("four")}, {5, QStringLiteral("first five")}, {5, QStringLiteral("second five")}};
        // Number 5 appears twice, and the first one answers.
        QTest::newRow("first of two equal numbers") << fives << qint64(5) << "first five";
        QTest::newRow("missing") << fives << qint64(6) << "default";
        // An empty translation counts as missing, so the default comes back, not the later "later"
        // of the same number.
        QTest::newRow("empty translation") << TEntries{{5, QString()}, {5, QStringLiteral("later")}} << qint64(5)
                                           << "default";
        // A single NUL counts as empty as well, but a NUL followed by text is a translation and
        // comes back whole, two characters long.
        QTest::newRow("lone NUL") << TEntries{{5, QString(QChar(u'\0'))}} << qint64(5) << "default";
        QTest::newRow("NUL followed by text") << TEntries{{5, QString::fromUtf16(u"\0x", 2)}} << qint64(5)
                                              << QString::fromUtf16(u"\0x", 2);
        // A blank is not empty, so it is returned as it is.
        QTest::newRow("blank is a translation") << TEntries{{5, QStringLiteral(" ")}} << qint64(5) << " ";
        // Numbers are unsigned 32-bit: -1 is not 4294967295.
        QTest::newRow("negative index") << TEntries{{0xffffffffu, QStringLiteral("max")}} << qint64(-1) << "default";
        // The largest number is found when it is asked for as such.
        QTest::newRow("largest number") << TEntries{{0xffffffffu, QStringLiteral("max")}} << qint64(0xffffffffu)
                                        << "max";
    }
    void getString()
    {
        QFETCH(TEntries, entries);
        QFETCH(qint64, index);
        QFETCH(QString, expected);
        TLanguage language;
        QVERIFY(LoadBytes(language, LanguageBytes(Strings(QStringLiteral("x")), entries)));
        QCOMPARE(language.GetString(index, QStringLiteral("default")), expected);
    }

    void setString()
    {
        TLanguage language;
        // Without the add flag, a missing number is not added.
        language.SetString(5, QStringLiteral("a"), false);
        QCOMPARE(language.Items().Count(), 0);
        language.SetString(5, QStringLiteral("a"), true);
        language.SetString(6, QStringLiteral("b"), true);
        // Appended straight to the list, behind the entries for 5 and 6.
        language.Items().Add(std::make_unique<TLanguageItem>(5, QStringLiteral("hidden")));
        language.SetString(5, QStringLiteral("changed"), false); // the first entry of the number
        QCOMPARE(EntriesOf(language),
                 (TEntries{{5, QStringLiteral("changed")}, {6, QStringLiteral("b")}, {5, QStringLiteral("hidden")}}));
        // GetString finds the first entry for 5, the changed one, not the later "hidden".
        QCOMPARE(language.GetString(5, QString()), QStringLiteral("changed"));
    }

    void writeThenLoad_roundTrips_data()
    {
        QTest::addColumn<bool>("leftToRight");
        QTest::newRow("left to right") << true;
        QTest::newRow("right to left") << false;
    }
    void writeThenLoad_roundTrips()
    {
        QFETCH(bool, leftToRight);
        const QStringList strings{QStringLiteral("de_DE"), QStringLiteral("Deutsch"), QStringLiteral("DEU"),
                                  QStringLiteral(","),     QStringLiteral("."),       QStringLiteral("€"),
                                  QStringLiteral("dd.MM.yyyy"), QStringLiteral("hh:mm")};
        // An empty text, a repeated number, a character outside the 16-bit range and control
        // characters all have to survive the round trip.
        const TEntries entries{{1, QStringLiteral("Beenden")}, {18, QStringLiteral("Länge in %s")},
                               {2, QString()}, {1, QStringLiteral("zweimal")}, {99, QStringLiteral("😀\n\t\\")}};
        TLanguage language;
        QVERIFY(LoadBytes(language, LanguageBytes(strings, entries)));
        // Set after loading, so the direction byte written out has to follow the setter, not the
        // loaded data.
        language.SetLeftToRight(leftToRight);
        const QString path = fDir.filePath(QStringLiteral("round.lng"));
        QVERIFY(language.WriteToFile(path));
        // A successful write records the path as the language's file name.
        QCOMPARE(language.FileName(), path);
        // Byte for byte what the hand-built file holds: version 1, the order of the file.
        QCOMPARE(read(path).toHex(), LanguageBytes(strings, entries, leftToRight ? 1 : 0).toHex());

        TLanguage back;
        QVERIFY(back.LoadFromFile(path));
        QCOMPARE(back.FileName(), path);
        QCOMPARE(FieldsOf(back), strings);
        QCOMPARE(back.LeftToRight(), leftToRight);
        QCOMPARE(EntriesOf(back), entries);
    }

    void writeToFile_failureKeepsPreviousFile()
    {
        const QString path = write(QStringLiteral("keep.lng"), "previous");
        TLanguage language;
        // The folder does not exist: nothing can be written, the old file of the same
        // name elsewhere is irrelevant; and a path that is a folder fails too.
        QVERIFY(!language.WriteToFile(fDir.filePath(QStringLiteral("no/such/folder/x.lng"))));
        // A path that is a folder fails as well.
        QVERIFY(!language.WriteToFile(fDir.path()));
        // Failed writes leave FileName empty.
        QCOMPARE(language.FileName(), QString());
        // The file written first is unchanged.
        QCOMPARE(read(path), QByteArray("previous"));
    }

    void loadFromFile_missing()
    {
        TLanguage language;
        // Neither a missing file nor a folder loads, and a failed load sets no file name.
        QVERIFY(!language.LoadFromFile(fDir.filePath(QStringLiteral("missing.lng"))));
        QVERIFY(!language.LoadFromFile(fDir.path()));
        QCOMPARE(language.FileName(), QString());
    }

    // Damaged language data: what stays and what the result says.
    void load_damaged_data()
    {
        const QStringList strings = Strings(QStringLiteral("de_DE"));
        const QByteArray head = LanguageBytes(strings);
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<TEntries>("entries");
        const QStringList previous = Strings(QStringLiteral("previous"));

        // With nothing to read, the load fails and every previous value stays, entry 42 included.
        QTest::newRow("nothing") << QByteArray() << false << previous << TEntries{{42, QStringLiteral("old")}};
        // The version alone, without the direction byte, fails the same way.
        QTest::newRow("two bytes") << QByteArray::fromHex("0100") << false << previous
                                   << TEntries{{42, QStringLiteral("old")}};
        // Strings that cannot be read keep their values; the rest is read on.
        QTest::newRow("all strings missing") << QByteArray::fromHex("010001") << true << previous << TEntries{};
        // With only the head, as in the row above, the load succeeds, keeps every previous string
        // and drops the previous entries. Here the cut comes 6 bytes into the third string, after
        // its length and one character: the first two strings are new and the other six keep their
        // previous values.
        QTest::newRow("cut inside the third string")
            << LanguageBytes(strings).left(3 + StreamString(strings[0]).size() + StreamString(strings[1]).size() + 6)
            << true << (QStringList{strings[0], strings[1]} + previous.mid(2)) << TEntries{};
        // The first string's length reads as negative, so the first field keeps its previous value
        // and the next string, "B", becomes NameInTranslation; the six strings still missing keep
        // theirs.
        QTest::newRow("negative length of the first string")
            << QByteArray::fromHex("010001ffffffff") + StreamString(QStringLiteral("B")) << true
            << (QStringList{previous[0], QStringLiteral("B")} + previous.mid(2)) << TEntries{};
        // Entries: one cut inside its number is dropped and the load reports it; one cut
        // inside its text keeps the number with an empty text and ends the entries, since
        // what follows it are its own text bytes.
        QTest::newRow("entry cut inside its number")
            << head + UInt32(1) + StreamString(QStringLiteral("one")) + QByteArray::fromHex("0200") << false << strings
            << TEntries{{1, QStringLiteral("one")}};
        // The text "two" takes 4 + 6 bytes and only 8 of them are here, so entry 2 stays with an
        // empty text.
        QTest::newRow("entry cut inside its text")
            << head + UInt32(1) + StreamString(QStringLiteral("one")) + UInt32(2) +
                   StreamString(QStringLiteral("two")).left(8)
            << true << strings << TEntries{{1, QStringLiteral("one")}, {2, QString()}};
        // The text length claims more than follows; the bytes behind it, though they form entry 7
        // with "Hi", must not be read as an entry.
        QTest::newRow("entry cut inside its text, a whole entry's bytes behind")
            << head + UInt32(5) + QByteArray::fromHex("0a000000") + UInt32(7) + StreamString(QStringLiteral("Hi"))
            << true << strings << TEntries{{5, QString()}};
        // A negative text length keeps the entry, with an empty text.
        QTest::newRow("entry text with a negative length")
            << head + UInt32(1) + QByteArray::fromHex("ffffffff") << true << strings << TEntries{{1, QString()}};
    }
    void load_damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        QFETCH(QStringList, fields);
        QFETCH(TEntries, entries);
        TLanguage language;
        // A language with the "previous" strings and entry 42 is loaded first, so each row shows
        // what survives the second load.
        QVERIFY(LoadBytes(language, LanguageBytes(Strings(QStringLiteral("previous")), {{42, QStringLiteral("old")}})));
        QCOMPARE(LoadBytes(language, bytes), result);
        QCOMPARE(FieldsOf(language), fields);
        QCOMPARE(EntriesOf(language), entries);
        // Damaged entries read as missing: the default shows.
        QCOMPARE(language.GetString(2, QStringLiteral("default")), QStringLiteral("default"));
    }

    void load_oversizeClaims_allocateNothing_data()
    {
        const QByteArray head = LanguageBytes(Strings(QStringLiteral("de_DE")));
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("count");
        // The string length claims 2 GiB, while the region is just these 40 bytes: 7 of head and
        // length, then 33.
        QTest::newRow("2 GiB string in 40 bytes") << QByteArray::fromHex("010001ffffff7f") + QByteArray(33, 's')
                                                  << qint64(40);
        // The region ends after the number, the length and "xy": 4 + 4 + 2 = 10 bytes past the
        // head.
        QTest::newRow("2 GiB entry text") << head + UInt32(1) + QByteArray::fromHex("ffffff7f") + "xy"
                                          << qint64(head.size() + 10);
        // The region claims far more than the buffer holds; only the head is really there.
        QTest::newRow("region claims 8 EiB") << head << qint64(0x7fffffffffffffffLL);
    }
    void load_oversizeClaims_allocateNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, count);
        test::TMemoryLimit limit;
        QVERIFY(limit.IsActive());
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        TLanguage language;
        try {
            // The result is not checked, only that no claimed size was allocated.
            language.LoadFromStream(&in, 0, count);
        } catch (const std::bad_alloc &) {
            QFAIL("a size claimed in the data was allocated");
        }
    }

    void load_readsNothingBeyondItsRegion()
    {
        // A language whose last entry claims a longer text than its region holds, followed
        // by bytes that belong to someone else: they must not turn into its text.
        const QByteArray own = LanguageBytes(Strings(QStringLiteral("de_DE")), {{1, QStringLiteral("eins")}})
            + UInt32(2) + QByteArray::fromHex("05000000");
        // Bytes placed after the region, which have to stay unread.
        const QByteArray foreign = QByteArray::fromHex("410042004300440045004600");
        QBuffer in;
        in.setData(QByteArray("prefix") + own + foreign);
        in.open(QIODevice::ReadOnly);
        // The stream stands at the region's start, which is also passed to the load as its start.
        QVERIFY(in.seek(6));
        TLanguage language;
        QVERIFY(language.LoadFromStream(&in, 6, own.size()));
        // The load leaves the stream exactly at the region's end, so none of the bytes after it
        // were taken.
        QCOMPARE(in.pos(), 6 + own.size());
        QCOMPARE(EntriesOf(language), (TEntries{{1, QStringLiteral("eins")}, {2, QString()}}));
    }

    void load_countSmallerThanHeader()
    {
        // The strings, too, belong to the region: a region of three bytes holds only
        // version and direction.
        QBuffer in;
        in.setData(LanguageBytes(Strings(QStringLiteral("de_DE")), {{1, QStringLiteral("a")}}));
        in.open(QIODevice::ReadOnly);
        TLanguage language;
        // A region of 3 bytes still loads: the strings lie outside it and stay empty, and no entry
        // is read.
        QVERIFY(language.LoadFromStream(&in, 0, 3));
        QCOMPARE(language.NameInEnglish(), QString());
        QCOMPARE(language.Items().Count(), 0);
        // A null stream fails.
        QVERIFY(!language.LoadFromStream(nullptr, 0, 3));
    }

    // ---- the manager: activation -------------------------------------------------------

    void activate_byName()
    {
        TLanguageManager manager;
        AddLanguage(manager, QStringLiteral("de_DE"));
        AddLanguage(manager, QStringLiteral("en_US"));
        TChanges changes(manager);
        // A new manager has no active language: the index is -1 and the pointer is null.
        QCOMPARE(manager.ActiveLanguageIndex(), -1);
        QVERIFY(!manager.ActiveLanguage());

        manager.SetActiveLanguageName(QStringLiteral("en_US"));
        QCOMPARE(manager.ActiveLanguageIndex(), 1);
        QCOMPARE(manager.ActiveLanguageName(), QStringLiteral("en_US"));
        // The active language is the list's own object.
        QCOMPARE(manager.ActiveLanguage(), manager.Languages()[1]);
        QCOMPARE(manager.GetString(1, QStringLiteral("d")), QStringLiteral("en_US text"));
        // The handler already sees the new state.
        QCOMPARE(changes.reported, QStringList{QStringLiteral("en_US")});
        // The handler saw the new name and index, not the old ones.
        QCOMPARE(changes.nameSeen, QStringList{QStringLiteral("en_US")});
        QCOMPARE(changes.indexSeen, QList<int>{1});

        // The same name again reports nothing.
        manager.SetActiveLanguageName(QStringLiteral("en_US"));
        // Still only the one report from the first activation.
        QCOMPARE(changes.reported.size(), 1);
    }

    void activate_fallBacks_data()
    {
        QTest::addColumn<QString>("defaultLanguage");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("active");
        // An unknown name falls back to the default language when that one is loaded.
        QTest::newRow("unknown name, default there") << "en_US" << "fr_FR" << "en_US";
        // Without a default, it falls back to the first language in the list.
        QTest::newRow("unknown name, no default") << "" << "fr_FR" << "de_DE";
        // "de" is no name in the list; a name does not match by its language part.
        QTest::newRow("short symbol, default there") << "en_US" << "de" << "en_US";
        // A default that is not loaded counts as none, so the first language is taken.
        QTest::newRow("default not loaded") << "it_IT" << "fr_FR" << "de_DE";
        // Asking for the default itself, when it is not loaded, also ends at the first language.
        QTest::newRow("unknown default requested") << "fr_FR" << "fr_FR" << "de_DE";
        // Names match only in exact letter case.
        QTest::newRow("other letter case") << "" << "EN_US" << "de_DE";
    }
    void activate_fallBacks()
    {
        QFETCH(QString, defaultLanguage);
        QFETCH(QString, requested);
        QFETCH(QString, active);
        TLanguageManager manager;
        AddLanguage(manager, QStringLiteral("de_DE"));
        AddLanguage(manager, QStringLiteral("en_US"));
        manager.SetDefaultLanguage(defaultLanguage);
        TChanges changes(manager);

        manager.SetActiveLanguageName(requested);
        QCOMPARE(manager.ActiveLanguageName(), active);
        QCOMPARE(manager.ActiveLanguage()->NameInEnglish(), active);
        QCOMPARE(changes.reported, QStringList{active});
        QCOMPARE(changes.nameSeen, QStringList{active});
        // The handler saw the same index that the manager shows afterwards.
        QCOMPARE(changes.indexSeen, QList<int>{manager.ActiveLanguageIndex()});
    }

    void activate_fallBackReportsEvenTheSameLanguage()
    {
        TLanguageManager manager;
        AddLanguage(manager, QStringLiteral("de_DE"));
        AddLanguage(manager, QStringLiteral("en_US"));
        manager.SetDefaultLanguage(QStringLiteral("en_US"));
        // en_US is active before the reports are recorded.
        manager.SetActiveLanguageName(QStringLiteral("en_US"));
        TChanges changes(manager);
        manager.SetActiveLanguageName(QStringLiteral("fr_FR"));
        // The fallback lands on the language that was already active and still reports it, once.
        QCOMPARE(changes.reported, QStringList{QStringLiteral("en_US")});
        QCOMPARE(manager.ActiveLanguageIndex(), 1);

        // Without a default, the first language, also when it was active already.
        manager.SetDefaultLanguage(QString());
        // Switching by index reports de_DE, and the fallback after it reports de_DE again although
        // nothing changed.
        manager.SetActiveLanguageIndex(0);
        manager.SetActiveLanguageName(QStringLiteral("xx"));
        QCOMPARE(changes.reported,
                 (QStringList{QStringLiteral("en_US"), QStringLiteral("de_DE"), QStringLiteral("de_DE")}));
    }

    void activate_withoutLanguages()
    {
        TLanguageManager manager;
        manager.SetDefaultLanguage(QStringLiteral("en_US"));
        TChanges changes(manager);
        // With no languages, neither a name nor index 0 can activate anything.
        manager.SetActiveLanguageName(QStringLiteral("de_DE"));
        manager.SetActiveLanguageIndex(0);
        QCOMPARE(manager.ActiveLanguageIndex(), -1);
        QVERIFY(!manager.ActiveLanguage());
        QVERIFY(changes.reported.isEmpty());
        // With no active language, GetString returns the given text.
        QCOMPARE(manager.GetString(1, QStringLiteral("Standard")), QStringLiteral("Standard"));
    }

    void activate_byIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("changes");
        // Only a valid index of another language switches and reports.
        QTest::newRow("another") << 0 << true;
        // The active one again changes nothing and reports nothing.
        QTest::newRow("the active one") << 1 << false;
        // -1 does not deactivate anything; it is ignored like every index outside 0 to Count - 1.
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("count") << 2 << false;
        QTest::newRow("far beyond") << 1000 << false;
    }
    void activate_byIndex()
    {
        QFETCH(int, index);
        QFETCH(bool, changes);
        TLanguageManager manager;
        AddLanguage(manager, QStringLiteral("de_DE"));
        AddLanguage(manager, QStringLiteral("en_US"));
        manager.SetActiveLanguageIndex(1);
        QCOMPARE(manager.ActiveLanguageName(), QStringLiteral("en_US"));
        TChanges recorded(manager);

        manager.SetActiveLanguageIndex(index);
        if (changes) {
            QCOMPARE(manager.ActiveLanguageIndex(), index);
            QCOMPARE(manager.ActiveLanguageName(), manager.Languages()[index]->NameInEnglish());
            QCOMPARE(recorded.reported, QStringList{manager.ActiveLanguageName()});
            QCOMPARE(recorded.indexSeen, QList<int>{index});
        } else {
            QCOMPARE(manager.ActiveLanguageIndex(), 1);
            QCOMPARE(manager.ActiveLanguageName(), QStringLiteral("en_US"));
            QVERIFY(recorded.reported.isEmpty());
        }
    }

    void languageList_findAndOwnership()
    {
        TLanguageList list;
        // An empty list finds nothing.
        QCOMPARE(list.FindLanguage(QStringLiteral("de_DE")), -1);
        // The list takes over each language and hands back a pointer to it.
        auto *a = list.Add(std::make_unique<TLanguage>());
        a->SetNameInEnglish(QStringLiteral("de_DE"));
        auto *b = list.Add(std::make_unique<TLanguage>());
        b->SetNameInEnglish(QStringLiteral("de_DE"));
        list.Add(std::make_unique<TLanguage>())->SetNameInEnglish(QStringLiteral("en_US"));
        // Two languages share "de_DE", and the lower index is returned.
        QCOMPARE(list.FindLanguage(QStringLiteral("de_DE")), 0);
        QCOMPARE(list.FindLanguage(QStringLiteral("en_US")), 2);
        // The lookup is case-sensitive.
        QCOMPARE(list.FindLanguage(QStringLiteral("de_de")), -1);
        list.Delete(0);
        // Deleting index 0 moves the others down, so the second de_DE is now first.
        QCOMPARE(list.Items(0), b);
        list.Delete(7); // ignored
        QCOMPARE(list.Count(), 2);
        list.Clear();
        QCOMPARE(list.Count(), 0);
        // Past the end, Items returns null.
        QVERIFY(!list.Items(0));
    }

    // ---- the manager: loading ------------------------------------------------------------

    void loadFromFileSystem_everyEntryInOrder()
    {
        // Entry names play no part: whatever the entries are called, each is a language.
        const QByteArray de = LanguageBytes(Strings(QStringLiteral("de_DE")), {{1, QStringLiteral("Beenden")}});
        const QByteArray en = LanguageBytes(Strings(QStringLiteral("en_US")), {{1, QStringLiteral("Exit")}});
        // The entries are named "readme.txt" and "x", and each one's data is still read as a
        // language.
        const QByteArray bytes = StreamString(QStringLiteral("readme.txt")) + Int64(de.size()) + de
            + StreamString(QStringLiteral("x")) + Int64(en.size()) + en;
        const QString path = write(QStringLiteral("Tarvio.lng"), bytes);

        TLanguageManager manager;
        AddLanguage(manager, QStringLiteral("loaded before"));
        manager.SetActiveLanguageIndex(0);
        TChanges changes(manager);
        // The second argument becomes the default language.
        QVERIFY(manager.LoadFromFileSystem(path, QStringLiteral("en_US")));
        QCOMPARE(manager.DefaultLanguage(), QStringLiteral("en_US"));
        QCOMPARE(manager.Languages().Count(), 3); // appended
        QCOMPARE(manager.Languages()[1]->NameInEnglish(), QStringLiteral("de_DE"));
        QCOMPARE(manager.Languages()[2]->NameInEnglish(), QStringLiteral("en_US"));
        QCOMPARE(manager.Languages()[1]->GetString(1, QString()), QStringLiteral("Beenden"));
        QCOMPARE(manager.Languages()[2]->GetString(1, QString()), QStringLiteral("Exit"));
        // Languages taken from a container have no file name.
        QCOMPARE(manager.Languages()[1]->FileName(), QString());
        // Loading activates nothing.
        QCOMPARE(manager.ActiveLanguageIndex(), 0);
        // No change is reported either.
        QVERIFY(changes.reported.isEmpty());

        manager.SetActiveLanguageName(QStringLiteral("fr_FR"));
        // The default set by the load is the fallback for an unknown name.
        QCOMPARE(manager.ActiveLanguageName(), QStringLiteral("en_US"));
    }

    void loadFromFileSystem_damagedEntriesStillCount()
    {
        // The first entry is no language at all, the second's text runs past its own
        // data into the third entry; the third is fine and must be read untouched.
        const QByteArray good = LanguageBytes(Strings(QStringLiteral("fr_FR")), {{1, QStringLiteral("Quitter")}});
        const QByteArray greedy =
            LanguageBytes(Strings(QStringLiteral("en_US"))) + UInt32(1) + QByteArray::fromHex("40000000");
        // The junk entry's two bytes are too short for a language, yet they still give one. The
        // greedy entry's last text length claims more than its data holds.
        const QByteArray bytes = StreamString(QStringLiteral("junk")) + Int64(2) + "zz"
            + StreamString(QStringLiteral("greedy")) + Int64(greedy.size()) + greedy
            + StreamString(QStringLiteral("good")) + Int64(good.size()) + good;
        TLanguageManager manager;
        QVERIFY(manager.LoadFromFileSystem(write(QStringLiteral("damaged.lng"), bytes), QStringLiteral("en_US")));
        QCOMPARE(manager.Languages().Count(), 3);
        // A language whose load fails is still appended, with an empty name.
        QCOMPARE(manager.Languages()[0]->NameInEnglish(), QString());
        QCOMPARE(manager.Languages()[1]->NameInEnglish(), QStringLiteral("en_US"));
        // The greedy entry keeps number 1 with an empty text, cut at the end of its own data.
        QCOMPARE(EntriesOf(*manager.Languages()[1]), (TEntries{{1, QString()}}));
        QCOMPARE(manager.Languages()[2]->NameInEnglish(), QStringLiteral("fr_FR"));
        // The good entry reads as if it stood alone, so the greedy read took none of its bytes.
        QCOMPARE(manager.Languages()[2]->GetString(1, QString()), QStringLiteral("Quitter"));
    }

    void loadFromFileSystem_missingContainer()
    {
        TLanguageManager manager;
        manager.SetDefaultLanguage(QStringLiteral("de_DE"));
        // A missing container fails, adds nothing and clears the default set before.
        QVERIFY(!manager.LoadFromFileSystem(fDir.filePath(QStringLiteral("nowhere.lng")), QStringLiteral("en_US")));
        QCOMPARE(manager.DefaultLanguage(), QString());
        QCOMPARE(manager.Languages().Count(), 0);
        // A folder is no container.
        QVERIFY(!manager.LoadFromFileSystem(fDir.path(), QStringLiteral("en_US")));
    }

    void loadFromFileSystem_emptyContainer()
    {
        TLanguageManager manager;
        // An empty container succeeds with no languages and still sets the default.
        QVERIFY(manager.LoadFromFileSystem(write(QStringLiteral("none.lng"), QByteArray()), QStringLiteral("en_US")));
        QCOMPARE(manager.Languages().Count(), 0);
        QCOMPARE(manager.DefaultLanguage(), QStringLiteral("en_US"));
    }

    void loadLanguages_folder()
    {
        // The trailing slash is part of the path handed to LoadLanguages.
        const QString folder = fDir.filePath(QStringLiteral("langs/"));
        // b.lng is written before a.lng, yet the test expects a.lng to load first: the order of
        // the names.
        write(QStringLiteral("langs/b.lng"), LanguageBytes(Strings(QStringLiteral("en_US"))));
        write(QStringLiteral("langs/a.lng"), LanguageBytes(Strings(QStringLiteral("de_DE"))));
        // A hidden .lng file, a .txt file and a folder named like a language file are not loaded,
        // which leaves three languages with the one added before.
        write(QStringLiteral("langs/.hidden.lng"), LanguageBytes(Strings(QStringLiteral("hidden"))));
        write(QStringLiteral("langs/notes.txt"), "no language");
        QDir().mkpath(folder + QStringLiteral("folder.lng"));

        TLanguageManager manager;
        AddLanguage(manager, QStringLiteral("loaded before"));
        TChanges changes(manager);
        QVERIFY(manager.LoadLanguages(folder));
        QCOMPARE(manager.Languages().Count(), 3);
        QCOMPARE(manager.Languages()[1]->NameInEnglish(), QStringLiteral("de_DE"));
        // The file name is the full path of the file it came from.
        QCOMPARE(manager.Languages()[1]->FileName(), QDir(folder).filePath(QStringLiteral("a.lng")));
        QCOMPARE(manager.Languages()[2]->NameInEnglish(), QStringLiteral("en_US"));
        // Neither the load nor the languages it adds become active, and no change is reported.
        QCOMPARE(manager.ActiveLanguageIndex(), -1);
        QVERIFY(changes.reported.isEmpty());

        // A path to a folder with no language files in it fails and adds nothing.
        QVERIFY(!manager.LoadLanguages(fDir.filePath(QStringLiteral("langs/folder.lng"))));
        QCOMPARE(manager.Languages().Count(), 3);
    }

    // ---- the system's language -----------------------------------------------------------

    void languageSymbolForLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("symbol");
        // Only mainland Chinese gives cn_sm; Taiwan, Hong Kong and even Singapore give cn_td.
        QTest::newRow("Chinese, mainland") << "zh_CN" << "cn_sm";
        QTest::newRow("Chinese, Taiwan") << "zh_TW" << "cn_td";
        QTest::newRow("Chinese, Hong Kong") << "zh_HK" << "cn_td";
        QTest::newRow("Chinese, Singapore (simplified script)") << "zh_SG" << "cn_td";
        // Dutch and Italian have no symbol of their own, so the given default comes back.
        QTest::newRow("Dutch") << "nl_NL" << "<default>";
        QTest::newRow("Italian") << "it_IT" << "<default>";
        QTest::newRow("Arabic") << "ar_EG" << "ar";
        QTest::newRow("German, Austria") << "de_AT" << "de";
        QTest::newRow("German") << "de_DE" << "de";
        QTest::newRow("English, UK") << "en_GB" << "en";
        QTest::newRow("Spanish, Mexico") << "es_MX" << "es";
        QTest::newRow("French, Canada") << "fr_CA" << "fr";
        // Japanese gives "jp", not its language code.
        QTest::newRow("Japanese") << "ja_JP" << "jp";
        QTest::newRow("Russian") << "ru_RU" << "ru";
        QTest::newRow("Farsi") << "fa_IR" << "fa";
        // The C locale gets the default as well.
        QTest::newRow("C") << "C" << "<default>";
    }
    void languageSymbolForLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, symbol);
        // The second argument is what comes back for a locale without a symbol.
        QCOMPARE(LanguageSymbolForLocale(QLocale(locale), QStringLiteral("<default>")), symbol);
    }

    // The language a user gets by the locale: the one named like it, else the first of
    // its language, else English; nothing when English is missing too.
    void languageNameForLocale_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The three languages are loaded in this order.
        const QStringList three = {"de_DE", "en_US", "fr_FR"};
        QTest::newRow("German") << three << "de_DE" << "de_DE";
        // No "de_AT" is loaded, so the first German language, "de_DE", is taken.
        QTest::newRow("German, Austria") << three << "de_AT" << "de_DE";
        QTest::newRow("French, Canada") << three << "fr_CA" << "fr_FR";
        QTest::newRow("English, UK") << three << "en_GB" << "en_US";
        // There is no Italian, so English is taken.
        QTest::newRow("Italian falls back to English") << three << "it_IT" << "en_US";
        QTest::newRow("C falls back to English") << three << "C" << "en_US";
        QTest::newRow("Japanese, no such language") << three << "ja_JP" << "en_US";
        // "de_AT" exists itself and is taken before "de_DE", the first German one.
        QTest::newRow("exact name before the first of the language")
            << QStringList{"de_DE", "de_AT", "en_US"} << "de_AT" << "de_AT";
        // The symbol for Japanese is "jp", yet the exact name "ja_JP" is still found.
        QTest::newRow("exact name where the symbol differs (ja, jp)") << QStringList{"ja_JP", "en_US"} << "ja_JP" << "ja_JP";
        // With neither the language nor English loaded, the result is an empty string.
        QTest::newRow("without English") << QStringList{"de_DE"} << "it_IT" << "";
        QTest::newRow("empty list") << QStringList{} << "de_DE" << "";
    }
    void languageNameForLocale()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        TLanguageManager manager;
        for (const QString &name : languages)
            AddLanguage(manager, name);
        QCOMPARE(LanguageNameForLocale(manager.Languages(), QLocale(locale)), expected);
    }

    // ---- the global text lookup ------------------------------------------------------------

    void getLanguageString_followsTheGlobalManager()
    {
        // No manager is registered at the start, so the lookup returns the given text.
        QVERIFY(!LanguageManager);
        QCOMPARE(GetLanguageString(27, QStringLiteral("Bitte wählen Sie ein Land!")),
                 QStringLiteral("Bitte wählen Sie ein Land!"));
        {
            TLanguageManager manager;
            // Registered by hand; the manager's destruction clears the pointer again, as checked
            // after the block.
            LanguageManager = &manager;
            // A manager without an active language.
            QCOMPARE(GetLanguageString(1, QStringLiteral("Exit")), QStringLiteral("Exit"));
            TLanguage *de = AddLanguage(manager, QStringLiteral("de_DE"));
            // Entry 2 exists but is empty, so its given text shows, just as for entry 3, which
            // does not exist at all.
            de->SetString(2, QString(), true);
            manager.SetActiveLanguageName(QStringLiteral("de_DE"));
            QCOMPARE(GetLanguageString(1, QStringLiteral("Exit")), QStringLiteral("de_DE text"));
            QCOMPARE(GetLanguageString(2, QStringLiteral("File")), QStringLiteral("File"));
            QCOMPARE(GetLanguageString(3, QStringLiteral("Open")), QStringLiteral("Open"));
            // -1 finds nothing either.
            QCOMPARE(GetLanguageString(-1, QStringLiteral("minus")), QStringLiteral("minus"));
        }
        // The manager is gone; the lookup must not follow a dangling pointer.
        QVERIFY(!LanguageManager);
        QCOMPARE(GetLanguageString(1, QStringLiteral("Exit")), QStringLiteral("Exit"));
    }

    void getLanguageString_anotherManagerStaysRegistered()
    {
        // After a refresh a second manager is the global one; the first going away later
        // must not unregister it.
        auto first = std::make_unique<TLanguageManager>();
        TLanguageManager second;
        AddLanguage(second, QStringLiteral("en_US"));
        second.SetActiveLanguageIndex(0);
        LanguageManager = &second;
        // Destroying the first manager leaves the pointer alone, because it points at the second.
        first.reset();
        QCOMPARE(LanguageManager, &second);
        QCOMPARE(GetLanguageString(1, QStringLiteral("x")), QStringLiteral("en_US text"));
        // Cleared by hand, so the global pointer does not outlive the second manager.
        LanguageManager = nullptr;
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
