#pragma once

// Every text the user sees is asked for by its number here, never spelled out at the
// place that shows it: the number is what a translation is keyed by, and the built-in
// default (German, English for texts 1 to 11) is what shows when no language is active
// or the active one lacks the text. Each default lives in exactly one place, the table
// in uitexts.cpp.
//
// A handful of texts carry a different default depending on where they are shown (a
// dialog's title is shorter than the menu item that opens it, for instance). The caller
// names the place; a translation, keyed only by number, applies to every place alike.

#include <QString>
#include <QStringList>

namespace tarvio {

constexpr int FirstTextIndex = 1;
constexpr int LastTextIndex = 154;
// Never given out; a translation that carries it is never shown.
constexpr int UnusedTextIndex = 28;
// The blocks of text numbers, ascending; every number of a block is in use except 28.
// A later block starts at a full hundred: 300 onwards names the package lines the
// calculation left out and the zones that gave no offer.
struct TTextBlock {
    int fFirst;
    int fLast;
};
constexpr TTextBlock TextBlocks[] = {{FirstTextIndex, LastTextIndex}, {300, 323}, {700, 708}};

// The price import's texts: what the review shows and why it refuses a file or a row.
constexpr int ImportFileText = 146;          // the file's name and the rows loaded
constexpr int ImportUnusableValueText = 147; // loading stopped at a value out of range
constexpr int ImportNoPriceText = 148;       // OK: a row without a price
constexpr int ImportBadValueText = 149;      // OK: a value that is not a usable number
constexpr int ImportEmptyFileText = 150;     // nothing but blank lines
constexpr int ImportHeaderOnlyText = 151;    // a header and no price lines
constexpr int ImportNotTextText = 152;       // binary content
constexpr int ImportReadingText = 153;       // progress while loading
constexpr int ImportWritingText = 154;       // progress while writing

// Where a text is shown, for the texts whose default differs by place. Every other
// text has the same default in every place, so any place yields it.
enum class TTextPlace {
    // Menu items, hints, labels, headings, messages: the usual wording.
    Standard,
    // The caption of a dialog, after "Tarvio! - ": texts 55 ("Gebühr"), 71 ("Land"),
    // 74 ("Paket") and 77 ("Preis") are shorter there than in menus and headings.
    DialogTitle,
    // The tariff tree's tariff context menu: text 41 reads "Neue Tarif" there.
    TariffMenu,
    // The price import dialog: its delete question (text 89) asks without "wirklich".
    PriceImport,
};

// True for 1 to LastTextIndex except 28 and for the numbers of the later blocks: 1 to
// 108 are the classic texts, the numbers above them texts the program added later.
bool IsTextIndex(int index);

// Every text number in use, ascending.
QList<int> TextIndices();

// True for the texts whose default depends on the place (41, 55, 71, 74, 77, 89).
bool DefaultDiffersByPlace(int index);

// The built-in default of a text at a place; empty for 28 and any number outside the
// blocks.
QString DefaultText(int index, TTextPlace place = TTextPlace::Standard);

// The text in the active language, else its default: the one call every caller uses.
QString UiText(int index, TTextPlace place = TTextPlace::Standard);

// "Tarvio! - " + text: the caption of every window of the program.
QString TitleText(const QString &text);
// The caption of a dialog named by a text. The place defaults to DialogTitle so that
// the fee, country, package and price dialogs get their short titles by themselves.
QString DialogTitle(int index, TTextPlace place = TTextPlace::DialogTitle);

// A menu item or button hint that opens a dialog: the text followed by " ...". The
// texts themselves never carry the dots, so translators leave them out too.
QString DialogItemText(int index, TTextPlace place = TTextPlace::Standard);

// A label of the cost report: the text followed by ":" (texts 48 to 51 and 66).
QString ColonLabel(int index);

// Fills the "%s" of a template with one argument in a single pass, so an argument
// that itself holds "%s" or "%1" (a file path, say) stays as it is. "%%" yields "%";
// any other '%' is kept. A template without "%s" comes back unchanged.
QString FillTemplate(const QString &templateText, const QString &argument);

// Fills the "%s" of a template in order with the arguments, in a single pass; a "%s"
// without an argument left stays as it is, "%%" yields "%".
QString FillTemplate(const QString &templateText, const QStringList &arguments);
// A template text (18 to 22, 108) in the active language, filled with the argument.
QString UiText(int index, const QString &argument, TTextPlace place = TTextPlace::Standard);

// Texts 18 to 22 filled with their unit label as it is now: `UnitDimension` for
// length, width and height, `UnitWeight` for weight, `UnitCurrency` for price. Other
// texts come back as UiText gives them.
QString UnitText(int index);

} // namespace tarvio
