/*
 * Checks the program's table of UI texts: each index's built-in default, the wording some texts
 * take in a particular place, and the helpers that build menu items, dialog titles, colon labels
 * and filled templates from them. With no language active, UiText and its relatives must return
 * the defaults, so most tests compare directly against German or English defaults. A second group
 * reads the shipped translation sources into TTranslationSource, using the language tool's own
 * parser. It checks their header, their text order, and that each translation keeps its default's
 * placeholders, line breaks, trailing marks and mnemonic rules. The last tests cover how '&' marks
 * a menu key and how WithFreeMnemonic picks a free letter.
 */
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/uitexts.h"
#include "tests/support/testdb.h"
#include "tools/lngsource.h"

#include <QFile>
#include <QTest>

#include <climits>
#include <map>

using namespace tarvio;

// Registers TTextPlace with the meta-type system, so it can serve as a QTest data column and be
// read with QFETCH.
Q_DECLARE_METATYPE(tarvio::TTextPlace)

namespace {

// The six indices whose default changes with place. defaultDiffersByPlace_onlyForTheSixTexts
// checks this list against the table in both directions.
const QList<int> PlaceDependentTexts = {41, 55, 71, 74, 77, 89};

// The translation sources as the language tool reads them (its own reader, so the test
// accepts exactly what the build does): header keys, then number=text lines. What the
// tool refuses, and what it would take but the shipped sources must not hold, goes to
// fErrors.
struct TTranslationSource {
    // Keys in the order of LngHeaderKeys, so a test can check their order as well as the set.
    QStringList fHeaderKeys;
    // Key to value, taken from the parsed TLanguage rather than from the raw lines.
    QMap<QString, QString> fHeader;
    // Index to translation. std::map keeps the indices sorted, and on a repeated index the first
    // text stays, because emplace does not overwrite.
    std::map<int, QString> fTexts;
    // Every accepted index in the order the parser listed it, repeats included, so one comparison
    // with TextIndices catches gaps, extras, repeats and disorder at once.
    QList<int> fOrder;
    // One line per problem; a source counts as good only while this stays empty.
    QStringList fErrors;
};

// Reads the file at path into a TTranslationSource. A file that will not open, or that
// ParseLngSource rejects, yields only an error and no header or texts. Otherwise the header and
// every item are copied out of the parsed TLanguage, and problems are collected without stopping.
TTranslationSource ReadTranslationSource(const QString &path)
{
    TTranslationSource source;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        source.fErrors << QStringLiteral("cannot open %1").arg(path);
        return source;
    }
    const QByteArray bytes = file.readAll();
    // The tool skips a byte order mark; the sources we ship carry none.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        source.fErrors << QStringLiteral("starts with a byte order mark");

    TLanguage language;
    try {
        ParseLngSource(bytes, path, language);
    } catch (const TLngSourceError &error) {
        source.fErrors << error.message;
        return source;
    }
    // Must stay in the same order as LngHeaderKeys, because the loop below pairs the two arrays by
    // position. Version comes from the LngFormatVersion constant, and LeftToRight is turned into
    // "1" or "0".
    const QString header[LngHeaderCount] = {
        QString::number(LngFormatVersion), language.LeftToRight() ? QStringLiteral("1") : QStringLiteral("0"),
        language.NameInEnglish(),          language.NameInTranslation(),
        language.LanguageSymbol(),         language.DecimalSeparator(),
        language.ThousendSeparator(),      language.CurrencySymbol(),
        language.ShortDateFormat(),        language.ShortTimeFormat(),
    };
    for (int i = 0; i < LngHeaderCount; ++i) {
        source.fHeaderKeys << QLatin1StringView(LngHeaderKeys[i]);
        source.fHeader.insert(source.fHeaderKeys.last(), header[i]);
    }
    for (int i = 0; i < language.Items().Count(); ++i) {
        const TLanguageItem *item = language.Items()[i];
        // IDs are unsigned, and one above INT_MAX cannot be stored as an int index, so it is
        // reported and skipped.
        if (item->ID() > quint32(INT_MAX)) {
            source.fErrors << QStringLiteral("text %1 beyond the table").arg(item->ID());
            continue;
        }
        const int index = int(item->ID());
        // An equal index counts as out of order too, so a repeat is reported here: 12, 13, 13
        // flags the second 13.
        if (!source.fOrder.isEmpty() && index <= source.fOrder.last())
            source.fErrors << QStringLiteral("text %1 out of ascending order").arg(index);
        source.fTexts.emplace(index, item->Translation());
        source.fOrder << index;
    }
    return source;
}

QString TranslationPath(const QString &language)
{
    // For "de_DE" this gives data/lang/de_DE.txt under the source tree.
    return test::SourcePath(QStringLiteral("data/lang/%1.txt").arg(language));
}

// Trailing marks that callers add themselves; a text that carried one would show it twice.
bool EndsWithCallerSuffix(const QString &text)
{
    // Catches both three plain dots and the single ellipsis character U+2026.
    return text.endsWith(QStringLiteral("...")) || text.endsWith(QChar(0x2026)) || text.endsWith(u':');
}

