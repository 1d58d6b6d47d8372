/*
 * Starts the program. The Spanish environment is set before QApplication is built, and the C
 * numeric locale is put back after it. Qt's Spanish translations are installed, the database
 * engine is checked for encryption support, help requests are routed to FormAyuda, and the main
 * window runs. The work database is deleted once the window is gone.
 */
#include "app/ModMain.h"

#include "app/FormAyuda.h"
#include "app/FormDesklab.h"
#include "platform/db/Database.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/PictureStore.h"
#include "results/WorkDatabase.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <clocale>

namespace desklab {

void useSpanishLocale()
{
    // Set before QApplication is built, because its construction reads the locale from the
    // environment.
    qputenv("LC_ALL", "es_ES.UTF-8");
    qputenv("LANG", "es_ES.UTF-8");
    qputenv("LANGUAGE", "es");
}

void keepNeutralNumbers()
{
    // QApplication's construction sets the C library locale from the environment; resetting
    // LC_NUMERIC keeps '.' as the decimal point in C number conversions.
    std::setlocale(LC_NUMERIC, "C");
}

QTranslator* installQtSpanish()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // Parented to the application so it lives as long as it does; on failure it is deleted and
    // null is returned.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_es"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

QString fileArgument(const QStringList& arguments)
{
    // mid(1) skips the program name; the first argument not starting with '-' is taken, so
    // "desklab -x a.pue" gives "a.pue".
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            return argument;
        }
    }
    return {};
}

int Main(int argc, char** argv)
{
    useSpanishLocale();
    QApplication app(argc, argv);
    keepNeutralNumbers();
    // No display name: Qt would append it to every window title, and the captions of the
    // windows are exactly what they are given.
    QApplication::setApplicationName(QStringLiteral("desklab"));
    installQtSpanish();
    initPictureResources();
    // The report work databases that killed runs left hold evaluation results: they go first.
    WorkDatabase::RemoveStale();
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
        // Inside the block, so the window is destroyed before the work database is deleted below.
        FormDesklab window;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            DialogKit::showMaximizedInWorkArea(&window, screen->availableGeometry());
        }
        window.show();
        const QString file = fileArgument(QApplication::arguments());
        if (!file.isEmpty()) {
            // Deferred to the event loop, so the file opens after the window is shown; the window
            // outlives exec, so the captured reference stays valid.
            QTimer::singleShot(0, &window, [&window, file] { window.openGivenFile(file); });
        }
        result = app.exec();
    }
    QString error;
    // Runs after the event loop ends; a failure is reported and does not change the exit code.
    if (!WorkDatabase::DeleteWorkDatabase(&error)) {
        ModMsg::ShowPlain(error);
    }
    return result;
}

} // namespace desklab
