#pragma once

#include "platform/db/Connection.h"

namespace desklab {

// The statements run while it is held see one state of the file: a write and the reading back
// of its row, or the two passes of a requery. Released on success, rolled back otherwise; it
// nests inside a Transaction. A server takes a savepoint only inside a transaction: outside
// one, the savepoint is a transaction of its own.
class Savepoint
{
public:
    explicit Savepoint(Connection* db) : m_db(db)
    {
        m_whole = m_db->isServer() && !m_db->inTransaction();
        m_open = m_whole ? m_db->begin() : m_db->exec(QStringLiteral("SAVEPOINT recordset_write"));
    }
    ~Savepoint()
    {
        if (m_open && m_whole) {
            m_db->rollback();
        } else if (m_open) {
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
        return m_whole ? m_db->commit(error)
                       : m_db->exec(QStringLiteral("RELEASE recordset_write"), {}, error);
    }

private:
    Connection* m_db;
    bool m_whole = false;
    bool m_open = false;
};

} // namespace desklab
