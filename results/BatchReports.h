#pragma once

#include "platform/db/Recordset.h"
#include "platform/report/ReportBook.h"
#include "questionnaire/CatalogueItem.h"

#include <QVector>
#include <memory>

namespace desklab {

class AnswersSession;

// The workstation reports of many workstations at once: every workstation of the user's view,
// or of one group, in the grid's order, one report after the other.
namespace BatchReports {

// A recordset of its own over the session's view (the grid's rows and order), narrowed to one
// group when `grupo` is given; the main window's current row does not move.
Recordset selection(AnswersSession& session, const QString* grupo);

// A book of the summary (or complete) report of every row of `selection` (taken over, with its
// filter), each part built when it is needed.
std::unique_ptr<ReportBook> book(bool complete, const QVector<CatalogueItem>& catalogue,
                                 Recordset selection, const QString& currentFile);

// The report of row `row` (0-based) of `selection` as printed: the summary with the number of
// the workstation's photographs, or the complete report with the observations under its
// failed items and the annex of its photographs after the table. Null with a message when it
// cannot be built.
std::unique_ptr<PagedDocument> document(bool complete, const QVector<CatalogueItem>& catalogue,
                                        Recordset* selection, int row, const QString& currentFile,
                                        QString* error);

// "Resumen grupo G puesto N.pdf" or "Completo grupo G puesto N.pdf", with every character a
// file name cannot hold on the usual file systems replaced by "_".
QString fileName(bool complete, const QString& grupo, const QString& numP);

} // namespace BatchReports
} // namespace desklab
