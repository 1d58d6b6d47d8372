#include "cli/Cli.h"

#include "cli/CliCommands.h"

namespace desklab::cli {

QString Context::readSecret()
{
    QString line = in.readLine();
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    return line;
}

QString Context::option(const QString& name, const QString& fallback) const
{
    const int at = int(args.indexOf(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

bool Context::hasOption(const QString& name) const { return args.contains(name); }

// Options that stand alone, without a value.
static bool isFlag(const QString& arg) { return arg == QLatin1String("--collective-only"); }

QStringList Context::positional() const
{
    QStringList result;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--"))) {
            if (!isFlag(args[i])) {
                ++i;
            }
            continue;
        }
        result << args[i];
    }
    return result;
}

int Context::refuse(const QString& message)
{
    err << message << Qt::endl;
    return Refused;
}

int run(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err)
{
    const QList<Command> commands = allCommands();
    for (const Command& command : commands) {
        const int words = int(command.words.size());
        if (arguments.size() >= words && arguments.mid(0, words) == command.words) {
            Context context{arguments.mid(words), in, out, err};
            if (context.positional().size() != command.files) {
                err << "uso: desklab-cli " << command.usage << Qt::endl;
                return BadUsage;
            }
            return command.run(context);
        }
    }
    err << "uso: desklab-cli ORDEN ...\nórdenes:\n";
    for (const Command& command : commands) {
        err << "  " << command.usage << '\n';
    }
    err.flush();
    return BadUsage;
}

} // namespace desklab::cli
