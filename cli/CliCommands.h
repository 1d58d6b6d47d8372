#pragma once

#include "cli/Cli.h"

#include <functional>

namespace desklab::cli {

struct Command
{
    QStringList words; // "key write", "create", ...
    int files;         // how many positional arguments it takes (-N: at least N)
    QString usage;
    std::function<int(Context&)> run;
    // The options the command accepts: "--name value" options, standalone flags, and the
    // options that must be given. Anything else starting with "--" is a usage error, so a
    // misspelt option never passes silently.
    QStringList options = {};
    QStringList flags = {};
    QStringList required = {};
};

QList<Command> allCommands();

// Each area adds its commands to the table.
QList<Command> answersCommands();
QList<Command> catalogueCommands();
QList<Command> registerCommands();
QList<Command> questionnaireCommands();
QList<Command> resultsCommands();
QList<Command> chartCommands();
QList<Command> utilitiesMergeCommands();
QList<Command> utilitiesCommands();
QList<Command> planCommands();
QList<Command> historyCommands();
QList<Command> evidenceCommands();
QList<Command> selfAssessmentCommands();
QList<Command> serverCommands();

} // namespace desklab::cli
