#include "results/ReportCommands.h"

#include "app/CommandError.h"
#include "app/FormDesklab.h"
#include "app/ModMsg.h"
#include "platform/ReportPreview.h"
#include "questionnaire/Catalogue.h"
#include "results/WorkDatabase.h"
#include "results/WorkstationReport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace desklab {

namespace {

// The desktop without the task bar.
QRect GetWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool hasRows(FormDesklab* main)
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

void showReport(const ReportDefinition& report, const ReportData& data, QWidget* parent)
{
    ReportPreview preview(report, data, GetWorkArea(), parent);
    preview.setErrorHook(&ReportPreview::standardErrorHook);
    preview.exec();
}

void reportResumen(FormDesklab* main)
{
    if (!hasRows(main)) {
        return;
    }
    AnswersSession& session = main->session();
    ReportDefinition report;
    {
        WaitCursor wait;
        report = WorkstationReport::summary(readCatalogue(), session.Workstations,
                                            session.CurrentFile);
    }
    showReport(report, ReportData(), main);
}

void reportCompleto(FormDesklab* main)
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
