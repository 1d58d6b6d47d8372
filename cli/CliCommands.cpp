/*
 * Concatenates each area's command list into one table, with the areas appended in the order
 * written here. It does no filtering and no check for repeated command words.
 */
#include "cli/CliCommands.h"

namespace desklab::cli {

QList<Command> allCommands()
{
    QList<Command> all;
    all << answersCommands() << registerCommands() << catalogueCommands()
        << resultsCommands() << questionnaireCommands();
    all << chartCommands();
    all << utilitiesMergeCommands();
    all << utilitiesCommands();
    all << planCommands();
    all << historyCommands();
    all << evidenceCommands();
    all << selfAssessmentCommands();
    all << serverCommands();
    return all;
}

} // namespace desklab::cli
