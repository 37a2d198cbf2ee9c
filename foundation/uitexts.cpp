/*
 * Holds the built-in text of every numbered interface string and turns a number into the text a
 * widget shows. DefaultMenuText picks the table row for a number and a place. MenuText hands that
 * default, with the number, to GetLanguageString, and UiText drops the '&' mnemonic marker when
 * the default is a menu text. A compile-time check ties the table to TextBlocks, so IsTextIndex
 * and TextIndices describe exactly the numbers the table holds. The other functions build on
 * these: dialog titles and items, mnemonic handling and filling '%s' templates.
 */
#include "foundation/uitexts.h"

#include "foundation/globals.h"

#include <QStringView>

#include <iterator>

namespace tarvio {

namespace {

// One row of the table: the text number, the place it applies to, and the built-in text with its
// '&' marker, if it has one. fText views a string literal, which lets the table be constexpr and
// checked while compiling.
struct TDefaultText {
    int fIndex;
    // Standard for the text used everywhere. Any other place belongs to a row that overrides the
    // text there, and that row must come right after the Standard row of its number.
    TTextPlace fPlace;
    QStringView fText;
};

using enum TTextPlace;

// The program's whole vocabulary. One row per text and, for the few texts that read
// differently somewhere, one more row for that place. Ascending by number.
constexpr TDefaultText DefaultTexts[] = {
    {1, Standard, u"E&xit"},
    {2, Standard, u"&File"},
    {3, Standard, u"&Open"},
    {4, Standard, u"&Preferences"},
    {5, Standard, u"&Refresh"},
    {6, Standard, u"&Extras"},
    {7, Standard, u"&Language"},
    {8, Standard, u"&Help"},
    {9, Standard, u"&Manual"},
    {10, Standard, u"Tarvio on the &Web"},
    {11, Standard, u"&About Tarvio"},
    {12, Standard, u"Berechnung"},
    {13, Standard, u"Land des Empfängers"},
    {14, Standard, u"Warenwert"},
    {15, Standard, u"Leeren"},
    {16, Standard, u"Berechnen"},
    {17, Standard, u"Anzahl"},
    {18, Standard, u"Länge in %s"},
    {19, Standard, u"Breite in %s"},
    {20, Standard, u"Höhe in %s"},
    {21, Standard, u"Gewicht in %s"},
    {22, Standard, u"Preis in %s"},
    {23, Standard, u"Tarifübersicht"},
    {24, Standard, u"Länderliste"},
    {25, Standard, u"Packstücke"},
    {26, Standard, u"Ergebnis"},
    {27, Standard, u"Bitte wählen Sie ein Land!"},
    // 28 was never given a text.
    {29, Standard, u"OK"},
    {30, Standard, u"Abbrechen"},
    {31, Standard, u"Einheiten"},
    {32, Standard, u"Währung"},
    {33, Standard, u"Gewicht"},
    {34, Standard, u"Länge"},
    {35, Standard, u"Spedition"},
    {36, Standard, u"Tarif"},
    {37, Standard, u"Zone"},
    {38, Standard, u"&Neue Spedition"},
    {39, Standard, u"Spedition &bearbeiten"},
    {40, Standard, u"Spedition &löschen"},
    {41, Standard, u"Neuer &Tarif"},
    {41, TariffMenu, u"Neue &Tarif"},
    {42, Standard, u"Tarif &bearbeiten"},
    {43, Standard, u"Tarif &löschen"},
    {44, Standard, u"Neue &Zone"},
    {45, Standard, u"Zone &bearbeiten"},
    {46, Standard, u"Zone &löschen"},
    {47, Standard, u"Name der Spedition"},
    {48, Standard, u"Telefon"},
    {49, Standard, u"Fax"},
    {50, Standard, u"E-Mail"},
    {51, Standard, u"Internet"},
    {52, Standard, u"Bemerkungen"},
    {53, Standard, u"Weiter"},
    {54, Standard, u"Gebühren und Zuschläge"},
    {55, Standard, u"Gebühr / Zuschlag"},
    {55, DialogTitle, u"Gebühr"},
    {56, Standard, u"Betrag"},
    {57, Standard, u"Einheit"},
    {58, Standard, u"Bezugswert"},
    {59, Standard, u"Listenpreis"},
    {60, Standard, u"Laufender Betrag"},
    {61, Standard, u"&Neue Gebühr"},
    {62, Standard, u"Gebühr &bearbeiten"},
    {63, Standard, u"Gebühr &löschen"},
    {64, Standard, u"Bezeichnung"},
    // The misspelling is the built-in default as it has always shown; the German
    // translation source carries the correct word.
    {65, Standard, u"Vormel zum Volumengewicht"},
    {66, Standard, u"Laufzeit"},
    {67, Standard, u"Destinationen"},
    {68, Standard, u"Verfügbare Länder"},
    {69, Standard, u"Zugewiesene Länder"},
    {70, Standard, u"&Neues Land erstellen"},
    {71, Standard, u"Land &bearbeiten"},
    {71, DialogTitle, u"Land"},
    {72, Standard, u"Land &löschen"},
    {73, Standard, u"&Neues Packstück erstellen"},
    {74, Standard, u"Packstück &bearbeiten"},
    {74, DialogTitle, u"Paket"},
    {75, Standard, u"Packstück &löschen"},
    {76, Standard, u"&Neuen Preis erstellen"},
    {77, Standard, u"Preis &bearbeiten"},
    {77, DialogTitle, u"Preis"},
    {78, Standard, u"Preis &löschen"},
    {79, Standard, u"&Alle Preise dieser Zone löschen"},
    {80, Standard, u"Preise &importieren"},
    {81, Standard, u"Preise e&xportieren"},
    {82, Standard, u"Preis-Assi&stent"},
    {83, Standard, u"Startgewicht"},
    {84, Standard, u"Endgewicht"},
    {85, Standard, u"Schrittweite"},
    {86, Standard, u"Startpreis"},
    {87, Standard, u"Möchten Sie die markierten Packstücke wirklich löschen?"},
    {88, Standard, u"Möchten Sie die markierten Länder und deren Zonen-Zuordnungen löschen?"},
    {89, Standard, u"Möchten Sie die markierten Preise wirklich löschen?"},
    {89, PriceImport, u"Möchten Sie die markierten Preise löschen?"},
    {90, Standard, u"Möchten Sie die gewählte Zone und deren Preisliste löschen?"},
    {91, Standard, u"Möchten Sie den gewählten Tarif und alle enthaltenen Zonen löschen?"},
    {92, Standard, u"Möchten Sie die gewählte Spedition mit allen Tarifen, Zonen und Preisen löschen?"},
    {93, Standard, u"Realgewicht"},
    {94, Standard, u"Volumengewicht"},
    {95, Standard, u"Schließen"},
    {96, Standard, u"Report"},
    {97, Standard, u"Möchten Sie die gewählten Gebühren löschen?"},
    {98, Standard, u"Es ist eine Division durch Null aufgetreten."},
    {99, Standard, u"Die Formel zur Berechnung des Volumengewichts enthält syntaktische Fehler."},
    {100, Standard, u"Bitte überprüfen Sie Ihre Eingaben!"},
    {101, Standard, u"Allgemeine Angaben"},
    {102, Standard, u"Möchten Sie wirklich alle Preise dieser Zone löschen?"},
    {103, Standard, u"Endpreis"},
    {104, Standard, u"Warenzuschlag"},
    {105, Standard, u"Zoll"},
    {106, Standard, u"Maut"},
    {107, Standard, u"Treibstoffzuschlag"},
    {108, Standard, u"Die Datei \"%s\" existiert nicht."},
    {109, Standard, u"Der Assistent legt %s Preise an. Möchten Sie fortfahren?"},
    {110, Standard,
     u"Das Einlesen endete in Zeile %s bei „%s“, das keine Zahl ist; was danach folgt, fehlt in der Liste."},
    {111, Standard,
     u"Das Einlesen endete in Zeile %s, die in Spalte %s keinen Wert hat; was danach folgt, fehlt in der Liste."},
    {112, Standard, u"Tarvio konnte die Datei \"%s\" nicht öffnen."},
    {113, Standard, u"Tarvio konnte die Datei \"%s\" nicht lesen."},
    {114, Standard, u"Tarvio konnte nicht in die Datei \"%s\" schreiben."},
    {115, Standard, u"Die Datei ist keine Tarvio-Datenbank."},
    {116, Standard, u"Ihr fehlt die Tabelle %s."},
    {117, Standard, u"Ihr fehlt die Spalte %s der Tabelle %s."},
    {118, Standard, u"Die Datei kann nicht geschrieben werden: Sie ist schreibgeschützt oder wurde gelöscht, während sie geöffnet war. Es wurde nichts gespeichert."},
    {119, Standard, u"Ein anderes Programm sperrt die Datei. Tarvio hat einige Sekunden gewartet; bitte versuchen Sie es gleich noch einmal."},
    {120, Standard, u"Der Datenträger ist voll; es wurde nichts geschrieben."},
    {121, Standard, u"Die Datei ist beschädigt. Öffnen Sie stattdessen eine Kopie von ihr, etwa eine Sicherung."},
    {122, Standard, u"Die Spalte %s der Tabelle %s enthält die Zahl %s, die Tarvio nicht verarbeiten kann."},
    {123, Standard, u"Die Datei ist größer als %s MB."},
    {124, Standard, u"Es ist keine gewöhnliche Datei."},
    {125, Standard, u"Ihr fehlt die Spalte %s."},
    // Printing, the PDF and the charts.
    {126, Standard, u"&Drucken"},
    {127, Standard, u"Als &PDF speichern"},
    {128, Standard, u"Angebotsvergleich"},
    {129, Standard, u"Sendung"},
    {130, Standard, u"Angebot"},
    {131, Standard, u"Datum"},
    {132, Standard, u"Angebotsliste &kopieren"},
    {133, Standard, u"Die Datei „%s“ konnte nicht geschrieben werden."},
    {134, Standard, u"PDF-Dokument"},
    {135, Standard, u"Preisdiagramm"},
    {136, Standard, u"Für diese Sendung gibt es kein Angebot."},
    {137, Standard, u"Angebote im Diagramm"},
    {138, Standard, u"Das Drucken ist fehlgeschlagen."},
    {139, Standard, u"Angebote"},
    // Copies and care of the database.
    {140, Standard,
     u"Tarvio konnte keine Sicherungskopie der Datenbank im Ordner \"%s\" anlegen; die Datenbank bleibt geöffnet, "
     u"und Sie können weiterarbeiten."},
    {141, Standard, u"Der Ordner lässt sich nicht anlegen, oder Tarvio darf nicht in ihn schreiben."},
    {142, Standard, u"Versandkosten vergleichen"},
    {143, Standard, u"© The Tarvio authors · GPL 3+"},
    {144, Standard, u"L = Länge, B oder W = Breite, H = Höhe; z. B. L*B*H/5000"},
    {145, Standard, u"Das Volumengewicht eines Packstücks aus seinen Maßen: L steht für die Länge, B und W für "
                    u"die Breite, H für die Höhe. Beispiel: L*B*H/5000"},
    {146, Standard, u"Datei „%s“: %s Zeilen gelesen."},
    {147, Standard,
     u"Das Einlesen endete in Zeile %s bei „%s“: Gewicht und Preis müssen größer als 0 und höchstens %s sein; was danach folgt, fehlt in der Liste."},
    {148, Standard, u"Zeile %s der Liste hat keinen Preis. Bitte ergänzen oder entfernen Sie die Zeile."},
    {149, Standard, u"Zeile %s der Liste: „%s“ ist keine Zahl größer als 0 und höchstens %s."},
    {150, Standard, u"Die Datei „%s“ ist leer; sie enthält keine Preise."},
    {151, Standard, u"Die Datei „%s“ enthält nur die Kopfzeile und keine Preise."},
    {152, Standard, u"Die Datei „%s“ ist keine Textdatei und kann nicht als Preisliste gelesen werden."},
    {153, Standard, u"Die Preise werden gelesen"},
    {154, Standard, u"Die Preise werden gespeichert"},
    // Foreign SQL in a database, damaged databases and their copies, statements stopped
    {200, Standard, u"Eine Anweisung lief länger als %s Sekunden und wurde abgebrochen; die Datei enthält womöglich eine Abfrage, die nie endet."},
    {201, Standard, u"Ein Programm, das abgebrochen wurde, hat die Datei unfertig hinterlassen. Öffnen Sie sie einmal in Tarvio oder führen Sie „tarvio-db upgrade“ aus, um die Wiederherstellung abzuschließen."},
    {202, Standard, u"Die Datenbank „%s“ ist beschädigt; Tarvio hat heute keine Sicherungskopie von ihr geschrieben. Ihre letzte gute Kopie ist „%s“."},
    {203, Standard, u"Die Datenbank „%s“ ist beschädigt; Tarvio hat keine Sicherungskopie von ihr geschrieben, und es gibt noch keine Kopie von ihr."},
    {204, Standard, u"Ein anderes Programm sperrt die Datenbank „%s“ seit einigen Minuten; Tarvio schreibt ihre Sicherungskopie beim nächsten Start."},
    {205, Standard, u"Die Datei „%s“ enthält SQL, das nicht von Tarvio stammt und beim Bearbeiten Ihre Daten verändern könnte"},
    {206, Standard, u"Tarvio kann die Datei nur zum Lesen öffnen (Sie können rechnen, aber nichts ändern) oder sie reparieren: Dann schreibt Tarvio zuerst eine Kopie neben die Datei und ersetzt das fremde SQL durch sein eigenes."},
    {207, Standard, u"Nur lesen"},
    {208, Standard, u"Reparieren"},
    {209, Standard, u"Abbrechen"},
    {210, Standard, u"%s (nur lesen)"},
    {211, Standard, u"Die Datei ist repariert. Die Kopie von vorher liegt unter „%s“."},
    {212, Standard, u"Die Datei ist nur zum Lesen geöffnet, weil sie fremdes SQL enthält; Änderungen sind nicht möglich. Reparieren Sie sie, um sie zu bearbeiten."},
    // Package lines the calculation left out, and zones that gave no offer.
    {300, Standard, u"Anzahl"},
    {301, Standard, u"Länge"},
    {302, Standard, u"Breite"},
    {303, Standard, u"Höhe"},
    {304, Standard, u"Gewicht"},
    {305, Standard, u"%s „%s“ ist keine Zahl"},
    {306, Standard, u"%s ist leer"},
    {307, Standard, u"Anzahl × Gewicht ist zu groß"},
    {308, Standard, u"Zeile %s: %s"},
    {309, Standard, u"%s; nur das Realgewicht der Zeile zählt"},
    {310, Standard, u"%s von %s Packstückzeilen berechnet"},
    {311, Standard, u"Keine Zahl in Ihrem Zahlenformat: Dezimalzeichen „%s“, ohne Tausendertrennzeichen."},
    {312, Standard, u"Leer: Die Zeile wird erst berechnet, wenn alle fünf Felder ausgefüllt sind."},
    {313, Standard, u"frachtpflichtiges Gewicht %s liegt über der größten Gewichtsstufe %s"},
    {314, Standard, u"keine Preisliste"},
    {315, Standard, u"frachtpflichtiges Gewicht ist 0"},
    {316, Standard, u"die Volumengewichtsformel des Tarifs schlug für jede Zeile fehl"},
    {317, Standard, u"Preis 0 bei %s"},
    {318, Standard, u"frachtpflichtiges Gewicht ist zu groß"},
    {319, Standard, u"Endpreis ist zu groß"},
    {320, Standard, u"Nicht angeboten (%s)"},
    {321, Standard, u"Grund"},
    {322, Standard, u"Frachtgewicht in %s"},
    {323, Standard, u"Zeile %s übersprungen: %s"},
    {400, Standard, u"Angebot"},
    {401, Standard, u"Angebotsnummer"},
    {402, Standard, u"Gültig bis"},
    {403, Standard, u"Kunde"},
    {404, Standard, u"Referenz"},
    {405, Standard, u"Absender der Angebote"},
    {406, Standard, u"Firma"},
    {407, Standard, u"Anschrift"},
    {408, Standard, u"Logo"},
    {409, Standard, u"Angebote gültig für"},
    {410, Standard, u"Tage"},
    {411, Standard, u"Bilddateien"},
    {412, Standard, u"Die Bilddatei „%s“ kann nicht gelesen werden."},
    {413, Standard, u"Hinweise und Kontaktdaten des Spediteurs mitdrucken"},
    {414, Standard, u"Diese Zone hat %s der %s neuen Gewichte schon (%s vorhandene Preise). Sollen die vorhandenen Preise dieser Gewichte ersetzt werden, oder sollen beide bleiben?"},
    {415, Standard, u"Ersetzen"},
    {416, Standard, u"Beide behalten"},
    {417, Standard, u"Dieses Gewicht steht mehrmals in der Liste; welcher Preis gilt, ist nicht festgelegt."},
    {418, Standard, u"Exportieren"},
    {419, Standard, u"%s:"},
    // What a chart says instead of drawing empty axes, and how to zoom it.
    {500, Standard, u"Nach dem Berechnen vergleicht dieses Diagramm die Angebote über das Gewicht."},
    {501, Standard, u"Kein Angebot gewählt: Haken Sie in der Liste die Angebote an, die das Diagramm zeigen soll."},
    {502, Standard, u"Keine Preise zu zeigen: Wählen Sie eine Zone, die eine Preisliste hat."},
    {503, Standard, u"Mausrad oder Ziehen vergrößert die Gewichtsachse, ein Doppelklick zeigt wieder alles."},
    {700, Standard, u"Mindestpreis"},
    {701, Standard, u"Tarif gilt nicht am %s"},
    {702, Standard, u"Zeile %s: Stückgewicht %s über der Grenze %s"},
    {703, Standard, u"Zeile %s: Länge %s über der Grenze %s"},
    {704, Standard, u"Zeile %s: Gurtmaß %s über der Grenze %s"},
    {705, Standard, u"Zeile %s: Maße nicht lesbar, Größengrenze nicht prüfbar"},
    {706, Standard, u"Zeile %s: Stückgewicht %s liegt über der größten Gewichtsstufe %s"},
    {707, Standard, u"Versanddatum"},
    {708, Standard, u"Berechnetes Gewicht"},
    {709, Standard, u"Preisberechnung"},
    {710, Standard, u"Sendung als Ganzes"},
    {711, Standard, u"Gewicht je Stück, ein Preis"},
    {712, Standard, u"Preis je Stück"},
    {713, Standard, u"Gewicht aufrunden auf"},
    {714, Standard, u"Preis gilt je %s"},
    {715, Standard, u"Höchstgewicht je Stück"},
    {716, Standard, u"Höchstlänge je Stück"},
    {717, Standard, u"Höchstes Gurtmaß je Stück"},
    {718, Standard, u"Gültig ab"},
    {719, Standard, u"Gültig bis"},
    {720, Standard, u"offen"},
    {721, Standard, u"Über der größten Stufe je weitere"},
    {722, Standard, u"Berechnet"},
    {723, Standard, u"einmal"},
    {724, Standard, u"je Stück"},
    {725, Standard, u"je %s"},
    {726, Standard, u"Mindestbetrag"},
    {727, Standard, u"Höchstbetrag"},
    {728, Standard, u"„%s“ ist kein Datum. Geben Sie ein Datum wie %s ein, oder lassen Sie das Feld leer."},
    {729, Standard, u"Preisregeln"},
    {730, Standard, u"je weitere %s: %s"},
    {731, Standard, u"0: keine Grenze"},
    {800, Standard, u"ISO-Code (zwei Buchstaben, oder leer)"},
    {801, Standard, u"Ein ISO-Code besteht aus zwei Buchstaben."},
    {802, Standard, u"Den Code hat schon das Land „%s“."},
    {803, Standard, u"Preistabelle &importieren"},
    {804, Standard, u"Länder i&mportieren"},
    {805, Standard, u"Preistabelle e&xportieren"},
    {806, Standard, u"Länderliste &exportieren"},
    {807, Standard, u"Tarif &duplizieren"},
    {808, Standard, u"Datei: %s"},
    {809, Standard, u"Tabellenblatt"},
    {810, Standard, u"Preislisten ersetzen"},
    {811, Standard, u"Preislisten ergänzen (vorhandene Gewichte erhalten den neuen Preis)"},
    {812, Standard, u"Zone"},
    {813, Standard, u"vorhandene Zone"},
    {814, Standard, u"neue Zone"},
    {815, Standard, u"Zeilen gelesen"},
    {816, Standard, u"ersetzt"},
    {817, Standard, u"hinzugefügt"},
    {818, Standard, u"entfernt"},
    {819, Standard, u"Zeile %s, Spalte %s: „%s“ ist keine Zahl."},
    {820, Standard, u"Zeile %s, Spalte %s: %s ist nicht größer als 0 oder zu groß."},
    {821, Standard, u"Zeile %s: Preise ohne Gewicht."},
    {822, Standard, u"Zeile %s: Das Gewicht %s kommt schon vor."},
    {823, Standard, u"Spalte %s: Die Zone „%s“ kommt schon vor."},
    {824, Standard, u"Spalte %s: Preise ohne Zonennamen."},
    {825, Standard, u"Fehlerhafte Zellen überspringen"},
    {826, Standard, u"Trennzeichen „%s“, Dezimaltrennzeichen „%s“"},
    {827, Standard, u"Die Preistabelle wird importiert"},
    {828, Standard, u"Zeile %s: Das Land „%s“ ist unbekannt."},
    {829, Standard, u"Zeile %s: Der Tarif hat keine Zone „%s“."},
    {830, Standard, u"Zeile %s: „%s“ steht für die Zone „%s“ schon in der Liste."},
    {831, Standard, u"Unbekannte Länder anlegen"},
    {832, Standard, u"Länder"},
    {833, Standard, u"Name des neuen Tarifs"},
    {834, Standard, u"%s (Kopie)"},
    {835, Standard, u"Die Datei „%s“ kann nicht gelesen werden: %s"},
    {836, Standard, u"Die Datei „%s“ hat mehr als %s Zeilen mit Preisen."},
    {837, Standard, u"Die Datei „%s“ hat mehr als %s Spalten."},
    {838, Standard, u"Die Datei „%s“ ist zu groß, um als Tabelle gelesen zu werden."},
    {839, Standard, u"Die Datei „%s“ ist beschädigt und kann nicht als Tabelle gelesen werden."},
    {840, Standard, u"Die Datei „%s“ ist weder eine Textdatei noch eine .xlsx- oder .ods-Tabelle."},
    {841, Standard, u"Die Datei „%s“ ist leer."},
    {842, Standard, u"Die Datei „%s“ hat kein Tabellenblatt %s."},
    {843, Standard, u"Gewicht"},
    {844, Standard, u"Land"},
    {845, Standard, u"Die Länder werden importiert"},
    {846, Standard, u"Die Preistabelle nennt keine Zone."},
    {900, Standard, u"&Schreibgeschützt öffnen"},
    {901, Standard, u"Kopie &veröffentlichen"},
    {902, Standard, u"Die Preise wurden aktualisiert: Ein anderes Programm hat „%s“ geändert."},
    {903, Standard, u"Die Datei „%s“ liegt auf einem Netzlaufwerk (%s). Dort ist das Sperren von Dateien nicht zuverlässig: Schreiben mehrere Programme zugleich in die Datei, kann sie beschädigt werden. Wenn eine andere Person die Preise pflegt, öffnen Sie die Datei nur zum Lesen."},
    {904, Standard, u"Zum Schreiben öffnen"},
    {905, Standard, u"Die Kopie ist veröffentlicht: „%s“."},
    {906, Standard, u"Die Kopie kann nicht die geöffnete Datei selbst ersetzen. Wählen Sie eine andere Datei."},
    {907, Standard, u"Die Datenbank ist nur zum Lesen geöffnet; Änderungen sind nicht möglich."},
    {908, Standard, u"Die Kopie wird geschrieben"},
};

// A slip in the table (a number twice, one missing, a place row without its standard
// row) would hand some caller the wrong text without anyone noticing; refuse to build.
// The numbers run without a gap within a block; a new block of texts starts at a full
// hundred, so a skipped number inside a block still fails.
constexpr bool TableIsWellFormed()
{
    // block walks TextBlocks, expected is the next Standard number the table must hold, and
    // previous is the number of the row before, which place rows are checked against.
    size_t block = 0;
    int expected = TextBlocks[0].fFirst;
    int previous = 0;
    for (const TDefaultText &row : DefaultTexts) {
        // An empty text is refused because DefaultMenuText returns an empty string for a number it
        // does not know, and the two cases could not be told apart.
        if (row.fText.isEmpty())
            return false;
        if (row.fPlace == Standard) {
            // The unused number has no row: expected steps over it, so the row after it must carry
            // the next number.
            if (expected == UnusedTextIndex)
                ++expected;
            // Past the end of a block the next block begins. After a row 154, a row 200 passes
            // only when 154 is the current block's fLast and 200 is the next block's fFirst.
            // Running out of blocks means the table holds more numbers than the blocks allow.
            if (expected > TextBlocks[block].fLast) {
                if (++block == std::size(TextBlocks))
                    return false;
                expected = TextBlocks[block].fFirst;
            }
            // A duplicate, skipped or misplaced number fails here, because expected has already
            // moved on.
            if (row.fIndex != expected)
                return false;
            ++expected;
        } else if (row.fIndex != previous) {
            return false; // a place row follows the standard row of its own number
        }
        previous = row.fIndex;
    }
    // At the end, the last block must have been reached and filled up to its fLast. A table that
    // stops one row short leaves expected at fLast rather than fLast + 1, and fails.
    return block + 1 == std::size(TextBlocks) && expected == TextBlocks[block].fLast + 1;
}
static_assert(TableIsWellFormed(), "the text table must hold every number of the text blocks (not 28) once each, "
                                   "in order");

const QString DialogTitlePrefix = QStringLiteral("Tarvio! - ");
const QString DialogItemSuffix = QStringLiteral(" ...");

} // namespace

// The numbers accepted are exactly those of TextBlocks except the unused one. The compile-time
// check gives each of them a Standard row, so any number accepted here has a built-in text. A
// number in a gap between two blocks is refused.
bool IsTextIndex(int index)
{
    if (index == UnusedTextIndex)
        return false;
    for (const TTextBlock &block : TextBlocks)
        if (index >= block.fFirst && index <= block.fLast)
            return true;
    return false;
}

// The same numbers that IsTextIndex accepts, in the order of TextBlocks, which the table check
// makes the order of the table too.
QList<int> TextIndices()
{
    QList<int> indices;
    for (const TTextBlock &block : TextBlocks)
        for (int index = block.fFirst; index <= block.fLast; ++index)
            if (index != UnusedTextIndex)
                indices << index;
    return indices;
}

// True for numbers with a row for a place other than Standard, such as 41, whose tariff menu reads
// "Neue &Tarif". False for unknown numbers.
bool DefaultDiffersByPlace(int index)
{
    for (const TDefaultText &row : DefaultTexts)
        if (row.fIndex == index && row.fPlace != Standard)
            return true;
    return false;
}

QString DefaultMenuText(int index, TTextPlace place)
{
    // standard stays null when no Standard row has the number, so an unknown number yields an
    // empty string.
    QStringView standard;
    // The scan cannot stop at the Standard row, because the place row comes after it. Example:
    // (41, TariffMenu) returns "Neue &Tarif", while (41, DialogTitle) finds no such row and
    // returns "Neuer &Tarif".
    for (const TDefaultText &row : DefaultTexts) {
        if (row.fIndex != index)
            continue;
        if (row.fPlace == place)
            return row.fText.toString();
        if (row.fPlace == Standard)
            standard = row.fText;
    }
    return standard.toString();
}

QString DefaultText(int index, TTextPlace place)
{
    // The built-in text as shown, without its marker: 1 gives "Exit" and 79 gives "Alle Preise
    // dieser Zone löschen".
    return StripMnemonic(DefaultMenuText(index, place));
}

bool IsMenuText(int index)
{
    // Decided on the built-in text alone, so a translation cannot turn a plain label into a menu
    // text or back. 12 "Berechnung" has no marker and is not a menu text; 3 "&Open" is one.
    return !MnemonicOf(DefaultMenuText(index)).isNull();
}

QString StripMnemonic(const QString &text)
{
    // A text without '&' is returned as it is.
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    // '&&' stands for one '&'. A single '&' is the marker and disappears, except at the end or
    // before a blank, where it is kept as a sign. "A && B" becomes "A & B", "Q & A" stays, and
    // "E&xit" becomes "Exit".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == u'&' && next == u'&') {
            out += c;
            ++i;
        } else if (c != u'&' || next.isNull() || next.isSpace()) {
            out += c;
        }
    }
    return out;
}

