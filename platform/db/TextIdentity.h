#pragma once

// Layer: platform/ — core. Includes no other folder.

#include <QHash>
#include <QPair>
#include <QString>

struct sqlite3;

namespace desklab {

// When two groups or two workstation numbers are the same: their texts compare equal under
// full Unicode case folding ("Ñu" and "ñu", "STRASSE" and "Straße"), whatever their
// composition. The file's own index compares only A-Z without regard to case, so every place
// that decides identity asks here instead.
namespace TextIdentity {

// The canonical caseless form of a text: decomposed, fully case-folded, recomposed.
QString folded(const QString& text);
bool same(const QString& a, const QString& b);
// The form a text is searched in: folded and without accents or other marks, so that "lopez"
// finds "Ana López".
QString searchForm(const QString& text);
// One key for the pair group-workstation.
QString workstationKey(const QString& grupo, const QString& numP);

// The collation "FOLDCASE" on a connection: `grupo = ? COLLATE FOLDCASE` compares as same().
// Every answers file is opened with it; no stored index uses it.
bool registerCollation(sqlite3* db);

} // namespace TextIdentity

// The workstations met so far in a pass (an import, a merge), by identity.
class WorkstationIdentities
{
public:
    // True when the pair is new; otherwise false, and *first (when given) is the pair as it
    // was first met.
    bool add(const QString& grupo, const QString& numP, QPair<QString, QString>* first = nullptr);

private:
    QHash<QString, QPair<QString, QString>> m_seen;
};

} // namespace desklab
