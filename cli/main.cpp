#include "cli/Cli.h"
#include "platform/Version.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt says on standard error that it made up a runtime folder when the session has none; the
// command line keeps standard error for its own messages.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
        return;
    }
    if (qtHandler) {
        qtHandler(type, context, message);
    } else {
        fprintf(stderr, "%s\n", qPrintable(message));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--version") {
        const QByteArray line = desklab::versionLine(QStringLiteral("desklab-cli")).toUtf8();
        std::printf("%s\n", line.constData());
        return 0;
    }
    qtHandler = qInstallMessageHandler(quietHandler);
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
