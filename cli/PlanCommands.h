#pragma once

#include "cli/Cli.h"

namespace desklab::cli {

// "report plan FILE.pue [--grupo G] [--num N] --pdf OUT.pdf": the action plan of one
// workstation, a group or the whole file.
int reportPlan(Context& c);

} // namespace desklab::cli
