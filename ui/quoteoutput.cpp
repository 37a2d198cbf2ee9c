/*
 * Runs a quote's print and PDF commands through three replaceable dialog functions. For the rest
 * of the program's run it remembers two things: the last answers of the print step and the folder
 * of the last PDF. AskQuoteDetails fills the shared details, CurrentHeader copies them into a
 * header, and Print or SavePdf then output a document built by the caller. Reset puts the real
 * dialogs back into the seams.
 */
#include "ui/quoteoutput.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/uitexts.h"
#include "print/quotedocument.h"
#include "ui/messages.h"
#include "ui/quotedetailsdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextDocument>

namespace tarvio {

namespace {

// Where the last PDF went: the next one is proposed beside it.
QString gLastPdfFolder;
// Shared by AskQuoteDetails, Details and CurrentHeader; it starts with empty texts and fInternal
// false.
TQuoteDetails gDetails;

bool RunPrintDialog(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(DialogTitle(126));
    return dialog.exec() == QDialog::Accepted;
}

QString RunSaveDialog(QWidget *parent, const QString &proposedPath)
{
    // Opens in the proposed path's folder with the file name preselected; the default suffix adds
    // .pdf to a name typed without one.
    QFileDialog dialog(parent, DialogTitle(127), QFileInfo(proposedPath).absolutePath(),
                       UiText(134) + QStringLiteral(" (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QFileInfo(proposedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::function<bool(QWidget *, QPrinter &)> TQuoteOutput::AskPrinter = RunPrintDialog;
std::function<QString(QWidget *, const QString &)> TQuoteOutput::AskPdfFileName = RunSaveDialog;
std::function<bool(QWidget *, TQuoteDetails &, bool)> TQuoteOutput::AskDetails = RunQuoteDetailsDialog;

void TQuoteOutput::Reset()
{
    AskPrinter = RunPrintDialog;
    AskPdfFileName = RunSaveDialog;
    AskDetails = RunQuoteDetailsDialog;
}

bool TQuoteOutput::AskQuoteDetails(QWidget *parent, bool offerPage)
{
    // Works on a copy, so a cancelled dialog leaves the stored answers unchanged.
    TQuoteDetails details = gDetails;
    if (!AskDetails(parent, details, offerPage))
        return false;
    gDetails = details;
    return true;
}

TQuoteDetails &TQuoteOutput::Details()
{
    return gDetails;
}

TQuoteHeader TQuoteOutput::CurrentHeader()
{
    TQuoteHeader header = MakeQuoteHeader(GlobalSettings, QDate::currentDate());
    // Only these four fields come from the print step; the rest of the header comes from
    // MakeQuoteHeader.
    header.fCustomer = gDetails.fCustomer;
    header.fReference = gDetails.fReference;
    header.fNumber = gDetails.fNumber;
    header.fInternal = gDetails.fInternal;
    return header;
}

void TQuoteOutput::Print(QWidget *parent, const QTextDocument &document)
{
    // The paper is the one the printer (or, without one, the locale) says.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.metaInformation(QTextDocument::DocumentTitle));
    if (!AskPrinter(parent, printer))
        return;
    PrintDocument(document, printer);
    // The printer state is checked after printing, so an error is reported, while a cancelled
    // printer dialog returns earlier without a message.
    if (printer.printerState() == QPrinter::Error)
        TMessages::Error(parent, UiText(138));
}

void TQuoteOutput::SavePdf(QWidget *parent, const QTextDocument &document, const QString &proposal)
{
    QString folder = gLastPdfFolder;
    // On the first call, or when the remembered folder no longer exists, the documents folder is
    // proposed instead.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fileName = AskPdfFileName(parent, QDir(folder).filePath(proposal));
    if (fileName.isEmpty())
        return;
    QString error;
    if (!WritePdf(document, fileName, error)) {
        // the sentence in the user's language, the system's reason below it
        TMessages::Error(parent, UiText(133, QDir::toNativeSeparators(fileName)) + u'\n' + error);
        return;
    }
    // The folder is remembered only after a successful write, so a path that failed is not
    // proposed again.
    gLastPdfFolder = QFileInfo(fileName).absolutePath();
}

} // namespace tarvio
