#pragma once

// The print and PDF commands of the cost report and the offer list: the printer dialog,
// the file dialog with a proposed name, and a message in the user's language when the
// printer or the file fails. The page itself comes from the quote document.

#include <QString>

#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace tarvio {

class TQuoteOutput final {
public:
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
    static void Reset();
};

} // namespace tarvio
