#include "app/FormAbout.h"
#include "app/FormDesklab.h"
#include "charts/FormGraficos.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/FormAutoevaluacion.h"
#include "questionnaire/FormCuestionario.h"
#include "register/FormBorrar.h"
#include "register/FormWorkstation.h"
#include "results/FormPlanAccion.h"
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

QPrinter& programPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

} // namespace

// The command table: every tool key that has an action. Tools that only open a sub-band have
// none.
void FormDesklab::installCommands()
{
    setCommand(QStringLiteral("Abrir"), [this] { aarchivo_Click(); });
    setCommand(QStringLiteral("CerrarArchivo"), [this] { CloseAnswersFile(); });
    setCommand(QStringLiteral("Salir"), [this] { close(); });
    setCommand(QStringLiteral("Salir2"), [this] { CloseAnswersFile(); });
    setCommand(QStringLiteral("Cuestionario"),
               [this] { m_bar->popUp(QStringLiteral("mnuCues"), QStringLiteral("Cuestionario")); });
    setCommand(QStringLiteral("Resultados"),
               [this] { m_bar->popUp(QStringLiteral("mnuLista"), QStringLiteral("Resultados")); });
    setCommand(QStringLiteral("Utili"),
               [this] { m_bar->popUp(QStringLiteral("mnuUtil"), QStringLiteral("Utili")); });
    setCommand(QStringLiteral("Combinar"), [this] { showFormComb(this); });
    setCommand(QString::fromUtf8("seña"), [this] { showFormNew(this); });
    for (const Section& section : Catalogue::sections()) {
        const int number = section.number;
        setCommand(section.commandKey, [this, number] { showFormCuestionario(this, number); });
    }
    setCommand(QStringLiteral("Anyadir"), [this] { showFormAnyadir(this); });
    setCommand(QStringLiteral("Modificar"), [this] { showFormModificar(this); });
    setCommand(QStringLiteral("Borrar"), [this] { showFormBorrar(this); });
    setCommand(QStringLiteral("Access"), [this] { showFormExport(this); });
    setCommand(QStringLiteral("Texto"), [this] { showFormTexto(this); });
    setCommand(QStringLiteral("Importar"), [this] { showFormImp(this); });
    setCommand(QStringLiteral("Resumen"), [this] { reportResumen(this); });
    setCommand(QStringLiteral("Completo"), [this] { reportCompleto(this); });
    setCommand(QStringLiteral("ResumenVarios"), [this] { reportResumenVarios(this); });
    setCommand(QStringLiteral("CompletoVarios"), [this] { reportCompletoVarios(this); });
    setCommand(QStringLiteral("Graficos"), [this] { showFormGraficos(this); });
    setCommand(QStringLiteral("ResuCole"), [this] { reportResuCole(this); });
    setCommand(QStringLiteral("ComCole"), [this] { reportComCole(this); });
    setCommand(QStringLiteral("IncuUnItem"), [this] { reportIncuUnItem(this); });
    setCommand(QStringLiteral("IncuItems"), [this] { reportIncuItems(this); });
    setCommand(QStringLiteral("Todos"), [this] { listingTodos(this); });
    setCommand(QStringLiteral("Grupos"), [this] { listingGrupos(this); });
    setCommand(QStringLiteral("PlanAccion"), [this] { showFormPlanAccion(this); });
    setCommand(QStringLiteral("Autoevaluacion"), [this] {
        m_bar->popUp(QStringLiteral("mnuAutoeval"), QStringLiteral("Autoevaluacion"));
    });
    setCommand(QStringLiteral("AutoFormularios"), [this] { prepareSelfAssessmentForms(this); });
    setCommand(QStringLiteral("AutoImportar"), [this] { importSelfAssessments(this); });
    setCommand(QStringLiteral("AutoLista"), [this] { showFormAutoevaluaciones(this); });
    setCommand(QStringLiteral("Aclara"), [this] { showHelp(1, 33); });
    setCommand(QStringLiteral("contenido"), [this] { showHelp(11, 0); });
    setCommand(QStringLiteral("indice"), [this] { showHelp(11, 0, QString()); });
    setCommand(QStringLiteral("confimp"), [this] {
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            ModMsg::ShowNoPrinter();
            return;
        }
        DialogService::printerSetup(this, &programPrinter());
    });
    setCommand(QStringLiteral("acerca"), [this] {
        FormAbout about(this);
        about.exec();
    });
}

} // namespace desklab
