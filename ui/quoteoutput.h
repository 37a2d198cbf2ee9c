#pragma once

// The print and PDF commands of the cost report and the offer list: the printer dialog,
// the file dialog with a proposed name, and a message in the user's language when the
// printer or the file fails. The page itself comes from the quote document.

#include "calc/quoteheader.h"

#include <QString>

#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace tarvio {

// What the print step asks for each quote. Kept until the program ends, so a series of
// quotes for one customer is typed once.
struct TQuoteDetails {
    QString fCustomer;
    QString fReference;
    QString fNumber;
    bool fInternal = false; // the carrier's notes and contact data on the page
};

class TQuoteOutput final {
public:
    // The print step: customer, reference and quote number, and for the page of one
    // offer (`offerPage`) whether the carrier's notes and contact data go on it.
    // false: the user cancelled, and nothing is printed. Stores the answers.
    static bool AskQuoteDetails(QWidget *parent, bool offerPage);
    // The answers of the last print step.
    static TQuoteDetails &Details();
    // The header of a quote printed now: the sender and validity of the preferences,
    // today's date and the last answers of the print step.
    static TQuoteHeader CurrentHeader();

    // Asks for the printer (false: the user cancelled) and prints the page on it.
    static void Print(QWidget *parent, const QTextDocument &document);
    // Asks for a file, proposing `proposal` in the folder last used (else the
    // documents folder), and writes the page there as PDF.
    static void SavePdf(QWidget *parent, const QTextDocument &document, const QString &proposal);

    // Seams, so that no test waits on a modal dialog: the printer dialog (true: print),
    // and the save dialog (the chosen path; empty: cancelled). Reset() restores the
    // real dialogs.
    static std::function<bool(QWidget *parent, QPrinter &printer)> AskPrinter;
    static std::function<QString(QWidget *parent, const QString &proposedPath)> AskPdfFileName;
    // The print step's dialog (true: go on), filling the details in place.
    static std::function<bool(QWidget *parent, TQuoteDetails &details, bool offerPage)> AskDetails;
    static void Reset();
};

} // namespace tarvio
