/*
 * Starts the built desklab-cli with the given arguments and feeds it the input bytes on standard
 * input. It returns the exit code and both output streams decoded as UTF-8. A non-empty tmp
 * becomes TMPDIR for the child alone.
 */
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built desklab-cli with arguments, standard input and, when given, its own
// temporary folder.
struct CliResult
{
    int code;
    QString out;
    QString err;
};

inline CliResult runCli(const QStringList& args, const QByteArray& input,
                        const QString& tmp = {})
{
    QProcess p;
    if (!tmp.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(DESKLAB_BIN_DIR "/desklab-cli"), args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    // Waits at most 60 seconds; a slower run returns whatever it has written so far.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
