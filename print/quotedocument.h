#pragma once

// The printed page of a quote: one offer with its breakdown, or the comparison of all
// offers. One renderer for the window's print and PDF commands and for the command
// line, so the paper always looks the same. Needs QtGui only, never widgets.
//
// Everything that comes from the database or the entry goes into the document as plain
// text, so a name that looks like markup is printed as it is written.

#include "calc/quotedata.h"
#include "calc/quoteheader.h"

#include <QPageSize>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

namespace tarvio {

// The page of one offer: the sender's letterhead, the "Quote" title with number,
// date, validity, customer and reference (each only when given), the consignment and
// the offer. The carrier's contact data and notes only when the header asks for them.
std::unique_ptr<QTextDocument> BuildOfferDocument(const TQuoteConsignment &consignment, const TQuoteOffer &offer,
                                                  const TQuoteHeader &header, const QLocale &locale = QLocale());
// The same without sender, customer or number, valid for the default span.
std::unique_ptr<QTextDocument> BuildOfferDocument(const TQuoteConsignment &consignment, const TQuoteOffer &offer,
                                                  const QDate &date, const QLocale &locale = QLocale());

// The page of the comparison, offers in the order given (cheapest first), under the
// same letterhead and title as the offer's page.
std::unique_ptr<QTextDocument> BuildComparisonDocument(const TQuoteConsignment &consignment,
                                                       const std::vector<TQuoteListRow> &offers,
                                                       const TQuoteHeader &header, const QLocale &locale = QLocale());
std::unique_ptr<QTextDocument> BuildComparisonDocument(const TQuoteConsignment &consignment,
                                                       const std::vector<TQuoteListRow> &offers, const QDate &date,
                                                       const QLocale &locale = QLocale());

// Letter where the locale measures in inches (the United States and a few more), A4
// everywhere else.
QPageSize DefaultPageSize(const QLocale &locale = QLocale());

// Draws the document on a printer or PDF writer, page after page, with page numbers.
void PrintDocument(const QTextDocument &document, QPagedPaintDevice &device);

// Writes the document as a PDF file on the locale's paper. The file is replaced only
// when the whole PDF was written; false with the system's reason in `error` otherwise.
bool WritePdf(const QTextDocument &document, const QString &fileName, QString &error,
              const QLocale &locale = QLocale());

} // namespace tarvio