QChar MnemonicOf(const QString &text)
{
    // Follows the same rules as StripMnemonic: a '&&' pair is stepped over as a whole, and a '&'
    // before a blank or at the end marks nothing. The first real marker wins and its character
    // comes back in lower case, so "Tarvio on the &Web" gives 'w'. No marker gives a null QChar.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        const QChar next = text.at(i + 1);
        if (next == u'&') {
            // Skipping the second '&' keeps "&&x" from reading as a marker on x.
            ++i;
            continue;
        }
        if (!next.isSpace())
            return next.toLower();
    }
    return QChar();
}

QString WithFreeMnemonic(const QString &text, QString &taken)
{
    // The text's own '&' signs are doubled first, so they show as signs and the only marker is the
    // one added below.
    QString escaped = text;
    escaped.replace(QStringLiteral("&"), QStringLiteral("&&"));
    // The marker goes before the first letter or digit whose lower-case form is not yet in taken,
    // and that character joins taken, so calls sharing one taken string give each item its own
    // key. Example: taken "z" and "Zone" give "Z&one", and taken becomes "zo". Taken "a" and "A&B"
    // give "A&&&B", which StripMnemonic shows as "A&B" and MnemonicOf reads as 'b'.
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (!c.isLetterOrNumber() || taken.contains(c.toLower()))
            continue;
        taken += c.toLower();
        return escaped.left(i) + u'&' + escaped.mid(i);
    }
    // When every letter and digit is already taken, the text comes back without a marker and taken
    // is unchanged.
    return escaped;
}

