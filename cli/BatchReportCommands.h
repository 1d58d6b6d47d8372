#pragma once

#include "cli/Cli.h"

namespace desklab::cli {

// "report puesto-resumen|puesto-completo FILE.pue --all [--grupo G] --pdf OUT.pdf | --pdf-dir
// DIR [--replace]": the workstation reports of the whole view or of one group.
int reportAll(Context& c, bool complete);

} // namespace desklab::cli
