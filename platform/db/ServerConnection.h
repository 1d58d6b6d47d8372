#pragma once

#include "platform/db/Connection.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace desklab {

// One connection to a database on a PostgreSQL server through libpq: the store a team of
// evaluators shares. The server decides, by the role the user logs in as, which rows are seen
// and changed; the program only reports what it refuses. The password is handed to libpq
// apart from the address and never written into a statement, a message or a caption.
class ServerConnection : public Connection
{
public:
    ServerConnection() = default;
    ~ServerConnection() override;
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Whether text names a server rather than a file: a "postgresql://" or "postgres://"
    // address.
    static bool isAddress(const QString& text);
    // Checks an address before any connection: it must be an address libpq reads, and it may
    // not carry a password (passwords are typed, never written in an address).
    static bool checkAddress(const QString& address, DbError* error);

    bool open(const QString& address, const QString& password, DbError* error);
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }
    bool isServer() const override { return true; }
    // "servidor HOST, base DB" and whether the connection is encrypted.
    QString describe() const override;
    QString host() const;
    QString databaseName() const;
    // The role the user logged in as.
    QString user() const;
    // Whether the connection runs over TLS, and the sentence that says which it is.
    bool encrypted() const;
    QString securityNote() const;
    // Tries to connect again after a lost connection, with what the first open used. Any
    // statement does it by itself, except inside a transaction the loss broke: that one must
    // be rolled back first.
    bool reconnect(DbError* error);

    bool exec(const QString& sql, const QVariantList& params = {},
              DbError* error = nullptr) override;
    bool query(const QString& sql, const QVariantList& params, QList<DbRow>* rows,
               QStringList* columns, DbError* error) override;
    bool forEach(const QString& sql, const QVariantList& params,
                 const std::function<void(const DbRow&)>& row, DbError* error) override;
    QVariant scalar(const QString& sql, const QVariantList& params = {},
                    DbError* error = nullptr) override;
    bool begin(DbError* error = nullptr) override;
    bool commit(DbError* error = nullptr) override;
    void rollback() override;
    bool inTransaction() const override;
    int changes() const override { return m_changes; }
    // The row's id comes back from the INSERT itself ("RETURNING rowid").
    bool insertRow(const QString& sql, const QVariantList& params, qint64* rowid,
                   DbError* error) override;
    // On a server, every column the program lists in the order people read numbers has
    // beside it a column "<column>_orden" that the server keeps: its leadingNumber().
    QString naturalOrder(const QString& column) const override;
    // The leading number of a text column (blanks before it ignored; larger than 2^63 - 1
    // counts as that), or Null when it does not start with one, as an expression.
    static QString leadingNumber(const QString& column);
    // Whether a column is the server's own bookkeeping (row ids, kept number keys) rather
    // than data of the table.
    static bool bookkeepingColumn(const QString& name);
    QString sameValue(const QString& column) const override;
    bool hasTable(const QString& name) override;
    // Groups and numbers are kept in columns that compare without regard to case, in any
    // alphabet.
    QString foldedEqual(const QString& column) const override;
    // The server's tables are made with unquoted names, which it keeps in lower case.
    QString identifier(const QString& name) const override;
    QString insertIgnoring(const QString& rest) const override;
    QString insertReplacing(const QString& rest, const QStringList& key,
                            const QStringList& columns) const override;

    // An identifier (a role's name) quoted by the engine, for the few statements that cannot
    // take it as a parameter.
    QString quoteIdentifier(const QString& name) const;
    // A role's password as the server keeps it (a SCRAM verifier made here), quoted as a
    // literal: the password itself never travels in a statement.
    QString passwordLiteral(const QString& role, const QString& password, DbError* error) const;

    // "?" parameters of a statement numbered as the server wants them ("$1", "$2" …), leaving
    // quoted texts and names alone.
    static QString numberedParameters(const QString& sql);

private:
    bool send(const QString& sql, const QVariantList& params, DbError* error);
    bool finishResults(const std::function<void(PGresult*)>& row, DbError* error);
    DbError resultError(PGresult* result) const;
    DbError lostConnection() const;
    bool comeBack(DbError* error);

    PGconn* m_conn = nullptr;
    bool m_transactionOpen = false; // a BEGIN not yet committed or rolled back
    int m_changes = 0;
};

} // namespace desklab