// Removes every "%s" and then every "%%", and reports any '%' left behind. For example, "100%% in
// %s" comes down to "100 in " and passes, while "50% in %s" keeps its '%' and fails.
bool HasStrayPercent(const QString &text)
{
    QString rest = text;
    rest.remove(QStringLiteral("%s"));
    rest.remove(QStringLiteral("%%"));
    return rest.contains(u'%');
}

} // namespace

class TestUiTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void defaults_quotedExactly_data();
    void defaults_quotedExactly();
    void defaults_differByPlace_data();
    void defaults_differByPlace();
    void defaultDiffersByPlace_onlyForTheSixTexts();
    void unusedAndOutOfRange_yieldNothing_data();
    void unusedAndOutOfRange_yieldNothing();
    void everyUsedText_hasABareDefault();

    void uiText_withoutLanguage_yieldsDefaultPerPlace();
    void dialogTitle_data();
    void dialogTitle();
    void dialogItemText_appendsDots_data();
    void dialogItemText_appendsDots();
    void colonLabel_appendsColon();

    void fillTemplate_data();
    void fillTemplate();
    void uiTextTemplate_fillsFilePath();
    void unitText_usesCurrentUnitLabels();

    void translationSource_isWellFormed_data();
    void translationSource_isWellFormed();
    void translationSource_keepsShapeOfDefaults_data();
    void translationSource_keepsShapeOfDefaults();
    void germanSource_holdsTheGermanTexts();

    void mnemonic_markAndStrip_data();
    void mnemonic_markAndStrip();
    void menuTexts_keepTheirMnemonicOnlyInMenus();
    void withFreeMnemonic_takesTheFirstFreeLetter_data();
    void withFreeMnemonic_takesTheFirstFreeLetter();
};

// Runs once before the first test slot; if it fails, QTest runs none of the others.
void TestUiTexts::initTestCase()
{
    // Every lookup here must come back as its default: no language is active.
    QCOMPARE(LanguageManager, nullptr);
}

void TestUiTexts::defaults_quotedExactly_data()
{
    // Rows 1 to 11 carry English defaults and rows from 12 on carry German ones. Each expected
    // string quotes the built-in default exactly, spelling included, so row 65 keeps the built-in
    // word, which only the German source replaces.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1 first, English") << 1 << QStringLiteral("Exit");
    QTest::newRow("10") << 10 << QStringLiteral("Tarvio on the Web");
    QTest::newRow("11 last English") << 11 << QStringLiteral("About Tarvio");
    QTest::newRow("12 first German") << 12 << QStringLiteral("Berechnung");
    QTest::newRow("13 umlaut") << 13 << QStringLiteral("Land des Empfängers");
    QTest::newRow("18 template") << 18 << QStringLiteral("Länge in %s");
    QTest::newRow("22 template") << 22 << QStringLiteral("Preis in %s");
    QTest::newRow("27") << 27 << QStringLiteral("Bitte wählen Sie ein Land!");
    QTest::newRow("29 around the gap") << 29 << QStringLiteral("OK");
    QTest::newRow("55 slash") << 55 << QStringLiteral("Gebühr / Zuschlag");
    QTest::newRow("65 as it always read") << 65 << QStringLiteral("Vormel zum Volumengewicht");
    QTest::newRow("73") << 73 << QStringLiteral("Neues Packstück erstellen");
    QTest::newRow("82 hyphen") << 82 << QStringLiteral("Preis-Assistent");
    QTest::newRow("88") << 88
                        << QStringLiteral("Möchten Sie die markierten Länder und deren Zonen-Zuordnungen löschen?");
    QTest::newRow("92 longest") << 92
                                << QStringLiteral("Möchten Sie die gewählte Spedition mit allen Tarifen, Zonen und "
                                                  "Preisen löschen?");
    QTest::newRow("95 sharp s") << 95 << QStringLiteral("Schließen");
    QTest::newRow("99") << 99
                        << QStringLiteral("Die Formel zur Berechnung des Volumengewichts enthält syntaktische Fehler.");
    QTest::newRow("100") << 100 << QStringLiteral("Bitte überprüfen Sie Ihre Eingaben!");
    QTest::newRow("107") << 107 << QStringLiteral("Treibstoffzuschlag");
    QTest::newRow("108 last, quotes") << 108 << QStringLiteral("Die Datei \"%s\" existiert nicht.");
    QTest::newRow("146 the import's file and rows") << 146 << QStringLiteral("Datei „%s“: %s Zeilen gelesen.");
}

void TestUiTexts::defaults_quotedExactly()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    // Without a language, UiText must return the same string as DefaultText, and every quoted
    // index must count as a used one.
    QCOMPARE(DefaultText(index), expected);
    QCOMPARE(UiText(index), expected);
    QVERIFY(IsTextIndex(index));
}

