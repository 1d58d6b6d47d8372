/*
 * Prints the summary or complete report of every workstation of a group, or of the whole view,
 * into one book. reportVarios asks for the group and reads the selection. It takes the part titles
 * from the recordset before moving it into the book, then paginates the book under a progress
 * dialog. Last, it opens the preview with a suggested PDF folder and name.
 */
#include "results/ManyReportCommands.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/CommandError.h"
#include "platform/ui/ModMsg.h"
#include "platform/report/ReportPreview.h"
#include "results/BatchReports.h"
#include "results/FormGrupo.h"
#include "results/GroupChoice.h"
#include "results/ReportCommands.h"
#include "results/WorkDatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace desklab {

namespace {

// The title of each workstation in the preview's list: group, number and name.
QStringList partTitles(Recordset& rows)
{
    QStringList titles;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        // Each title is GRUPO, NUM_P and PUESTO trimmed, for example "3 / 12  Recepción".
        titles << QStringLiteral("%1 / %2  %3")
                      .arg(rows.text(QStringLiteral("GRUPO")).trimmed(),
                           rows.text(QStringLiteral("NUM_P")).trimmed(),
                           rows.text(QStringLiteral("PUESTO")).trimmed());
    }
    // Rewinds the recordset, because it is moved into the book next and is read again from its
    // first row.
    rows.moveFirst();
    return titles;
}

// Lays every workstation's report out under a progress dialog; false when the user cancels.
bool prepare(ReportBook* book, QWidget* owner)
{
    // The range runs from 0 to the number of parts; paginate reports how many have been laid out
    // so far.
    QProgressDialog progress(QStringLiteral("Preparando los informes de los puestos…"),
                             QStringLiteral("&Cancelar"), 0, book->partCount(), owner);
    progress.setObjectName(QStringLiteral("PrgInformes"));
    progress.setWindowTitle(QStringLiteral("DESKLAB"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when pagination lasts longer than 300 ms.
    progress.setMinimumDuration(300);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool done = book->paginate(
        [&progress](int count) {
            progress.setValue(count);
            QCoreApplication::processEvents();
            // The callback answers false once Cancelar has been pressed.
            return !progress.wasCanceled();
        },
        &error);
    // The cursor is restored before the throw or the return, so it never stays as an hourglass.
    QApplication::restoreOverrideCursor();
    // A false result without a cancel is a layout failure, thrown as an internal CommandError with
    // paginate's message. A cancel ends the command silently.
    if (!done && !progress.wasCanceled()) {
        throw CommandError{CommandError::Internal, error};
    }
    return done;
}

void reportVarios(MainWindowAccess* main, bool complete)
{
    AnswersSession& session = main->session();
    if (!hasRows(main)) {
        return;
    }
    const std::optional<GroupChoice::Answer> chosen = FormGrupo::ask(main);
    if (!chosen) {
        return;
    }
    const GroupChoice::Answer& answer = *chosen;
    // A null group pointer selects every group.
    Recordset rows = BatchReports::selection(session, answer.all ? nullptr : &answer.grupo);
    if (rows.recordCount() == 0) {
        ModMsg::ShowAlert(QStringLiteral("No hay datos a tratar"));
        return;
    }
    // Only the complete report needs the work database, so the summary never checks it.
    if (complete && !WorkDatabase::EnsureWorkDatabase()) {
        ModMsg::ShowError(QStringLiteral("Error al crear archivos temporales en Listados"));
        return;
    }
    const QVector<CatalogueItem> catalogue = readCatalogue();
    const QStringList titles = partTitles(rows);
    std::unique_ptr<ReportBook> book =
        BatchReports::book(complete, catalogue, std::move(rows), session.CurrentFile);
    book->setPartTitles(titles);
    const QString caption = complete ? QStringLiteral("Informe completo de varios puestos")
                                     : QStringLiteral("Resumen de varios puestos");
    book->setTitle(caption);
    if (!prepare(book.get(), main->ownerWidget())) {
        return;
    }
    ReportPreview preview(std::move(book),
                          complete ? QStringLiteral("DRCompVarios")
                                   : QStringLiteral("DRResumenVarios"),
                          caption, main->workArea(), main->ownerWidget());
    preview.setErrorHook(&ReportPreview::standardErrorHook);
    preview.setPdfSuggestion(QFileInfo(session.CurrentFile).absolutePath(),
                             QStringLiteral("%1 %2").arg(
                                 complete ? QStringLiteral("Completo") : QStringLiteral("Resumen"),
                                 answer.all ? QStringLiteral("todos los puestos")
                                            : QStringLiteral("grupo ") + answer.grupo),
                             session.CurrentFile);
    // The preview now holds the book; exec returns when the preview is closed.
    preview.exec();
}

} // namespace

void reportResumenVarios(MainWindowAccess* main)
{
    reportVarios(main, false);
}

void reportCompletoVarios(MainWindowAccess* main)
{
    reportVarios(main, true);
}

} // namespace desklab
