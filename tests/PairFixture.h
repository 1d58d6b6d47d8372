#pragma once

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/KeyFile.h"

#include <QDir>
#include <QStringList>
#include <QtTest>

// Answers files with known rows for the merge and password change tests, and what a test
// reads back from them.
namespace pairfixture {

struct Row
{
    QString grupo;
    QString numP;
    QString usuario;
};

// Creates an answers file with its key file and the given rows (puesto "P" + number, answers
// "SN…", a date), all written as the program writes them.
inline bool makeFile(const QString& path, const QString& password, const QList<Row>& rows)
{
    QString tag;
    desklab::DbError error;
    if (desklab::CrearX(password, path, QFileInfo(path).fileName(), &tag, &error) !=
        desklab::CreateResult::Created) {
        qWarning() << error.description;
        return false;
    }
    desklab::Database db;
    if (!desklab::AnswersFile::open(&db, path, password, &error) || !db.begin(&error)) {
        return false;
    }
    for (const Row& r : rows) {
        if (!db.exec("INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, "
                     "FEC_EVALUA, Buscar, USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {r.numP, "P" + r.numP, r.grupo, "G" + r.grupo, "SN" + QString(88, ' '),
                      "2026-03-01", desklab::AnswersFile::buscarKey(r.grupo, r.numP), r.usuario},
                     &error)) {
            qWarning() << error.description;
            return false;
        }
    }
    return db.commit(&error);
}

inline QList<Row> numbered(const QString& grupo, int count, const QString& usuario)
{
    QList<Row> rows;
    for (int i = 1; i <= count; ++i) {
        rows << Row{grupo, QString::number(i), usuario};
    }
    return rows;
}

// The rows as "grupo|num_p|puesto|Preguntas|FEC_EVALUA|Buscar|USUARIO", in key order.
inline QStringList dump(desklab::Database& db)
{
    QStringList out;
    db.forEach(
        "SELECT grupo, num_p, puesto, Preguntas, FEC_EVALUA, Buscar, USUARIO FROM "
        "RESPUESTAS ORDER BY grupo, num_p",
        {},
        [&](const desklab::DbRow& row) {
            QStringList fields;
            for (const QVariant& v : row) {
                fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << fields.join('|');
        },
        nullptr);
    return out;
}

// Opens the file as the program does (key file, lock, finishing an interrupted change) with
// its own password, so in full access.
struct Opened
{
    desklab::AnswersSession session;
    bool ok = false;
    explicit Opened(const QString& path)
    {
        const auto password =
            desklab::MODKEY::ReadKeyFile(desklab::MODKEY::keyFilePath(path)).value_or("?");
        ok = session.readKey(path, password) && session.open(nullptr);
        if (ok) {
            // The key may have been put in place by the open itself.
            session.UserKey = session.DatabasePassword;
        }
    }
    QString password() const { return session.DatabasePassword; }
    QStringList rows() { return dump(session.FileConnection); }
    QString integrity()
    {
        return session.FileConnection.scalar("PRAGMA integrity_check").toString();
    }
};

inline QStringList temporaryFiles(const QString& folder)
{
    return QDir(folder).entryList({"T_M_P_X_68YT*"}, QDir::Files | QDir::Hidden);
}

} // namespace pairfixture
