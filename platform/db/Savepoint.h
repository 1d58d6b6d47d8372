#pragma once

#include "platform/db/Database.h"

namespace desklab {

// The statements run while it is held see one state of the file: a write and the reading back
// of its row, or the two passes of a requery. Released on success, rolled back otherwise; it
// nests inside a Transaction.
class Savepoint
{
public:
    explicit Savepoint(Database* db) : m_db(db)
    {
        m_open = m_db->exec(QStringLiteral("SAVEPOINT recordset_write"));
    }
    ~Savepoint()
    {
        if (m_open) {
            m_db->exec(QStringLiteral("ROLLBACK TO recordset_write"));
            m_db->exec(QStringLiteral("RELEASE recordset_write"));
        }
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    bool isOpen() const { return m_open; }
    bool release(DbError* error)
    {
        if (!m_open) {
            return true;
        }
        m_open = false;
        return m_db->exec(QStringLiteral("RELEASE recordset_write"), {}, error);
    }

private:
    Database* m_db;
    bool m_open = false;
};

} // namespace desklab
