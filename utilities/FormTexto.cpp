/*
 * Binds the shared export form to the text export: on accept, the open session's workstation rows
 * are written to the chosen .txt file.
 */
#include "utilities/FormTexto.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "utilities/Export.h"

namespace desklab {

FormTexto::FormTexto(MainWindowAccess* main, QWidget* parent)
    : ExportForm(main, QStringLiteral("Exportar a un archivo de Texto"),
                 QStringLiteral("Archivo de texto|*.txt"), QStringLiteral("*.txt"), parent)
{
    setObjectName(QStringLiteral("FormTexto"));
    finishLayout();
}

void FormTexto::onAccept()
{
    const Recordset& rows = main()->session().Workstations;
    if (runExport([&](const Progress& progress) {
            return Export::ExportToText(rows, chosenPath(), progress, replacedCounter());
        })) {
        // The dialog closes only when runExport answers true; otherwise the form stays open.
        accept();
    }
}

void showFormTexto(MainWindowAccess* main)
{
    FormTexto form(main, main->ownerWidget());
    form.exec();
}

} // namespace desklab
