/*
 * Binds each tool key of the main window's command bar to the action it runs, through
 * FormDesklab::setCommand with lambdas that capture the window. installCommands sets the file,
 * pop-up, questionnaire-section, help, printer-setup and About commands itself, and hands the
 * register and results keys to two helpers that take the same window. Each catalogue section gets
 * its own key, bound to that section's number. The printer that the printer-setup command edits is
 * one object created on first use and kept for the rest of the run.
 */
#include "app/FormAbout.h"
#include "answers/FormNuevaEvaluacion.h"
#include "app/FormDesklab.h"
#include "charts/FormGraficos.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/FormAutoevaluacion.h"
#include "questionnaire/FormCuestionario.h"
#include "questionnaire/FormFotografias.h"
#include "register/FormBorrar.h"
#include "register/FormWorkstation.h"
#include "results/FormPlanAccion.h"
#include "results/HistoryDialogs.h"
#include "results/HistoryWindows.h"
#include "results/ListCommands.h"
#include "results/ManyReportCommands.h"
#include "results/ReportCommands.h"
#include "utilities/FormComb.h"
#include "utilities/FormExport.h"
#include "utilities/FormImp.h"
#include "utilities/FormNew.h"
#include "utilities/FormTexto.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace desklab {

namespace {

// A function-local static: it is built with high resolution on the first call and lives until the
// program exits, so settings chosen in printer setup carry over to the next time the dialog opens.
QPrinter& programPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

} // namespace

// The command table: every tool key that has an action. Tools that only open a sub-band have
// none.
namespace {

// The workstation register's windows and the exchange with other files.
void installRegisterCommands(FormDesklab* w)
{
    w->setCommand(QStringLiteral("Anyadir"), [w] { showFormAnyadir(w); });
    w->setCommand(QStringLiteral("Modificar"), [w] { showFormModificar(w); });
    w->setCommand(QStringLiteral("Borrar"), [w] { showFormBorrar(w); });
    w->setCommand(QStringLiteral("Fotografias"),
                  [w] { showFormFotografias(w->session(), QString(), w); });
    // The questionnaire opens only when startNewVisit returns true. It opens at the first section
    // that Catalogue::sections lists, the same way a section key opens its own number.
    w->setCommand(QStringLiteral("NuevaEval"), [w] {
        if (startNewVisit(w)) {
            showFormCuestionario(w, Catalogue::sections().first().number);
        }
    });
    w->setCommand(QStringLiteral("ProximaEval"), [w] { showFormProximaEvaluacion(w); });
    w->setCommand(QStringLiteral("Access"), [w] { showFormExport(w); });
    w->setCommand(QStringLiteral("Texto"), [w] { showFormTexto(w); });
    w->setCommand(QStringLiteral("Importar"), [w] { showFormImp(w); });
}

// Reports, charts, lists and the action plan.
void installResultsCommands(FormDesklab* w)
{
    w->setCommand(QStringLiteral("Resumen"), [w] { reportResumen(w); });
    w->setCommand(QStringLiteral("Completo"), [w] { reportCompleto(w); });
    w->setCommand(QStringLiteral("ResumenVarios"), [w] { reportResumenVarios(w); });
    w->setCommand(QStringLiteral("CompletoVarios"), [w] { reportCompletoVarios(w); });
    w->setCommand(QStringLiteral("Graficos"), [w] { showFormGraficos(w); });
    w->setCommand(QStringLiteral("ResuCole"), [w] { reportResuCole(w); });
    w->setCommand(QStringLiteral("ComCole"), [w] { reportComCole(w); });
    w->setCommand(QStringLiteral("IncuUnItem"), [w] { reportIncuUnItem(w); });
    w->setCommand(QStringLiteral("IncuItems"), [w] { reportIncuItems(w); });
    w->setCommand(QStringLiteral("Todos"), [w] { listingTodos(w); });
    w->setCommand(QStringLiteral("Grupos"), [w] { listingGrupos(w); });
    w->setCommand(QStringLiteral("PlanAccion"), [w] { showFormPlanAccion(w); });
    // Like the three pop-up commands in installCommands, this key runs no action of its own: it
    // pops up the named menu and passes its own key as the second argument.
    w->setCommand(QStringLiteral("Autoevaluacion"), [w] {
        w->bar()->popUp(QStringLiteral("mnuAutoeval"), QStringLiteral("Autoevaluacion"));
    });
    w->setCommand(QStringLiteral("AutoFormularios"), [w] { prepareSelfAssessmentForms(w); });
    w->setCommand(QStringLiteral("AutoImportar"), [w] { importSelfAssessments(w); });
    w->setCommand(QStringLiteral("AutoLista"), [w] { showFormAutoevaluaciones(w); });
    w->setCommand(QStringLiteral("Evolucion"), [w] { reportEvolucion(w); });
    w->setCommand(QStringLiteral("EvalAnterior"), [w] { reportEvaluacionAnterior(w); });
    w->setCommand(QStringLiteral("EvolucionCole"), [w] { reportEvolucionColectiva(w); });
    w->setCommand(QStringLiteral("GraficoEvolucion"), [w] { showFormGraficosEvolucion(w); });
    w->setCommand(QStringLiteral("Pendientes"), [w] { showFormPendientes(w); });
    w->setCommand(QStringLiteral("OpcionesArchivo"), [w] { showFormOpcionesArchivo(w); });
}

} // namespace