QString MenuText(int index, TTextPlace place)
{
    // The marker stays. Only the default depends on place: GetLanguageString receives the number
    // and that default, not the place.
    return GetLanguageString(index, DefaultMenuText(index, place));
}

QString UiText(int index, TTextPlace place)
{
    // A translation's '&' in a text that is no menu's is the sign itself.
    const QString text = MenuText(index, place);
    // A menu text loses its marker here, whether the text is a translation or the default: the
    // built-in "&File" of 2 gives "File".
    return IsMenuText(index) ? StripMnemonic(text) : text;
}

QString TitleText(const QString &text)
{
    return DialogTitlePrefix + text;
}

QString DialogTitle(int index, TTextPlace place)
{
    // With the DialogTitle place, the built-in texts of 77 give the title "Tarvio! - Preis", where
    // UiText(77) would read "Preis bearbeiten".
    return TitleText(UiText(index, place));
}

QString DialogItemText(int index, TTextPlace place)
{
    // The marker is removed and the suffix added: the built-in text of 77 gives "Preis bearbeiten
    // ...".
    return UiText(index, place) + DialogItemSuffix;
}

QString DialogMenuItemText(int index, TTextPlace place)
{
    // Unlike DialogItemText, the marker stays: the built-in text of 61 gives "&Neue Gebühr ...".
    return MenuText(index, place) + DialogItemSuffix;
}