void TestUiTexts::defaults_differByPlace_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<TTextPlace>("place");
    QTest::addColumn<QString>("expected");

    // A text has a Standard wording and may have its own wording at DialogTitle, TariffMenu or
    // PriceImport. For example, 55 reads "Gebühr / Zuschlag" in the fee list but only "Gebühr" as
    // the fee dialog's title.
    QTest::newRow("41 carrier menu") << 41 << TTextPlace::Standard << QStringLiteral("Neuer Tarif");
    QTest::newRow("41 tariff menu") << 41 << TTextPlace::TariffMenu << QStringLiteral("Neue Tarif");
    QTest::newRow("55 fee list heading") << 55 << TTextPlace::Standard << QStringLiteral("Gebühr / Zuschlag");
    QTest::newRow("55 fee dialog") << 55 << TTextPlace::DialogTitle << QStringLiteral("Gebühr");
    QTest::newRow("71 country menu") << 71 << TTextPlace::Standard << QStringLiteral("Land bearbeiten");
    QTest::newRow("71 country dialog") << 71 << TTextPlace::DialogTitle << QStringLiteral("Land");
    QTest::newRow("74 package menu") << 74 << TTextPlace::Standard << QStringLiteral("Packstück bearbeiten");
    QTest::newRow("74 package dialog") << 74 << TTextPlace::DialogTitle << QStringLiteral("Paket");
    QTest::newRow("77 price menu") << 77 << TTextPlace::Standard << QStringLiteral("Preis bearbeiten");
    QTest::newRow("77 price dialog") << 77 << TTextPlace::DialogTitle << QStringLiteral("Preis");
    QTest::newRow("89 price list") << 89 << TTextPlace::Standard
                                   << QStringLiteral("Möchten Sie die markierten Preise wirklich löschen?");
    QTest::newRow("89 price import") << 89 << TTextPlace::PriceImport
                                     << QStringLiteral("Möchten Sie die markierten Preise löschen?");

    // A place that has no wording of its own for a text falls back to the usual one.
    QTest::newRow("41 as dialog title") << 41 << TTextPlace::DialogTitle << QStringLiteral("Neuer Tarif");
    QTest::newRow("55 in tariff menu") << 55 << TTextPlace::TariffMenu << QStringLiteral("Gebühr / Zuschlag");
    QTest::newRow("89 as dialog title") << 89 << TTextPlace::DialogTitle
                                        << QStringLiteral("Möchten Sie die markierten Preise wirklich löschen?");
    // 35, 96 and 78 have no place wording at all, so every place returns their Standard text.
    QTest::newRow("35 carrier dialog") << 35 << TTextPlace::DialogTitle << QStringLiteral("Spedition");
    QTest::newRow("96 report dialog") << 96 << TTextPlace::DialogTitle << QStringLiteral("Report");
    QTest::newRow("78 price import") << 78 << TTextPlace::PriceImport << QStringLiteral("Preis löschen");
}

void TestUiTexts::defaults_differByPlace()
{
    QFETCH(int, index);
    QFETCH(TTextPlace, place);
    QFETCH(QString, expected);
    QCOMPARE(DefaultText(index, place), expected);
    QCOMPARE(UiText(index, place), expected);
}

void TestUiTexts::defaultDiffersByPlace_onlyForTheSixTexts()
{
    const QList<TTextPlace> places = {TTextPlace::DialogTitle, TTextPlace::TariffMenu, TTextPlace::PriceImport};
    // Runs from -1 to one past LastTextIndex, so the neighbours just outside the range are covered
    // as well. differs turns true as soon as any of the three other places gives a text different
    // from Standard, and the result must match membership in PlaceDependentTexts.
    for (int index = -1; index <= LastTextIndex + 1; ++index) {
        bool differs = false;
        for (TTextPlace place : places)
            differs = differs || DefaultText(index, place) != DefaultText(index);
        QCOMPARE(differs, PlaceDependentTexts.contains(index));
        QCOMPARE(DefaultDiffersByPlace(index), PlaceDependentTexts.contains(index));
    }
}

void TestUiTexts::unusedAndOutOfRange_yieldNothing_data()
{
    QTest::addColumn<int>("index");
    // UnusedTextIndex lies inside the range but holds no text; the other rows lie outside it at
    // both ends and at the int limits.
    QTest::newRow("28 unused") << UnusedTextIndex;
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("one past the last") << LastTextIndex + 1;
    QTest::newRow("INT_MAX") << INT_MAX;
    QTest::newRow("INT_MIN") << INT_MIN;
}

void TestUiTexts::unusedAndOutOfRange_yieldNothing()
{
    QFETCH(int, index);
    QVERIFY(!IsTextIndex(index));
    QVERIFY(!DefaultDiffersByPlace(index));
    // Every place, Standard included, must yield an empty string, and UiText must not fall back to
    // anything either.
    for (TTextPlace place :
         {TTextPlace::Standard, TTextPlace::DialogTitle, TTextPlace::TariffMenu, TTextPlace::PriceImport}) {
        QVERIFY(DefaultText(index, place).isEmpty());
        QVERIFY(UiText(index, place).isEmpty());
    }
}

