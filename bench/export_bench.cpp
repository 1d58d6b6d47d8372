// Timed run of one export over a large answers file: the time of the export and the peak
// memory of the process before and after it, so each format is measured in a process of its
// own:  bench_export db|xlsx|txt [COUNT]
#include "AnswersGenerator.h"

#include "answers/AnswersSession.h"
#include "questionnaire/Catalogue.h"
#include "utilities/Export.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace desklab;

namespace {

// Peak resident memory of the process so far, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString format = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("db");
    const int count = argc > 2 ? atoi(argv[2]) : 100000;
    const QString source =
        QDir::temp().filePath(QStringLiteral("desklab_bench_export_%1.pue").arg(count));
    if (!QFile::exists(source) &&
        !bench::generateAnswersFile(source, QStringLiteral("clave"), count, 488)) {
        std::fprintf(stderr, "cannot generate %s\n", qPrintable(source));
        return 1;
    }
    AnswersSession session;
    session.readKey(source, QStringLiteral("clave"));
    if (!session.open(nullptr)) {
        return 1;
    }
    QVector<CatalogueItem> catalogue;
    Catalogue::readAll(&catalogue, nullptr);
    const double before = peakMiB();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("OUT.") + format);
    QElapsedTimer timer;
    timer.start();
    Outcome outcome;
    if (format == QLatin1String("txt")) {
        outcome = Export::ExportToText(session.Workstations, out);
    } else if (format == QLatin1String("xlsx")) {
        outcome = Export::ExportToWorkbook(session.Workstations, catalogue, out);
    } else {
        outcome = Export::ExportToAccess(session.Workstations, catalogue, out,
                                         QStringLiteral("OUT.db"), QStringLiteral("clave"));
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
        return 1;
    }
    std::printf("%-5s rows=%d time=%.2fs peak_before=%.1fMiB peak_after=%.1fMiB size=%.1fMiB\n",
                qPrintable(format), count, seconds, before, peakMiB(),
                QFile(out).size() / 1048576.0);
    return 0;
}
