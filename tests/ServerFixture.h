#pragma once

#include "answers/AnswersSession.h"
#include "answers/ServerSchema.h"
#include "platform/db/ServerConnection.h"

#include <QFile>
#include <QString>
#include <QtTest>

namespace desklab::testkit {

// The throwaway PostgreSQL cluster the test run started (tests/pg_cluster.sh): its socket
// folder is in DESKLAB_PG_DIR, its port in tcp.port, its superuser "desklab_admin" with the
// password in admin.pw, the CA of its certificate in tls/ca.crt.
struct TestServer
{
    QString dir = qEnvironmentVariable("DESKLAB_PG_DIR");

    bool available() const { return !dir.isEmpty() && QFile::exists(dir + "/admin.pw"); }

    QString adminPassword() const
    {
        QFile f(dir + "/admin.pw");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    QString port() const
    {
        QFile f(dir + "/tcp.port");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    // The database through the Unix socket.
    QString address(const QString& database, const QString& user) const
    {
        return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
            .arg(database, dir, port(), user);
    }

    // The database over TCP on 127.0.0.1 with TLS, the server's name checked against its
    // certificate; hostName is the name the client expects the certificate to carry.
    QString tlsAddress(const QString& database, const QString& user,
                       const QString& hostName = QStringLiteral("localhost")) const
    {
        return QStringLiteral("postgresql://%1@%2:%3/%4?hostaddr=127.0.0.1&sslmode=verify-full&"
                              "sslrootcert=%5/tls/ca.crt")
            .arg(user, hostName, port(), database, dir);
    }

    // Runs statements as the superuser on a database of the cluster.
    bool admin(const QString& database, const QStringList& statements, DbError* error = nullptr) const
    {
        ServerConnection db;
        if (!db.open(address(database, QStringLiteral("desklab_admin")), adminPassword(), error)) {
            return false;
        }
        for (const QString& sql : statements) {
            if (!db.exec(sql, {}, error)) {
                return false;
            }
        }
        return true;
    }

    // A team's database made afresh with the program's tables, and the evaluators' and the
    // managers' login roles, all with one password.
    bool team(const QString& database, const QStringList& evaluators, const QStringList& managers,
              const QString& password) const
    {
        if (!freshDatabase(database, evaluators + managers)) {
            return false;
        }
        ServerConnection db;
        DbError error;
        bool ok = db.open(address(database, QStringLiteral("desklab_admin")), adminPassword(),
                          &error) &&
                  ServerSchema::initialise(db, &error);
        for (const QString& user : evaluators + managers) {
            ok = ok && ServerSchema::addUser(db, user, password, managers.contains(user), &error);
        }
        if (!ok) {
            qWarning() << error.description;
        }
        return ok;
    }

    // A session on the database as the user; a refusal is printed.
    bool openSession(AnswersSession& s, const QString& database, const QString& user,
                     const QString& password) const
    {
        DbError error;
        if (!s.openServer(address(database, user), password, &error)) {
            qWarning() << error.description;
            return false;
        }
        return true;
    }

    // A new empty database of that name (an earlier one is dropped), and the roles named
    // dropped so the test makes them afresh.
    bool freshDatabase(const QString& name, const QStringList& roles = {}) const
    {
        QStringList statements{
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)};
        for (const QString& role : roles) {
            statements << QStringLiteral("DROP ROLE IF EXISTS %1").arg(role);
        }
        statements << QStringLiteral("CREATE DATABASE %1").arg(name);
        return admin(QStringLiteral("postgres"), statements);
    }
};

} // namespace desklab::testkit