QString ColonLabel(int index)
{
    // The label, already without its marker, fills the '%s' of the ColonLabelText template. A
    // translation of that template therefore decides how the colon is written, instead of the code
    // appending one.
    return UiText(ColonLabelText, UiText(index));
}

// Each '%s' takes the next argument and '%%' gives one '%'. A '%s' with no argument left, or a '%'
// before any other character, stays as written, and arguments left over are dropped. Inserted
// arguments are not scanned again, so a '%s' inside one stays. Example: "Zeile %s, Spalte %s: „%s“
// ist keine Zahl." with {"3", "B"} gives "Zeile 3, Spalte B: „%s“ ist keine Zahl.".
QString FillTemplate(const QString &templateText, const QStringList &arguments)
{
    QString out;
    out.reserve(templateText.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < templateText.size(); ++i) {
        const QChar c = templateText.at(i);
        // A '%' in last position has no partner and is copied.
        if (c == u'%' && i + 1 < templateText.size()) {
            const QChar d = templateText.at(i + 1);
            if (d == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (d == u's' && next < arguments.size()) {
                out += arguments.at(next++);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Every '%s' receives the same argument, so "Zeile %s: %s" with "5" gives "Zeile 5: 5". '%%' still
// gives one '%', and any other '%' is copied.
QString FillTemplate(const QString &templateText, const QString &argument)
{
    QString result;
    result.reserve(templateText.size() + argument.size());
    for (qsizetype i = 0; i < templateText.size(); ++i) {
        const QChar c = templateText.at(i);
        const QChar next = i + 1 < templateText.size() ? templateText.at(i + 1) : QChar();
        if (c == u'%' && next == u's') {
            result += argument;
            ++i;
        } else if (c == u'%' && next == u'%') {
            result += u'%';
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString UiText(int index, const QString &argument, TTextPlace place)
{
    return FillTemplate(UiText(index, place), argument);
}

QString UnitText(int index)
{
    // Numbers 18 to 20 ask for the dimension place, 21 for the weight place and 22 for the
    // currency place; every other number reads as its Standard text.
    switch (index) {
    case 18:
    case 19:
    case 20:
        return UiText(index, UnitDimension);
    case 21:
        return UiText(index, UnitWeight);
    case 22:
        return UiText(index, UnitCurrency);
    default:
        return UiText(index);
    }
}

} // namespace tarvio