void TestUiTexts::everyUsedText_hasABareDefault()
{
    // Callers add " ..." and ":" and fill "%s" themselves, so a default must arrive bare:
    // no caller mark, no surrounding blanks, no format sign other than its "%s".
    const QList<int> templates = {18,  19,  20,  21,  22,  108, 109, 112, 113, 114, 116, 123, 125, 133,
                                  140, 148, 150, 151, 152, 200, 203, 204, 205, 210, 211, 306, 309, 311, 317,
                                  320, 322, 701, 705, 714, 725, 802, 808, 821, 824, 834, 838, 839, 840,
                                  841, LogoUnreadableText, ColonLabelText, PricesUpdatedText, PublishedText};
    const QList<int> twoArguments = {110, 111, 117, 146, 202, 305, 308, 310, 313, 323, 728, 730,
                                     822, 823, 826, 828, 829, 835, 836, 837, 842, NetworkShareText};
    const QList<int> threeArguments = {122, 147, 149, 702, 703, 704, 706, 819, 820, 830, DuplicateWeightsText};
    // TextIndices yields the used indices, and each must be a valid index with a non-empty
    // default.
    for (int index : TextIndices()) {
        QVERIFY2(IsTextIndex(index), qPrintable(QString::number(index)));
        const QString text = DefaultText(index);
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(index)));
        // the colon's own text is the one that carries it
        if (index != ColonLabelText)
            QVERIFY2(!EndsWithCallerSuffix(text), qPrintable(text));
        // No leading or trailing white space, since callers join texts with their own blanks and
        // marks.
        QCOMPARE(text.trimmed(), text);
        // The lists are checked in turn, templates first, so an index in none of them is expected
        // to hold no "%s".
        const int arguments = templates.contains(index)         ? 1
                              : twoArguments.contains(index)   ? 2
                              : threeArguments.contains(index) ? 3
                                                               : 0;
        QCOMPARE(text.count(QStringLiteral("%s")), arguments);
        // Any '%' outside "%s" and "%%" is refused.
        QVERIFY2(!HasStrayPercent(text), qPrintable(text));
    }
}

void TestUiTexts::uiText_withoutLanguage_yieldsDefaultPerPlace()
{
    // 41 shows that UiText respects the place even when no language is active, and 18 comes back
    // as its unfilled template.
    QCOMPARE(UiText(27), QStringLiteral("Bitte wählen Sie ein Land!"));
    QCOMPARE(UiText(41), QStringLiteral("Neuer Tarif"));
    QCOMPARE(UiText(41, TTextPlace::TariffMenu), QStringLiteral("Neue Tarif"));
    QCOMPARE(UiText(18), QStringLiteral("Länge in %s"));
}

void TestUiTexts::dialogTitle_data()
{
    // DialogTitle puts the program's title prefix before the text's DialogTitle wording. So 55,
    // 71, 74 and 77 get their short dialog words, while 35, 80, 82 and 96, which have no such
    // wording, use the Standard text.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fee dialog") << 55 << QStringLiteral("Tarvio! - Gebühr");
    QTest::newRow("country dialog") << 71 << QStringLiteral("Tarvio! - Land");
    QTest::newRow("package dialog") << 74 << QStringLiteral("Tarvio! - Paket");
    QTest::newRow("price dialog") << 77 << QStringLiteral("Tarvio! - Preis");
    QTest::newRow("carrier editor") << 35 << QStringLiteral("Tarvio! - Spedition");
    QTest::newRow("price import") << 80 << QStringLiteral("Tarvio! - Preise importieren");
    QTest::newRow("price wizard") << 82 << QStringLiteral("Tarvio! - Preis-Assistent");
    QTest::newRow("cost report") << 96 << QStringLiteral("Tarvio! - Report");
}

void TestUiTexts::dialogTitle()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(DialogTitle(index), expected);
}

void TestUiTexts::dialogItemText_appendsDots_data()
{
    // DialogItemText appends a blank and three dots to the wording for the given place. Index 3 is
    // an English default, so its row reads "Open ...".
    QTest::addColumn<int>("index");
    QTest::addColumn<TTextPlace>("place");
    QTest::addColumn<QString>("expected");
    QTest::newRow("File > Open") << 3 << TTextPlace::Standard << QStringLiteral("Open ...");
    QTest::newRow("41 carrier menu") << 41 << TTextPlace::Standard << QStringLiteral("Neuer Tarif ...");
    QTest::newRow("41 tariff menu") << 41 << TTextPlace::TariffMenu << QStringLiteral("Neue Tarif ...");
    QTest::newRow("71 country menu") << 71 << TTextPlace::Standard << QStringLiteral("Land bearbeiten ...");
    QTest::newRow("77 import hint") << 77 << TTextPlace::Standard << QStringLiteral("Preis bearbeiten ...");
    QTest::newRow("73 package menu") << 73 << TTextPlace::Standard << QStringLiteral("Neues Packstück erstellen ...");
}

void TestUiTexts::dialogItemText_appendsDots()
{
    QFETCH(int, index);
    QFETCH(TTextPlace, place);
    QFETCH(QString, expected);
    QCOMPARE(DialogItemText(index, place), expected);
}

