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
// New texts take the numbers after the last one of their block; a new block starts at a
// full hundred.
struct TTextBlock {
    int fFirst;
    int fLast;
};
// The charts' words for what they cannot draw, and how to zoom them.
constexpr int ChartTextsFirst = 500;
constexpr int ChartNotCalculatedText = 500; // the comparison before any calculation
constexpr int ChartNothingChosenText = 501; // every offer switched off
constexpr int ChartNoPricesText = 502;      // a zone chart without prices
constexpr int ChartZoomHintText = 503;      // the tooltip that tells how to zoom
constexpr int ChartTextsLast = 503;
// Country codes, rate cards and tariff copies.
constexpr int RateCardFirstText = 800;
constexpr int RateCardLastText = 846;
constexpr TTextBlock TextBlocks[] = {{FirstTextIndex, LastTextIndex}, {200, 212}, {300, 323}, {400, 419},
                                     {ChartTextsFirst, ChartTextsLast}, {700, 731},
                                     {RateCardFirstText, RateCardLastText}, {900, 908}};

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

// The quote a customer is given: its title and the lines that name it, the sender
// block of the preferences and the print step.
constexpr int QuoteTitleText = 400;
constexpr int QuoteNumberText = 401;
constexpr int QuoteValidUntilText = 402;
constexpr int QuoteCustomerText = 403;
constexpr int QuoteReferenceText = 404;
constexpr int QuoteSenderText = 405;     // the preferences' group
constexpr int QuoteCompanyText = 406;
constexpr int QuoteAddressText = 407;
constexpr int QuoteLogoText = 408;
constexpr int QuoteValidForText = 409;
constexpr int QuoteDaysText = 410;       // the unit after the number of days
constexpr int ImageFilesText = 411;      // the logo's file filter
constexpr int LogoUnreadableText = 412;
constexpr int QuoteInternalText = 413;   // the print step's check box
// A price series or import that repeats weights the zone already has.
constexpr int DuplicateWeightsText = 414;
constexpr int DuplicateReplaceText = 415;
constexpr int DuplicateKeepBothText = 416;
constexpr int DuplicateWeightHintText = 417; // the price list's mark
constexpr int ExportTitleText = 418;
// A label before its value: "%s:", in French with the space the language puts there.
constexpr int ColonLabelText = 419;

// One catalogue, many clerks: the File menu's read-only opening and publishing, the
// status line's word on new prices, the warning about network shares.
constexpr int OpenReadOnlyText = 900;     // menu item
constexpr int PublishCopyText = 901;      // menu item and the dialog's title
constexpr int PricesUpdatedText = 902;    // status line; the file's name
constexpr int NetworkShareText = 903;     // the file and the kind of share
constexpr int OpenForWritingText = 904;   // the warning's button
constexpr int PublishedText = 905;        // status line; the copy's path
constexpr int PublishOntoItselfText = 906;
constexpr int ReadOnlyRefusalText = 907;  // status line, for a command that would write
constexpr int PublishingText = 908;       // progress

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

// The built-in default of a text at a place, as every place but a menu shows it; empty
// for 28 and any number outside the blocks.
QString DefaultText(int index, TTextPlace place = TTextPlace::Standard);

// Menus and their items carry a mnemonic: a '&' before the letter that opens them with
// Alt ("&Datei"), "&&" for the sign itself. The menu texts keep it in the table and in
// the translations; everywhere else (a dialog title, a heading, the manual, a PDF) the
// same text shows without it.
// The default with its '&', for a menu.
QString DefaultMenuText(int index, TTextPlace place = TTextPlace::Standard);
// True for the texts that name a menu or a menu item: those whose default has a mnemonic.
bool IsMenuText(int index);
// The text without its mnemonic mark, as Qt shows it: "&Datei" -> "Datei", "A&&B" ->
// "A&B"; a '&' before a blank or at the end stays.
QString StripMnemonic(const QString &text);
// The letter a '&' marks in `text`, in lower case; a null character without one.
QChar MnemonicOf(const QString &text);
// `text` as a menu item whose mnemonic is its first letter that is not in `taken`, for
// names that come from outside the text table (a language's own name). A '&' of the name
// stays a plain sign. The letter chosen is added to `taken`.
QString WithFreeMnemonic(const QString &text, QString &taken);

// The text in the active language, else its default: the one call every caller uses.
// A menu text comes without its mnemonic.
QString UiText(int index, TTextPlace place = TTextPlace::Standard);
// A menu's or menu item's text in the active language, with its mnemonic.
QString MenuText(int index, TTextPlace place = TTextPlace::Standard);

// "Tarvio! - " + text: the caption of every window of the program.
QString TitleText(const QString &text);
// The caption of a dialog named by a text. The place defaults to DialogTitle so that
// the fee, country, package and price dialogs get their short titles by themselves.
QString DialogTitle(int index, TTextPlace place = TTextPlace::DialogTitle);

// A menu item or button hint that opens a dialog: the text followed by " ...". The
// texts themselves never carry the dots, so translators leave them out too.
QString DialogItemText(int index, TTextPlace place = TTextPlace::Standard);
// The same for a menu item: with its mnemonic.
QString DialogMenuItemText(int index, TTextPlace place = TTextPlace::Standard);

// A label before its value: the text followed by ":" as the language writes it (in
// French after a no-break space: "Date :").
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
