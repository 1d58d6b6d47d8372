#include "app/ModMain.h"

#include "app/FormAyuda.h"
#include "app/FormDesklab.h"
#include "app/ModMsg.h"
#include "platform/Database.h"
#include "platform/DialogService.h"
#include "resources/PictureStore.h"

#include <QApplication>

namespace desklab {

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("desklab"));
    QApplication::setApplicationDisplayName(QStringLiteral("desklab"));
    initPictureResources();
    if (Database::cipherVersion().isEmpty()) {
        ModMsg::ShowError(QStringLiteral("El motor de base de datos no permite cifrar los "
                                         "archivos: la instalación de DESKLAB no es válida."));
        return 1;
    }
    DialogService::setHelpHandler([](QWidget* parent, const DialogService::HelpRequest& r) {
        FormAyuda::run(parent, r.command, r.context, r.searchKey);
    });
    int result;
    {
        FormDesklab window;
        window.showMaximized();
        result = app.exec();
    }
    return result;
}

} // namespace desklab
