#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace desklab {

// One write transaction on a database, rolled back when it goes out of scope uncommitted, so
// that every early return of a routine leaves the file as it was:
//
//     Transaction work(&db);
//     if (!work.begin(&error) || !readScope(...) || !fillItemTables(...) || !work.commit(&error))
//         return false;              // rolled back here
//
// begin() starts a write transaction: writers queue behind each other.
class Transaction
{
public:
    explicit Transaction(Connection* db) : m_db(db) {}
    ~Transaction() { rollback(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begin(DbError* error = nullptr)
    {
        m_open = m_db->begin(error);
        return m_open;
    }
    // After a failed COMMIT the transaction is still open; the destructor rolls it back.
    bool commit(DbError* error = nullptr)
    {
        if (!m_open || !m_db->commit(error))
            return false;
        m_open = false;
        return true;
    }
    // Rolls back now (before the scope ends); nothing happens when already finished.
    void rollback()
    {
        if (m_open)
            m_db->rollback();
        m_open = false;
    }
    bool isOpen() const { return m_open; }

private:
    Connection* m_db;
    bool m_open = false;
};

} // namespace desklab
