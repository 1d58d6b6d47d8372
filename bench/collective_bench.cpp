// The collective pass over an answers file (read the workstations, evaluate, accumulate)
// against a plain SQLite read of the same rows' answer strings, on files of 1,000, 10,000 and
// 100,000 workstations made for the run. Peak memory is reported for each size.

#include "AnswersGenerator.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "results/CollectiveData.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace desklab;

namespace {

QTemporaryDir* folder = nullptr;
const QString Password = QStringLiteral("bench");

QString fileFor(int count)
{
    const QString path = folder->filePath(QStringLiteral("BENCH%1.pue").arg(count));
    if (!QFileInfo::exists(path) && !bench::generateAnswersFile(path, Password, count, 488)) {
        qFatal("cannot generate %s", qPrintable(path));
    }
    return path;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The reference: the answer strings read with a bare statement on the same encrypted file.
void BM_PlainRead(benchmark::State& state)
{
    const QByteArray path = fileFor(int(state.range(0))).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_key(db, Password.toUtf8().constData(), int(Password.size()));
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT Preguntas FROM RESPUESTAS ORDER BY GRUPO, NUM_P", -1,
                           &stmt, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            bytes += sqlite3_column_bytes(stmt, 0);
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
    state.counters["peak_MiB"] = double(peakKilobytes()) / 1024.0;
}

void BM_CollectivePass(benchmark::State& state)
{
    const QString path = fileFor(int(state.range(0)));
    QVector<CatalogueItem> catalogue;
    if (!Catalogue::readAll(&catalogue, nullptr)) {
        state.SkipWithError("no catalogue");
        return;
    }
    // The connection is open, as it is in the program; the pass reads the rows from the file.
    AnswersSession session;
    session.readKey(path, Password);
    AnswersFile::open(&session.FileConnection, path, Password, nullptr);
    for (auto _ : state) {
        CollectiveCounts counts;
        collectiveCounts(&session, catalogue, nullptr, &counts, nullptr);
        benchmark::DoNotOptimize(counts.workstations);
    }
    state.counters["peak_MiB"] = double(peakKilobytes()) / 1024.0;
}

BENCHMARK(BM_PlainRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectivePass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    setProgramFolder(QCoreApplication::applicationDirPath());
    QTemporaryDir dir;
    folder = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
