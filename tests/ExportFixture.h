#pragma once

#include "answers/AnswersSession.h"
#include "answers/CrearX.h"

#include <QTemporaryDir>
#include <QtTest>

// An answers file open in full access in a temporary folder, with rows put straight into the
// table so that any value, a missing answer string included, can be set up.
struct ExportFixture
{
    QTemporaryDir dir;
    desklab::AnswersSession session;

    ExportFixture()
    {
        const QString path = dir.filePath(QStringLiteral("ORIGEN.pue"));
        QString tag;
        desklab::CrearX(QStringLiteral("clave"), path, QStringLiteral("ORIGEN.pue"), &tag, nullptr);
        session.readKey(path, QStringLiteral("clave"));
        session.open(nullptr);
    }

    void add(const QVariant& grupo, const QVariant& numP, const QVariant& puesto,
             const QVariant& entidad, const QVariant& preguntas, const QVariant& fecha = {})
    {
        desklab::DbError error;
        QVERIFY2(session.FileConnection.exec(
                     QStringLiteral("INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, "
                                    "Preguntas, FEC_EVALUA, Buscar, USUARIO) VALUES "
                                    "(?,?,?,?,?,?,?,?)"),
                     {numP, puesto, grupo, entidad, preguntas, fecha,
                      grupo.toString() + numP.toString(), QStringLiteral("clave")},
                     &error),
                 qPrintable(error.description));
        session.requery(nullptr);
    }

    // The three rows whose text export is tests/data/export/expected.txt.
    void addStandardRows()
    {
        add("2", "10", QStringLiteral("Último"), "X", "S");
        add("1", "8", QVariant(), "", QVariant());
        add("1", "7", QStringLiteral("Caja, \"uno\""), QStringLiteral("Niño € Ω"),
            QStringLiteral("SN S") + QString(76, ' ') + "N" + QString(9, ' '),
            QStringLiteral("2026-03-01"));
    }

    QString path(const QString& name) const { return dir.filePath(name); }
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Files in the folder other than the answers file and its key: temporary files left behind.
inline QStringList strayFiles(const QTemporaryDir& dir, const QStringList& expected)
{
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : expected) {
        names.removeAll(e);
    }
    names.removeAll(QStringLiteral("ORIGEN.pue"));
    names.removeAll(QStringLiteral("ORIGEN.key"));
    return names;
}
