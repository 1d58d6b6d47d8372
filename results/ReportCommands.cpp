#include "results/ReportCommands.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/CommandError.h"
#include "platform/ModMsg.h"
#include "platform/ReportPreview.h"
#include "questionnaire/Catalogue.h"
#include "results/WorkDatabase.h"
#include "results/WorkstationReport.h"

#include <QApplication>

namespace desklab {

namespace {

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
        throw CommandError{error.number, error.description};
    }
    return catalogue;
}

struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void showReport(const ReportDefinition& report, const ReportData& data, MainWindowAccess* main)
{
    ReportPreview preview(report, data, main->workArea(), main->ownerWidget());
    preview.setErrorHook(&ReportPreview::standardErrorHook);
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
        WaitCursor wait;
        report =
            WorkstationReport::summary(readCatalogue(), session.Workstations, session.CurrentFile);
    }
    showReport(report, ReportData(), main);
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
    ReportDefinition report;
    ReportData data;
    {
        WaitCursor wait;
        DbError error;
        if (!WorkstationReport::build(true, readCatalogue(), session.Workstations,
                                      session.CurrentFile, &report, &data, &error)) {
            throw CommandError{error.number, error.description};
        }
    }
    showReport(report, data, main);
}

} // namespace desklab
