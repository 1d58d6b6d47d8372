/*
 * Implements the argument helpers of Context and the dispatcher run. run matches the leading
 * arguments against each command's words, builds a Context from the rest, checks its options and
 * positional count, and only then calls the handler. An argument starting with "--" is an option:
 * one listed in flags stands alone, any other takes the next argument as its value, and option and
 * positional share this rule. Secrets are read from standard input, with echo turned off when that
 * input is a terminal.
 */
#include "cli/Cli.h"

#include "cli/CliCommands.h"

#include <QFile>

#include <termios.h>
#include <unistd.h>

namespace desklab::cli {

namespace {

// The terminal behind the stream, or -1 when it reads a pipe, a file or a string.
int terminalOf(QTextStream& stream)
{
    // Only a QFile device has a descriptor; a pipe, file or string gives -1 unless isatty confirms
    // a terminal.
    const auto* file = qobject_cast<QFile*>(stream.device());
    const int fd = file ? file->handle() : -1;
    return fd >= 0 && ::isatty(fd) ? fd : -1;
}

} // namespace

QString Context::readSecret(const QString& prompt)
{
    // At a terminal the user is told what to type, on standard error so that standard output
    // stays the command's result, and what is typed is not shown.
    const int tty = terminalOf(in);
    termios saved{};
    // Echo is changed only when the current settings were read, so saved always holds real values
    // when they are restored.
    const bool hidden = tty >= 0 && ::tcgetattr(tty, &saved) == 0;
    if (hidden) {
        termios quiet = saved;
        // ECHO off hides the typed text, while ECHONL still echoes the line end so later output
        // starts on a new line.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    // Without a terminal no prompt is written, so piped input gives clean output.
    if (tty >= 0) {
        err << prompt << Qt::flush;
    }
    QString line = in.readLine();
    if (hidden) {
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    }
    // A carriage return left at the end of the line is dropped, so "secret\r" gives "secret".
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    return line;
}

QString Context::option(const QString& name, const QString& fallback) const
{
    // Uses the first occurrence and the argument after it: ["--grupo", "3"] gives "3"; a name at
    // the very end gives the fallback.
    const int at = int(args.indexOf(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

bool Context::hasOption(const QString& name) const
{
    return args.contains(name);
}

QStringList Context::positional() const
{
    QStringList result;
    // Each "--" argument is skipped and, unless it is a flag, so is the value after it:
    // ["--grupo", "G", "f.pue"] gives ["f.pue"].
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--"))) {
            if (!flags.contains(args[i])) {
                ++i;
            }
            continue;
        }
        result << args[i];
    }
    return result;
}

// Returning Refused lets a handler end with return c.refuse(...).
int Context::refuse(const QString& message)
{
    err << message << Qt::endl;
    return Refused;
}

namespace {

// True when every "--" argument is one the command knows, each value option has its value
// and the required options are there.
bool optionsValid(const Command& command, const QStringList& args)
{
    // A value option given twice is refused; a flag may repeat.
    QStringList seen;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            continue;
        }
        if (command.flags.contains(arg)) {
            seen << arg;
            continue;
        }
        // Refuses an option the command does not know, one with no argument after it, or a
        // repeated one.
        if (!command.options.contains(arg) || i + 1 >= args.size() || seen.contains(arg)) {
            return false;
        }
        seen << arg;
        ++i;
    }
    for (const QString& name : command.required) {
        if (!seen.contains(name)) {
            return false;
        }
    }
    return true;
}

// A negative count asks for at least that many (the files a command takes in a list).
bool positionalCountFits(const Command& command, int given)
{
    // With files 2 exactly two are needed; with -1 at least one.
    return command.files >= 0 ? given == command.files : given >= -command.files;
}

// The commands that take a server's address where they take an answers file.
bool worksOnServer(const Command& command)
{
    static const QStringList names{QStringLiteral("list"), QStringLiteral("evaluate"),
                                   QStringLiteral("add"), QStringLiteral("modify"),
                                   QStringLiteral("delete"), QStringLiteral("set-answers"),
                                   QStringLiteral("export"),
                                   QStringLiteral("photo add"),
                                   QStringLiteral("photo list"),
                                   QStringLiteral("photo extract"),
                                   QStringLiteral("photo delete"),
                                   QStringLiteral("selfassess forms"),
                                   QStringLiteral("selfassess import"),
                                   QStringLiteral("selfassess status"),
                                   QStringLiteral("questionnaire"),
                                   QStringLiteral("observe"),
                                   QStringLiteral("observations"),
                                   QStringLiteral("plan"),
                                   QStringLiteral("plan-set"),
                                   QStringLiteral("history"),
                                   QStringLiteral("reevaluate"),
                                   QStringLiteral("next-date"),
                                   QStringLiteral("due"),
                                   QStringLiteral("report"),
                                   QStringLiteral("chart"),
                                   QStringLiteral("chart-data")};
    // The words are joined with a space, so two-word commands such as "photo add" match their
    // entries.
    return names.contains(command.words.join(QLatin1Char(' ')));
}

} // namespace

int run(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err)
{
    const QList<Command> commands = allCommands();
    for (const Command& command : commands) {
        const int words = int(command.words.size());
        // The first command whose words prefix the arguments wins, so a command whose words begin
        // another's must come after it in allCommands.
        if (arguments.size() >= words && arguments.mid(0, words) == command.words) {
            Context context{arguments.mid(words), in, out, err, command.flags,
                            worksOnServer(command)};
            if (!optionsValid(command, context.args) ||
                !positionalCountFits(command, int(context.positional().size()))) {
                err << "uso: desklab-cli " << command.usage << Qt::endl;
                return BadUsage;
            }
            return command.run(context);
        }
    }
    // No command matched: every known usage is listed on standard error.
    err << "uso: desklab-cli ORDEN ...\nórdenes:\n";
    for (const Command& command : commands) {
        err << "  " << command.usage << '\n';
    }
    err.flush();
    return BadUsage;
}

} // namespace desklab::cli
