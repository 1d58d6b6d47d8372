#include "cli/CliCommands.h"

namespace desklab::cli {

QList<Command> allCommands()
{
    QList<Command> all;
    all << answersCommands() << catalogueCommands();
    return all;
}

} // namespace desklab::cli