void TestUiTexts::colonLabel_appendsColon()
{
    // each language writes the colon its own way: French after a no-break space
    const std::pair<const char *, QString> colons[] = {
        {"de_DE", QStringLiteral("Datum:")}, {"en_US", QStringLiteral("Datum:")},
        {"fr_FR", QStringLiteral("Datum\u00a0:")}};
    for (const auto &[language, expected] : colons) {
        const TTranslationSource source = ReadTranslationSource(TranslationPath(QString::fromLatin1(language)));
        // std::map::at throws if a source lacks the colon text, so such a source stops the test
        // with an exception.
        QCOMPARE(FillTemplate(source.fTexts.at(ColonLabelText), QStringLiteral("Datum")), expected);
    }
    // With no language active, ColonLabel uses the built-in colon text.
    QCOMPARE(ColonLabel(48), QStringLiteral("Telefon:"));
    QCOMPARE(ColonLabel(50), QStringLiteral("E-Mail:"));
    QCOMPARE(ColonLabel(66), QStringLiteral("Laufzeit:"));
    // TitleText adds the same prefix as DialogTitle but takes the caller's text, here a file name,
    // exactly as given.
    QCOMPARE(TitleText(QStringLiteral("beispiel.dbx")), QStringLiteral("Tarvio! - beispiel.dbx"));
}

void TestUiTexts::fillTemplate_data()
{
    // These rows show the rules. Every "%s" takes the argument and "%%" becomes one '%', while any
    // other '%' stays as written. The argument goes in as plain text, so its own "%s", "%1" or
    // "%%" are not filled again.
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unit") << QStringLiteral("Länge in %s") << QStringLiteral("cm") << QStringLiteral("Länge in cm");
    QTest::newRow("at start") << QStringLiteral("%s wide") << QStringLiteral("cm") << QStringLiteral("cm wide");
    QTest::newRow("quoted path") << QStringLiteral("Die Datei \"%s\" existiert nicht.")
                                 << QStringLiteral("/home/anna/Tarvio/beispiel.dbx")
                                 << QStringLiteral("Die Datei \"/home/anna/Tarvio/beispiel.dbx\" existiert nicht.");
    // A file name may hold format signs of its own; they must reach the user as typed.
    QTest::newRow("argument holds %s") << QStringLiteral("Datei \"%s\"") << QStringLiteral("/tmp/100%s.dbx")
                                       << QStringLiteral("Datei \"/tmp/100%s.dbx\"");
    QTest::newRow("argument holds %1 %%")
        << QStringLiteral("Datei \"%s\"") << QStringLiteral("a%1b%%c") << QStringLiteral("Datei \"a%1b%%c\"");
    QTest::newRow("empty argument") << QStringLiteral("Preis in %s") << QString() << QStringLiteral("Preis in ");
    QTest::newRow("no placeholder") << QStringLiteral("Gewicht") << QStringLiteral("kg") << QStringLiteral("Gewicht");
    QTest::newRow("escaped percent") << QStringLiteral("100%% in %s") << QStringLiteral("kg")
                                     << QStringLiteral("100% in kg");
    // "%%s" is an escaped percent followed by a plain 's', not a placeholder; only the second "%s"
    // is filled, giving "%s in kg".
    QTest::newRow("escaped percent before s")
        << QStringLiteral("%%s in %s") << QStringLiteral("kg") << QStringLiteral("%s in kg");
    QTest::newRow("lone percent kept") << QStringLiteral("50% in %s") << QStringLiteral("kg")
                                       << QStringLiteral("50% in kg");
    QTest::newRow("trailing percent kept")
        << QStringLiteral("in %s 5%") << QStringLiteral("kg") << QStringLiteral("in kg 5%");
    QTest::newRow("other specifier kept")
        << QStringLiteral("%d in %s") << QStringLiteral("kg") << QStringLiteral("%d in kg");
    QTest::newRow("twice") << QStringLiteral("%s / %s") << QStringLiteral("kg") << QStringLiteral("kg / kg");
    // An empty template stays empty whatever the argument.
    QTest::newRow("empty template") << QString() << QStringLiteral("kg") << QString();
}

void TestUiTexts::fillTemplate()
{
    QFETCH(QString, templateText);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(FillTemplate(templateText, argument), expected);
}

void TestUiTexts::uiTextTemplate_fillsFilePath()
{
    // The list form fills placeholders from left to right, one argument each. 110 gets "5" and
    // then the literal "%s", which is inserted as text and not filled again.
    QCOMPARE(FillTemplate(DefaultText(110), {QStringLiteral("5"), QStringLiteral("%s")}),
             QStringLiteral("Das Einlesen endete in Zeile 5 bei „%s“, das keine Zahl ist; was danach folgt, fehlt in der "
                            "Liste."));
    // With fewer arguments than placeholders, the leftover placeholders stay as "%s".
    QCOMPARE(FillTemplate(QStringLiteral("%s and %s"), QStringList{QStringLiteral("one")}), QStringLiteral("one and %s"));
    // UiText with an argument fills the text's default the same way, and it also keeps the
    // argument's own "%s".
    QCOMPARE(UiText(108, QStringLiteral("/data/%s/x.dbx")),
             QStringLiteral("Die Datei \"/data/%s/x.dbx\" existiert nicht."));
    QCOMPARE(UiText(21, QStringLiteral("kg")), QStringLiteral("Gewicht in kg"));
}

