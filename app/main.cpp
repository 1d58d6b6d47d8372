/*
 * Program entry. A single argument of --version, --help or -h is answered on standard output and
 * ends the process before any window system starts; every other command line goes to
 * desklab::Main.
 */
#include "app/ModMain.h"
#include "platform/Version.h"

#include <cstdio>
#include <cstring>

namespace {

// "--version" and "--help" answer before any window system is needed, so that they work
// without a display.
int answerWithoutWindows(const char* argument)
{
    if (std::strcmp(argument, "--version") == 0) {
        std::printf("%s\n", desklab::versionLine(QStringLiteral("desklab")).toUtf8().constData());
        return 0;
    }
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        std::printf("%s", "uso: desklab [ARCHIVO.pue | ARCHIVO.PTO]\n"
                          "  ARCHIVO.pue  abre el archivo de respuestas (pide la contraseña)\n"
                          "  ARCHIVO.PTO  lo importa desde la versión 1 (ventana de importación)\n"
                          "  --version    muestra la versión\n");
        return 0;
    }
    // -1 means the argument was not answered here; the 0 results are exit statuses.
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Only a command line with exactly one argument is checked, so "desklab FILE --version" goes
    // to Main.
    if (argc == 2) {
        const int answered = answerWithoutWindows(argv[1]);
        if (answered >= 0) {
            return answered;
        }
    }
    return desklab::Main(argc, argv);
}
