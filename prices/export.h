#pragma once

// Writing a price list to a semicolon-separated file: the fixed header "Gewicht;Preis;",
// then one line per row with the list's display texts, each line closed by a separator
// and CR LF, in the system's 8-bit encoding without a byte-order mark, the way the
// spreadsheets our users open these files with expect them.

#include "foundation/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

namespace tarvio {

class TPriceList;

// A file that could not be written; file() names it, message() gives the reason.
class ExportError : public TFileProblem {
public:
    using TFileProblem::TFileProblem;
};

// Weight text and price text of one row of the list.
using TPriceRowTexts = std::pair<QString, QString>;

// The rows of a price list as displayed, first to last.
QList<TPriceRowTexts> PriceListTexts(const TPriceList &list);

// The file's content for these rows.
QByteArray PriceExportContent(const QList<TPriceRowTexts> &rows);

// Creates or replaces the file with that content. The old file is replaced only once
// the new one is complete, so a full disk leaves the previous export intact.
void WritePriceExport(const QString &fileName, const QList<TPriceRowTexts> &rows);

// The file name proposed for the export of a zone, from the path shown above the list
// ("A > Standard > Z1" gives "A-Standard-Z1"). Characters that a file name cannot hold
// on one of the systems our users exchange files with become "_", so that a carrier
// named "Bahn/Post" proposes a file and not a folder.
QString ProposedExportName(const QString &pathLabel);

} // namespace tarvio