void TestUiTexts::unitText_usesCurrentUnitLabels()
{
    // UnitDimension, UnitWeight and UnitCurrency are shared globals, so they are saved here and
    // put back at the end for the tests that follow.
    const QString savedDimension = UnitDimension, savedWeight = UnitWeight, savedCurrency = UnitCurrency;
    UnitDimension = QStringLiteral("in");
    UnitWeight = QStringLiteral("lb");
    UnitCurrency = QStringLiteral("$");

    // 17 holds no "%s" and comes back unchanged. 18 to 20 take the dimension label, 21 the weight
    // and 22 the currency.
    QCOMPARE(UnitText(17), QStringLiteral("Anzahl"));
    QCOMPARE(UnitText(18), QStringLiteral("Länge in in"));
    QCOMPARE(UnitText(19), QStringLiteral("Breite in in"));
    QCOMPARE(UnitText(20), QStringLiteral("Höhe in in"));
    QCOMPARE(UnitText(21), QStringLiteral("Gewicht in lb"));
    QCOMPARE(UnitText(22), QStringLiteral("Preis in $"));

    // A database opened later brings other labels; the next call must see them.
    UnitWeight = QStringLiteral("kg");
    QCOMPARE(UnitText(21), QStringLiteral("Gewicht in kg"));

    UnitDimension = savedDimension;
    UnitWeight = savedWeight;
    UnitCurrency = savedCurrency;
}

void TestUiTexts::translationSource_isWellFormed_data()
{
    // One row per shipped source, with the name it gives itself in its own language and the
    // decimal sign its numbers use.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("nameInTranslation");
    QTest::addColumn<QString>("decimalSeparator");
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << QStringLiteral("Deutsch") << QStringLiteral(",");
    QTest::newRow("en_US") << QStringLiteral("en_US") << QStringLiteral("English") << QStringLiteral(".");
    QTest::newRow("fr_FR") << QStringLiteral("fr_FR") << QStringLiteral("Français") << QStringLiteral(",");
}

void TestUiTexts::translationSource_isWellFormed()
{
    QFETCH(QString, language);
    QFETCH(QString, nameInTranslation);
    QFETCH(QString, decimalSeparator);

    const TTranslationSource source = ReadTranslationSource(TranslationPath(language));
    // A failed open, a parse error, a byte order mark, or an index that is out of range or out of
    // order fails here, and every collected message goes into the output.
    QVERIFY2(source.fErrors.isEmpty(), qPrintable(source.fErrors.join(u'\n')));

    const QStringList headerKeys = {
        QStringLiteral("Version"),           QStringLiteral("LeftToRight"),    QStringLiteral("NameInEnglish"),
        QStringLiteral("NameInTranslation"), QStringLiteral("LanguageSymbol"), QStringLiteral("DecimalSeparator"),
        QStringLiteral("ThousendSeparator"), QStringLiteral("CurrencySymbol"), QStringLiteral("ShortDateFormat"),
        QStringLiteral("ShortTimeFormat"),
    };
    // The header must hold the tool's keys in exactly this order.
    QCOMPARE(source.fHeaderKeys, headerKeys);
    // Version is filled from LngFormatVersion, so this pins that constant; every shipped source
    // reads left to right.
    QCOMPARE(source.fHeader.value(QStringLiteral("Version")), QStringLiteral("1"));
    QCOMPARE(source.fHeader.value(QStringLiteral("LeftToRight")), QStringLiteral("1"));
    // The language is found and activated by this name, so it must match the file.
    QCOMPARE(source.fHeader.value(QStringLiteral("NameInEnglish")), language);
    QCOMPARE(source.fHeader.value(QStringLiteral("NameInTranslation")), nameInTranslation);
    QCOMPARE(source.fHeader.value(QStringLiteral("DecimalSeparator")), decimalSeparator);
    // The thousands separator must differ from the decimal one, so the two cannot be confused in a
    // number.
    QVERIFY(source.fHeader.value(QStringLiteral("ThousendSeparator")) != decimalSeparator);
    for (const QString &key : headerKeys)
        QVERIFY2(!source.fHeader.value(key).isEmpty(), qPrintable(key));

    // Each source lists exactly the used indices in ascending order, with none missing and none
    // repeated.
    QCOMPARE(source.fOrder, TextIndices());
}

void TestUiTexts::translationSource_keepsShapeOfDefaults_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("de_DE") << QStringLiteral("de_DE");
    QTest::newRow("en_US") << QStringLiteral("en_US");
    QTest::newRow("fr_FR") << QStringLiteral("fr_FR");
}

