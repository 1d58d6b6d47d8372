#include "cli/Cli.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = desklab::cli::run(app.arguments().mid(1), in, out, err);
    out.flush();
    err.flush();
    return code;
}
