/*
 * Runs the current workstation's report commands. Each command checks that the view has
 * workstations, reads the catalogue and builds the summary or the complete report under a wait
 * cursor. It then runs a preview until the preview closes, with the PDF export suggested in the
 * answers file's folder. Catalogue and build failures are thrown as CommandError, which leaves the
 * command at once. The wait cursor's scope ends before the preview opens.
 */
#include "results/ReportCommands.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "answers/Photos.h"
#include "platform/ui/CommandError.h"
#include "platform/ui/ModMsg.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/WaitCursor.h"
#include "questionnaire/Catalogue.h"
#include "results/PhotoAnnex.h"
#include "results/WorkDatabase.h"
#include "results/WorkstationReport.h"

#include <QApplication>
#include <QFileInfo>

namespace desklab {

namespace {

// "Resumen grupo 1 puesto 7": which report of which workstation, for the PDF's name.
QString workstationPdfName(const QString& report, const AnswersSession& session)
{
    // An empty group is left out, giving "Resumen puesto 7"; the number is always appended, even
    // when empty.
    const QString grupo = session.Workstations.text(QStringLiteral("grupo")).trimmed();
    const QString numP = session.Workstations.text(QStringLiteral("num_p")).trimmed();
    QString name = report;
    if (!grupo.isEmpty()) {
        name += QStringLiteral(" grupo ") + grupo;
    }
    return name + QStringLiteral(" puesto ") + numP;
}

} // namespace

bool hasRows(MainWindowAccess* main)
{
    if (main->session().Workstations.recordCount() > 0) {
        return true;
    }
    ModMsg::ShowAlert(QStringLiteral("No hay datos a tratar"));
    return false;
}

QVector<CatalogueItem> readCatalogue()
{
    QVector<CatalogueItem> catalogue;
    DbError error;
    if (!Catalogue::readAll(&catalogue, &error)) {
        // Throwing ends the command here, so callers never see a partial catalogue.
        throw CommandError{error.number, error.description};
    }
    return catalogue;
}

namespace {

// A workstation's complete report with its annex, in the preview as any report.
void showDocument(std::unique_ptr<PagedDocument> document, const ReportDefinition& report,
                  MainWindowAccess* main, const QString& pdfName)
{
    // The preview takes ownership of the document, including its renderer and photo list.
    ReportPreview preview(std::move(document), report.name, report.caption, main->workArea(),
                          main->ownerWidget());
    preview.setErrorHook(&ReportPreview::standardErrorHook);
    const QString& file = main->session().CurrentFile;
    // Without a current file no folder is suggested, and the export starts wherever the preview
    // chooses.
    preview.setPdfSuggestion(file.isEmpty() ? QString() : QFileInfo(file).absolutePath(), pdfName,
                             file);
    preview.exec();
}

} // namespace

void showReport(const ReportDefinition& report, const ReportData& data, MainWindowAccess* main,
                const QString& pdfName)
{
    ReportPreview preview(report, data, main->workArea(), main->ownerWidget());
    preview.setErrorHook(&ReportPreview::standardErrorHook);
    const QString& file = main->session().CurrentFile;
    preview.setPdfSuggestion(file.isEmpty() ? QString() : QFileInfo(file).absolutePath(), pdfName,
                             file);
    preview.exec();
}

void reportResumen(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    AnswersSession& session = main->session();
    ReportDefinition report;
    {
        // The cursor's scope covers only the reading and building, so it is restored before the
        // preview opens.
        WaitCursor wait;
        report =
            WorkstationReport::summary(readCatalogue(), session.Workstations, session.CurrentFile);
        // The photo line is set only when the workstation has photographs; otherwise the label
        // keeps what the layout gave it. The data is empty because the summary is all captions.
        if (const int photos = Photos::count(&session.store(),
                                             session.Workstations.text(QStringLiteral("grupo")),
                                             session.Workstations.text(QStringLiteral("num_p")));
            photos > 0) {
            PhotoAnnex::setPhotoCount(report, photos);
        }
    }
    showReport(report, ReportData(), main, workstationPdfName(QStringLiteral("Resumen"), session));
}

void reportCompleto(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        ModMsg::ShowError(QStringLiteral("Error al crear archivos temporales en Listados"));
        return;
    }
    AnswersSession& session = main->session();
    std::unique_ptr<PhotoAnnex::Document> document;
    ReportDefinition report;
    {
        WaitCursor wait;
        ReportData data;
        DbError error;
        const QVector<CatalogueItem> catalogue = readCatalogue();
        // A build failure skips completeReport; either failure's engine error is thrown, and a
        // document assigned here is the only one shown.
        if (!WorkstationReport::build(true, catalogue, session.Workstations, session.CurrentFile,
                                      &report, &data, &error) ||
            !(document = PhotoAnnex::completeReport(
                  &session.store(), session.Workstations.text(QStringLiteral("grupo")),
                  session.Workstations.text(QStringLiteral("num_p")), catalogue, report, data,
                  &error))) {
            throw CommandError{error.number, error.description};
        }
    }
    // The report still supplies the preview's name and caption after the document has been moved
    // away.
    showDocument(std::move(document), report, main,
                 workstationPdfName(QStringLiteral("Completo"), session));
}

} // namespace desklab