void TestUiTexts::translationSource_keepsShapeOfDefaults()
{
    QFETCH(QString, language);
    const TTranslationSource source = ReadTranslationSource(TranslationPath(language));
    QVERIFY2(source.fErrors.isEmpty(), qPrintable(source.fErrors.join(u'\n')));

    // Walks fTexts in ascending index order; what names the language, index and text in any
    // failure message.
    for (const auto &[index, text] : source.fTexts) {
        const QString what = QStringLiteral("%1 text %2: \"%3\"").arg(language).arg(index).arg(text);
        if (text.isEmpty()) {
            // Only the German source may leave a text empty, and only one whose default
            // differs by place: the lookup then keeps each place's own wording.
            QVERIFY2(language == QStringLiteral("de_DE") && DefaultDiffersByPlace(index), qPrintable(what));
            continue;
        }
        // The translation is compared with the default of every place. So for a place-dependent
        // text, each place's wording must share the translation's "%s" count, line breaks,
        // carriage returns and trailing caller mark.
        for (TTextPlace place :
             {TTextPlace::Standard, TTextPlace::DialogTitle, TTextPlace::TariffMenu, TTextPlace::PriceImport}) {
            const QString defaultText = DefaultText(index, place);
            QVERIFY2(text.count(QStringLiteral("%s")) == defaultText.count(QStringLiteral("%s")), qPrintable(what));
            QVERIFY2(text.count(u'\n') == defaultText.count(u'\n'), qPrintable(what));
            QVERIFY2(text.count(u'\r') == defaultText.count(u'\r'), qPrintable(what));
            QVERIFY2(EndsWithCallerSuffix(text) == EndsWithCallerSuffix(defaultText), qPrintable(what));
        }
        QVERIFY2(!HasStrayPercent(text), qPrintable(what));
        QVERIFY2(text.trimmed() == text, qPrintable(what));
        // A NUL character inside a translation is refused.
        QVERIFY2(!text.contains(QChar(0)), qPrintable(what));
        // A menu's text marks its key in every language; no other text marks one, or a
        // label or a title would show the sign.
        QVERIFY2(MnemonicOf(text).isNull() != IsMenuText(index), qPrintable(what));
    }
}

void TestUiTexts::germanSource_holdsTheGermanTexts()
{
    const TTranslationSource source = ReadTranslationSource(TranslationPath(QStringLiteral("de_DE")));
    QVERIFY2(source.fErrors.isEmpty(), qPrintable(source.fErrors.join(u'\n')));

    // The English defaults of the menu bar get the main window's German captions; the
    // three items that open a dialog get their dots from the caller.
    const std::map<int, QString> menuCaptions = {
        {1, QStringLiteral("&Beenden")},
        {2, QStringLiteral("&Datei")},
        {3, QStringLiteral("Ö&ffnen")},
        {4, QStringLiteral("&Einstellungen")},
        {5, QStringLiteral("&Aktualisieren")},
        {6, QStringLiteral("&Extras")},
        {7, QStringLiteral("&Sprache")},
        {8, QStringLiteral("&Hilfe")},
        {9, QStringLiteral("&Handbuch")},
        {10, QStringLiteral("Tarvio! im I&nternet")},
        {11, QStringLiteral("&Info über Tarvio!")},
    };
    // Where the built-in default is misspelt or not German, the German source carries
    // the right word.
    const std::map<int, QString> corrected = {
        {65, QStringLiteral("Formel zum Volumengewicht")},
        {96, QStringLiteral("Kostenbericht")},
    };

    // Every other non-empty German text must equal DefaultMenuText, which is the built-in default
    // with its menu key mark, so the German source mirrors the defaults. A place-dependent text
    // may be left empty instead.
    for (const auto &[index, text] : source.fTexts) {
        const QString what = QStringLiteral("text %1: \"%2\"").arg(index).arg(text);
        if (const auto caption = menuCaptions.find(index); caption != menuCaptions.end())
            QVERIFY2(text == caption->second, qPrintable(what));
        else if (const auto word = corrected.find(index); word != corrected.end())
            QVERIFY2(text == word->second, qPrintable(what));
        else if (DefaultDiffersByPlace(index) && text.isEmpty())
            continue;
        else
            QVERIFY2(text == DefaultMenuText(index), qPrintable(what));
    }
    // 41 is translated on purpose: "Neuer Tarif" is right in both menus.
    QCOMPARE(source.fTexts.at(41), QStringLiteral("Neuer &Tarif"));
}