void FormDesklab::installCommands()
{
    // Abrir and AbrirServidor are two ways of opening answers, from a file and from a server, and
    // both are handled by the window's own slots.
    setCommand(QStringLiteral("Abrir"), [this] { aarchivo_Click(); });
    setCommand(QStringLiteral("AbrirServidor"), [this] { abrirServidor_Click(); });
    setCommand(QStringLiteral("CerrarArchivo"), [this] { CloseAnswersFile(); });
    // Salir closes the main window, while Salir2 only closes the answers file, the same as
    // CerrarArchivo.
    setCommand(QStringLiteral("Salir"), [this] { close(); });
    setCommand(QStringLiteral("Salir2"), [this] { CloseAnswersFile(); });
    setCommand(QStringLiteral("Cuestionario"),
               [this] { m_bar->popUp(QStringLiteral("mnuCues"), QStringLiteral("Cuestionario")); });
    setCommand(QStringLiteral("Resultados"),
               [this] { m_bar->popUp(QStringLiteral("mnuLista"), QStringLiteral("Resultados")); });
    setCommand(QStringLiteral("Utili"),
               [this] { m_bar->popUp(QStringLiteral("mnuUtil"), QStringLiteral("Utili")); });
    setCommand(QStringLiteral("Combinar"), [this] { showFormComb(this); });
    // The key contains a non-ASCII letter. It is decoded from the literal's UTF-8 bytes, so it
    // matches the bar's key only if the source file is saved as UTF-8.
    setCommand(QString::fromUtf8("seña"), [this] { showFormNew(this); });
    for (const Section& section : Catalogue::sections()) {
        // The number is copied into a local and captured by value, so each section's lambda keeps
        // its own number after the loop variable goes out of scope.
        const int number = section.number;
        setCommand(section.commandKey, [this, number] { showFormCuestionario(this, number); });
    }
    // The helpers bind the register and results keys on this same window, after the file and
    // section keys above.
    installRegisterCommands(this);
    installResultsCommands(this);
    setCommand(QStringLiteral("Aclara"), [this] { showHelp(1, 33); });
    setCommand(QStringLiteral("contenido"), [this] { showHelp(11, 0); });
    setCommand(QStringLiteral("indice"), [this] { showHelp(11, 0, QString()); });
    setCommand(QStringLiteral("confimp"), [this] {
        // With no printer installed, the setup dialog is not opened; a message is shown instead.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            ModMsg::ShowNoPrinter();
            return;
        }
        DialogService::printerSetup(this, &programPrinter());
    });
    setCommand(QStringLiteral("acerca"), [this] {
        // A modal dialog on the stack: exec blocks until it closes, and the dialog is destroyed
        // when the lambda returns.
        FormAbout about(this);
        about.exec();
    });
}

} // namespace desklab
