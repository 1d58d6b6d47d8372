#pragma once

#include "cli/Cli.h"

namespace desklab::cli {

// The report kinds of the collective reports, item lists and listings:
// colectivo-resumen, colectivo-completo, incumplen-item, incumplen-items, listado-todos and
// listado-grupos.
bool isListReport(const QString& kind);
int listReport(Context& c, const QString& kind);

} // namespace desklab::cli
