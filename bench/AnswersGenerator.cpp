/*
 * Builds an answers file for the benchmarks. CrearX creates the encrypted file, AnswersFile::open
 * connects to it, and all random workstations are inserted inside one transaction, which is
 * committed only if every insert succeeded. A fixed seed gives the same answers on each run.
 */
#include "AnswersGenerator.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QFileInfo>
#include <QRandomGenerator>

namespace desklab::bench {

namespace {

// count workstations with random answers, spread over 500 groups, numbered from first.
bool insertWorkstations(Database& db, const QString& password, int count, quint32 seed,
                        int first)
{
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        // The group is i modulo 500: with 1,200 workstations, i = 700 falls in group "200".
        const QString grupo = QString::number(i % 500);
        const QString numP = QString::number(first + i);
        // 90 characters: the first 81 get a random blank, S or N, and the rest stay blanks.
        QString answers(90, QLatin1Char(' '));
        for (int p = 0; p < 81; ++p) {
            answers[p] = QLatin1Char(" SN"[random.bounded(3)]);
        }
        const bool ok = db.exec(
            QStringLiteral("INSERT INTO RESPUESTAS VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {numP, QStringLiteral("Puesto %1").arg(i), grupo, QStringLiteral("Grupo %1").arg(grupo),
             answers, QDate(2026, 1 + i % 12, 1 + i % 28), AnswersFile::buscarKey(grupo, numP),
             password});
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

bool generateAnswersFile(const QString& path, const QString& password, int count, quint32 seed,
                         int first)
{
    QString tag;
    if (CrearX(password, path, QFileInfo(path).fileName(), &tag, nullptr) !=
        CreateResult::Created) {
        return false;
    }
    Database db;
    if (!AnswersFile::open(&db, path, password, nullptr)) {
        return false;
    }
    Transaction work(&db);
    // Evaluation stops at the first failure, so a failed begin or insert never reaches commit.
    return work.begin() && insertWorkstations(db, password, count, seed, first) && work.commit();
}

} // namespace desklab::bench
