#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace desklab {

using DbRow = QVariantList;

// What the program asks of a store of answers, whichever it is: an encrypted answers file
// (Database) or a database on a PostgreSQL server (ServerConnection). Statements take their
// values as bound parameters written "?"; a store whose engine numbers its parameters
// ("$1") rewrites them. What differs between the engines in the text of a statement is asked
// of the connection (naturalOrder), so the callers write one statement for both.
class Connection
{
public:
    virtual ~Connection() = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Where the data is, for captions and messages: a file's path, or the server and its
    // database.
    virtual QString describe() const = 0;
    // Whether this connection is to a server, whose own rules decide which rows the user
    // sees: the program then filters nothing itself.
    virtual bool isServer() const { return false; }

    virtual bool exec(const QString& sql, const QVariantList& params = {},
                      DbError* error = nullptr) = 0;
    virtual bool query(const QString& sql, const QVariantList& params, QList<DbRow>* rows,
                       QStringList* columns, DbError* error) = 0;
    // Runs a query and hands each row to `row` as it is read, without keeping the rows: the
    // memory stays flat however large the result.
    virtual bool forEach(const QString& sql, const QVariantList& params,
                         const std::function<void(const DbRow&)>& row, DbError* error) = 0;
    // The first column of the first row, or an invalid QVariant.
    virtual QVariant scalar(const QString& sql, const QVariantList& params = {},
                            DbError* error = nullptr) = 0;

    // A write transaction: writers queue behind each other; one that cannot wait fails.
    virtual bool begin(DbError* error = nullptr) = 0;
    virtual bool commit(DbError* error = nullptr) = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual int changes() const = 0;
    // Runs an "INSERT INTO table ..." of one row and gives the new row's id (its rowid).
    virtual bool insertRow(const QString& sql, const QVariantList& params, qint64* rowid,
                           DbError* error) = 0;

    // Whether the store has a table of that name (the program's optional tables are made when
    // first needed).
    virtual bool hasTable(const QString& name) = 0;
    // A term true when column equals the next parameter without regard to case, as the
    // program compares groups and workstation numbers.
    virtual QString foldedEqual(const QString& column) const = 0;

    // "ORDER BY" terms that put the texts of column in the order people read numbers
    // (1, 2, 7a, 10, 100, a1): numbers by value, then without regard to case.
    virtual QString naturalOrder(const QString& column) const = 0;
    // A term true when column holds exactly the value of the next parameter: compared in
    // binary (a change of case is a change), Null equal to Null.
    virtual QString sameValue(const QString& column) const = 0;
    // A column or table name quoted as this engine finds it.
    virtual QString identifier(const QString& name) const = 0;

    // An INSERT that silently leaves out a row whose key the table already holds. `rest` is
    // what follows "INSERT INTO": "T (a, b) VALUES (?, ?)" or "T (a, b) SELECT ...".
    virtual QString insertIgnoring(const QString& rest) const = 0;
    // An INSERT that replaces the row holding the same `key` (its columns) with the new one,
    // whose `columns` other than the key are taken over.
    virtual QString insertReplacing(const QString& rest, const QStringList& key,
                                    const QStringList& columns) const = 0;
};

} // namespace desklab
