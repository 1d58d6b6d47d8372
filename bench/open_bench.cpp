// The time from accepting the password at the prompt to the grid being painted, and the memory
// of the process before and after opening, for one answers file: the real main window, the
// real prompt and the real grid on the offscreen platform. One file per process, so the
// figures of one size do not carry the memory of another.
//
//   QT_QPA_PLATFORM=offscreen bench_open FILE.pue < password

#include "GuiTestKit.h"

#include "app/FormDesklab.h"
#include "platform/Paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTextStream>

#include <cstdio>

using namespace desklab;

namespace {

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setProgramFolder(QCoreApplication::applicationDirPath());
    const QString path = app.arguments().value(1);
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (path.isEmpty()) {
        std::fputs("uso: bench_open FILE.pue   (contraseña por la entrada)\n", stderr);
        return 2;
    }
    testkit::scriptSeams();
    FormDesklab window;
    window.timer()->stop();
    window.resize(1024, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fputs("la ventana no se mostró\n", stderr);
        return 1;
    }
    QCoreApplication::processEvents();
    const double before = residentMiB();

    QElapsedTimer clock;
    DialogService::queueFileName(path);
    testkit::onDialog(QStringLiteral("FormClaveA"), [&](QDialog* d) {
        testkit::type(d, QStringLiteral("TxtClave"), password);
        clock.start();
        testkit::click(d, QStringLiteral("CmdOk"));
    });
    window.dispatch(QStringLiteral("Abrir"));
    window.grid()->viewport()->repaint();
    const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
    const double after = residentMiB();
    if (!window.isGridShown()) {
        std::fputs("el archivo no se abrió\n", stderr);
        return 1;
    }
    std::printf("workstations=%d open_to_grid_ms=%.1f rss_before_MiB=%.1f rss_after_MiB=%.1f "
                "rows_fetched=%lld\n",
                window.session().Workstations.recordCount(), milliseconds, before, after,
                static_cast<long long>(window.session().Workstations.rowsFetched()));
    window.CloseAnswersFile();
    return 0;
}