void TestUiTexts::mnemonic_markAndStrip_data()
{
    // A '&' before a character marks it as the menu key; MnemonicOf returns that character in
    // lower case, umlauts included, and StripMnemonic removes the mark. "&&" stands for a literal
    // '&', and a '&' before a blank or at the end stays as text, so none of these yields a key.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("key");
    QTest::newRow("first letter") << QStringLiteral("&Datei") << QStringLiteral("Datei") << QStringLiteral("d");
    QTest::newRow("inside, umlaut word") << QStringLiteral("Ö&ffnen") << QStringLiteral("Öffnen") << QStringLiteral("f");
    QTest::newRow("umlaut itself") << QStringLiteral("&Über") << QStringLiteral("Über") << QStringLiteral("ü");
    QTest::newRow("doubled sign is the sign") << QStringLiteral("R&&D") << QStringLiteral("R&D") << QString();
    QTest::newRow("sign and key") << QStringLiteral("R&&D &Tools") << QStringLiteral("R&D Tools") << QStringLiteral("t");
    QTest::newRow("sign before a blank stays") << QStringLiteral("Preis & Gewicht") << QStringLiteral("Preis & Gewicht")
                                               << QString();
    QTest::newRow("sign at the end stays") << QStringLiteral("A&") << QStringLiteral("A&") << QString();
    QTest::newRow("no sign") << QStringLiteral("Berechnung") << QStringLiteral("Berechnung") << QString();
}

void TestUiTexts::mnemonic_markAndStrip()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, key);
    QCOMPARE(StripMnemonic(text), shown);
    // An empty key column means MnemonicOf must return a null QChar.
    QCOMPARE(MnemonicOf(text), key.isEmpty() ? QChar() : key.at(0));
}

void TestUiTexts::menuTexts_keepTheirMnemonicOnlyInMenus()
{
    // the menus get the key, every other place the bare text
    QCOMPARE(MenuText(2), QStringLiteral("&File"));
    // UiText and DefaultText drop the mark that MenuText and DefaultMenuText keep.
    QCOMPARE(UiText(2), QStringLiteral("File"));
    QCOMPARE(DefaultText(2), QStringLiteral("File"));
    QCOMPARE(DefaultMenuText(2), QStringLiteral("&File"));
    // DialogMenuItemText combines both: the key mark of a menu text and the dots of an item that
    // opens a dialog.
    QCOMPARE(DialogMenuItemText(76), QStringLiteral("&Neuen Preis erstellen ..."));
    QCOMPARE(DialogItemText(76), QStringLiteral("Neuen Preis erstellen ..."));
    QCOMPARE(MenuText(41, TTextPlace::TariffMenu), QStringLiteral("Neue &Tarif"));
    // a dialog named like the menu item that opens it shows no sign in its title
    QCOMPARE(DialogTitle(82), QStringLiteral("Tarvio! - Preis-Assistent"));
    QCOMPARE(DialogTitle(77), QStringLiteral("Tarvio! - Preis"));
    // 1, 82 and 132 are menu texts; 12, 35, ChartNoPricesText and UnusedTextIndex are not.
    QVERIFY(IsMenuText(1) && IsMenuText(82) && IsMenuText(132));
    QVERIFY(!IsMenuText(12) && !IsMenuText(35) && !IsMenuText(ChartNoPricesText) && !IsMenuText(UnusedTextIndex));
    // every menu text has its key in its default, in every place
    for (int index : TextIndices())
        if (IsMenuText(index))
            for (TTextPlace place : {TTextPlace::Standard, TTextPlace::TariffMenu})
                QVERIFY2(!MnemonicOf(DefaultMenuText(index, place)).isNull(), qPrintable(QString::number(index)));
}

void TestUiTexts::withFreeMnemonic_takesTheFirstFreeLetter_data()
{
    // WithFreeMnemonic marks the first letter of name whose lower-case form is not yet in taken,
    // and adds that letter to taken; case is ignored. A '&' already in the name is doubled so it
    // stays a sign, and if no letter is free the name comes back unmarked and taken is unchanged.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("takenAfter");
    QTest::newRow("first letter free") << QStringLiteral("Deutsch") << QString() << QStringLiteral("&Deutsch")
                                       << QStringLiteral("d");
    QTest::newRow("first letter taken") << QStringLiteral("Dansk") << QStringLiteral("d") << QStringLiteral("D&ansk")
                                        << QStringLiteral("da");
    QTest::newRow("case does not matter") << QStringLiteral("English") << QStringLiteral("e")
                                          << QStringLiteral("E&nglish") << QStringLiteral("en");
    QTest::newRow("the name's own sign stays a sign") << QStringLiteral("R&D") << QString() << QStringLiteral("&R&&D")
                                                      << QStringLiteral("r");
    QTest::newRow("accented") << QStringLiteral("Français") << QStringLiteral("f") << QStringLiteral("F&rançais")
                              << QStringLiteral("fr");
    QTest::newRow("no letter free") << QStringLiteral("ab") << QStringLiteral("ab") << QStringLiteral("ab")
                                    << QStringLiteral("ab");
}

void TestUiTexts::withFreeMnemonic_takesTheFirstFreeLetter()
{
    QFETCH(QString, name);
    QFETCH(QString, taken);
    QFETCH(QString, item);
    QFETCH(QString, takenAfter);
    QCOMPARE(WithFreeMnemonic(name, taken), item);
    // taken is an in-out argument, so the call must have added exactly the chosen letter.
    QCOMPARE(taken, takenAfter);
    // Stripping the mark must give back the name exactly, with a doubled '&' turning back into
    // one.
    QCOMPARE(StripMnemonic(item), name);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestUiTexts)
#include "tst_uitexts.moc"
