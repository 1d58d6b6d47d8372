#include "cli/Cli.h"

#include <QGuiApplication>

#include <memory>

int main(int argc, char** argv)
{
    // Reports are painted with fonts, which needs a GUI application; the command line never
    // shows a window, so it paints offscreen.
    const bool paints =
        argc > 1 && (QByteArray(argv[1]) == "report" || QByteArray(argv[1]) == "chart");
    std::unique_ptr<QCoreApplication> app;
    if (paints) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = desklab::cli::run(app->arguments().mid(1), in, out, err);
    out.flush();
    err.flush();
    return code;
}
