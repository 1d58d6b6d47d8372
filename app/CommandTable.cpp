#include "app/FormAbout.h"
#include "app/FormDesklab.h"
#include "charts/FormGraficos.h"
#include "platform/ModMsg.h"
#include "platform/CommandBar.h"
#include "platform/DialogService.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/FormCuestionario.h"
#include "register/FormBorrar.h"
#include "register/FormWorkstation.h"
#include "results/FormPlanAccion.h"
#include "results/ReportCommands.h"

#include <QPrinter>

namespace desklab {

namespace {

void notYetAvailable()
{
    ModMsg::ShowInfo(QStringLiteral("Esta opción todavía no está disponible en esta versión."));
}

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
    for (const char* key :
         {"ResuCole", "ComCole", "IncuUnItem",
          "IncuItems", "Todos", "Grupos", "Texto", "Access", "Importar", "Combinar"}) {
        setCommand(QLatin1String(key), notYetAvailable);
    }
    setCommand(QString::fromUtf8("seña"), notYetAvailable);
    for (const Section& section : Catalogue::sections()) {
        const int number = section.number;
        setCommand(section.commandKey, [this, number] { showFormCuestionario(this, number); });
    }
    setCommand(QStringLiteral("Anyadir"), [this] { showFormAnyadir(this); });
    setCommand(QStringLiteral("Modificar"), [this] { showFormModificar(this); });
    setCommand(QStringLiteral("Borrar"), [this] { showFormBorrar(this); });
    setCommand(QStringLiteral("Resumen"), [this] { reportResumen(this); });
    setCommand(QStringLiteral("Completo"), [this] { reportCompleto(this); });
    setCommand(QStringLiteral("Graficos"), [this] { showFormGraficos(this); });
    setCommand(QStringLiteral("PlanAccion"), [this] { showFormPlanAccion(this); });
    setCommand(QStringLiteral("Aclara"), [this] { showHelp(1, 33); });
    setCommand(QStringLiteral("contenido"), [this] { showHelp(11, 0); });
    setCommand(QStringLiteral("indice"), [this] { showHelp(11, 0, QString()); });
    setCommand(QStringLiteral("confimp"),
               [this] { DialogService::printerSetup(this, &programPrinter()); });
    setCommand(QStringLiteral("acerca"), [this] {
        FormAbout about(this);
        about.exec();
    });
}

} // namespace desklab
