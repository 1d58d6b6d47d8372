#pragma once

#include "platform/db/Recordset.h"
#include "utilities/Progress.h"

#include <QVariant>

namespace desklab {

// One workstation as the exports write it: the four texts, the date of evaluation and the
// answer string, each invalid when missing.
struct ExportRow
{
    QVariant numP;
    QVariant puesto;
    QVariant grupo;
    QVariant entidad;
    QVariant fecha;
    QVariant preguntas;

    // Character i (from 1) of the answer string; a blank beyond the end of a shorter string,
    // which reads as not answered.
    QChar answer(int i) const;
};

// Hands every row of a clone of the workstation recordset to `write`, in the recordset's
// order, without moving the recordset itself; tells `progress` as it goes. `write` answers
// false with the reason to stop.
Outcome forEachExportRow(const Recordset& workstations, const Progress& progress,
                         const std::function<bool(const ExportRow&, QString*)>& write);

} // namespace desklab
