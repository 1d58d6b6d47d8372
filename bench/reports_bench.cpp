// A timed tool for the long reports: the list of workstations failing items (DRItems) to PDF
// and to the first page of its preview, and the complete collective report (DRCoComp) to PDF,
// on an encrypted answers file with random answers. Each run measures one report in a fresh
// process, so that its peak memory is its own; bench/run_reports.sh runs it over files of
// 1,000 to 10,000 workstations.
//
//   bench_reports generate COUNT FILE.pue
//   bench_reports items|cocomp FILE.pue OUT.pdf
//   bench_reports preview FILE.pue

#include "AnswersGenerator.h"

#include "answers/AnswersSession.h"
#include "platform/Paths.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "questionnaire/Catalogue.h"
#include "results/CollectiveReport.h"
#include "results/ItemLists.h"
#include "results/WorkDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <ctime>
#include <sys/resource.h>

using namespace desklab;

namespace {

const QString Password = QStringLiteral("bench");

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Processor time of the process: on a shared machine the wall clock also counts the time
// other processes had the processor.
qint64 cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

double currentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

int fail(const QString& what)
{
    QTextStream(stderr) << what << Qt::endl;
    return 1;
}

} // namespace

namespace {

// What preparing the report took, printed with every measurement.
struct Prepared
{
    qint64 ms;
    qint64 cpuMs;
    double baseMiB;
    double dataMiB;
};

// From the window's creation to its first page painted at screen resolution.
void measurePreview(AnswersSession& session, const ReportDefinition& report,
                    const ReportData& data, const Prepared& prepared, QElapsedTimer& clock,
                    qint64 cpu, QTextStream& out)
{
    ReportPreview preview(report, data, QRect(0, 0, 1280, 800));
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.fill(Qt::white);
    preview.renderer().paintPage(&page, 0);
    const qint64 firstPageMs = clock.elapsed();
    const qint64 firstPageCpu = cpuMs() - cpu;
    out << "workstations=" << session.Workstations.recordCount() << " rows=" << data.rowCount()
        << " prepare_ms=" << prepared.ms << " (cpu " << prepared.cpuMs << ")"
        << " first_page_ms=" << firstPageMs << " (cpu " << firstPageCpu << ")"
        << " pages_laid_out=" << preview.renderer().pagesLaidOut()
        << " rss_base_MiB=" << prepared.baseMiB << " rss_data_MiB=" << prepared.dataMiB
        << " peak_MiB=" << peakMiB() << Qt::endl;
}

bool measurePdf(AnswersSession& session, const ReportDefinition& report, const ReportData& data,
                const Prepared& prepared, const QString& pdf, QElapsedTimer& clock, qint64 cpu,
                QTextStream& out)
{
    ReportRenderer renderer(report, data);
    QString writeError;
    if (!renderer.writePdf(pdf, &writeError)) {
        fail(writeError);
        return false;
    }
    const qint64 pdfMs = clock.elapsed();
    const qint64 pdfCpu = cpuMs() - cpu;
    out << "workstations=" << session.Workstations.recordCount() << " rows=" << data.rowCount()
        << " pages=" << renderer.pageCount() << " prepare_ms=" << prepared.ms << " (cpu "
        << prepared.cpuMs << ") pdf_ms=" << pdfMs << " (cpu " << pdfCpu << ")"
        << " pdf_KiB=" << QFileInfo(pdf).size() / 1024 << " rss_base_MiB=" << prepared.baseMiB
        << " rss_data_MiB=" << prepared.dataMiB << " peak_MiB=" << peakMiB() << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setProgramFolder(QCoreApplication::applicationDirPath());
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    if (args.size() == 3 && args[0] == QLatin1String("generate")) {
        QFile::remove(args[2]);
        return bench::generateAnswersFile(args[2], Password, args[1].toInt(), 488) ? 0 : 1;
    }
    if (args.size() < 2) {
        return fail(
            QStringLiteral("uso: bench_reports generate N F | items|cocomp F OUT | preview F"));
    }
    const QString mode = args[0];
    QVector<CatalogueItem> catalogue;
    if (!Catalogue::readAll(&catalogue, nullptr)) {
        return fail(QStringLiteral("no catalogue"));
    }
    AnswersSession session;
    session.readKey(args[1], Password);
    DbError error;
    if (!session.open(&error)) {
        return fail(error.description);
    }
    const double baseline = currentMiB();

    QElapsedTimer clock;
    clock.start();
    qint64 cpu = cpuMs();
    ReportDefinition report;
    ReportData data;
    const GroupChoice::Answer all = GroupChoice::parse(QString());
    const ReportOutcome outcome =
        mode == QLatin1String("cocomp")
            ? CollectiveReport::complete(&session, catalogue, all, &report, &data, &error)
            : ItemLists::severalItems(&session, catalogue, all, &report, &data, &error);
    if (outcome != ReportOutcome::Ready) {
        return fail(QStringLiteral("report not ready: ") + error.description);
    }
    const qint64 prepareMs = clock.restart();
    const qint64 prepareCpu = cpuMs() - cpu;
    cpu = cpuMs();
    const double preparedMiB = currentMiB();

    const Prepared prepared{prepareMs, prepareCpu, baseline, preparedMiB};
    if (mode == QLatin1String("preview")) {
        measurePreview(session, report, data, prepared, clock, cpu, out);
    } else {
        if (args.size() < 3) {
            return fail(QStringLiteral("no PDF named"));
        }
        if (!measurePdf(session, report, data, prepared, args[2], clock, cpu, out)) {
            return 1;
        }
    }
    WorkDatabase::DeleteWorkDatabase(nullptr);
    return 0;
}
