#pragma once

// Layer: cli/ — the command-line companion. Links the core only: may include platform/ core
// headers and the core of every subsystem, never a GUI header or app/.

#include <QStringList>
#include <QTextStream>

namespace desklab::cli {

// Exit codes of desklab-cli.
constexpr int Ok = 0;
constexpr int Refused = 1;
constexpr int BadUsage = 2;

// What a command sees: its arguments (after the command words), standard input for secrets,
// and the two output streams.
struct Context
{
    QStringList args;
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
    QStringList flags = {}; // the command's options that take no value
    bool serverStore = false; // whether the command also works on a server database

    // The next line of standard input, without its line end: passwords and user keys are
    // never taken from the command line. When standard input is a terminal, the prompt goes
    // to standard error and the typed text is not echoed.
    QString readSecret(const QString& prompt = QStringLiteral("Contraseña o clave de usuario: "));
    // "--name value" options and positional arguments.
    QString option(const QString& name, const QString& fallback = {}) const;
    bool hasOption(const QString& name) const;
    QStringList positional() const;
    int refuse(const QString& message);
};

int run(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err);

} // namespace desklab::cli
