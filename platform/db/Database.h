#pragma once

// Layer: platform/ — the lowest layer: database, recordset, report engine (core) and the
// message and dialog seam, command bar and preview (gui). Includes no other folder.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace desklab {

// One connection to a database file through SQLCipher, the only database engine of the
// program. Statements always take their values as bound parameters.
class Database : public Connection
{
public:
    enum class Access { ReadWrite, ReadOnly, Create };

    Database() = default;
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file (never creates one unless Access::Create). A non-blank password
    // opens an encrypted file; a plain SQLite file opens whatever password is given, as a
    // file without a password always did. Tells a wrong password from a foreign file.
    bool open(const QString& path, const QString& password, Access access, DbError* error);
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    QString path() const { return m_path; }
    QString describe() const override { return m_path; }
    sqlite3* handle() const { return m_db; }

    bool exec(const QString& sql, const QVariantList& params = {},
              DbError* error = nullptr) override;
    bool query(const QString& sql, const QVariantList& params, QList<DbRow>* rows,
               QStringList* columns, DbError* error) override;
    // Runs a query and hands each row to `row` as it is read, without keeping the rows: the
    // memory stays flat however large the result.
    bool forEach(const QString& sql, const QVariantList& params,
                 const std::function<void(const DbRow&)>& row, DbError* error) override;
    // The same for readers that take the columns they need straight from the statement,
    // for passes over many rows.
    bool forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<void(sqlite3_stmt*)>& row, DbError* error);
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {},
                    DbError* error = nullptr) override;

    // BEGIN IMMEDIATE: writers queue on the busy timeout.
    bool begin(DbError* error = nullptr) override;
    bool commit(DbError* error = nullptr) override;
    void rollback() override;

    bool inTransaction() const override;
    int changes() const override;
    bool insertRow(const QString& sql, const QVariantList& params, qint64* rowid,
                   DbError* error) override;
    // The collation every connection of the program registers.
    QString naturalOrder(const QString& column) const override;
    QString sameValue(const QString& column) const override;
    bool hasTable(const QString& name) override;
    QString foldedEqual(const QString& column) const override;
    QString identifier(const QString& name) const override;
    QString insertIgnoring(const QString& rest) const override;
    QString insertReplacing(const QString& rest, const QStringList& key,
                            const QStringList& columns) const override;
    qint64 lastInsertRowId() const;

    // Turns the engine's last error into the program's numbers.
    DbError lastError(int code) const;

    // "SQLite format 3" files are plain; anything else is encrypted or foreign.
    static bool isPlainSqliteFile(const QString& path);
    // The SQLCipher version of the engine linked into the process; empty when the engine is a
    // plain SQLite that cannot encrypt.
    static QString cipherVersion();

private:
    bool prepare(const QString& sql, const QVariantList& params, sqlite3_stmt** stmt,
                 DbError* error);

    sqlite3* m_db = nullptr;
    QString m_path;
};

// Reads a column of a stepped statement as a QVariant (NULL gives an invalid QVariant).
QVariant columnValue(sqlite3_stmt* stmt, int column);

} // namespace desklab
