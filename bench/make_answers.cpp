// Makes an encrypted answers file of COUNT workstations, with its key file, for the timed runs
// of large_files.sh. The password is read from standard input, as desklab-cli reads it.
// Workstations are numbered from FIRST (default 0): a file made from COUNT merges into one
// made from 0 without a repeated workstation.

#include "AnswersGenerator.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool number = false;
    const int count = args.value(2).toInt(&number);
    bool firstNumber = true;
    const int first = args.size() > 3 ? args.value(3).toInt(&firstNumber) : 0;
    if (args.size() < 3 || args.size() > 4 || !number || count < 0 || !firstNumber ||
        first < 0) {
        std::fputs("uso: bench_make_answers FILE.pue COUNT [FIRST]   (contraseña por la entrada)\n",
                   stderr);
        return 2;
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (!desklab::bench::generateAnswersFile(args[1], password, count, 488, first)) {
        std::fputs("no se pudo crear el archivo\n", stderr);
        return 1;
    }
    return 0;
}
