#include "AnswersGenerator.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QFileInfo>
#include <QRandomGenerator>

namespace desklab::bench {

bool generateAnswersFile(const QString& path, const QString& password, int count, quint32 seed,
                         int first)
{
    QString tag;
    if (CrearX(password, path, QFileInfo(path).fileName(), &tag, nullptr) !=
        CreateResult::Created) {
        return false;
    }
    Database db;
    if (!AnswersFile::open(&db, path, password, nullptr) || !db.begin()) {
        return false;
    }
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        const QString grupo = QString::number(i % 500);
        const QString numP = QString::number(first + i);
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
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

} // namespace desklab::bench
