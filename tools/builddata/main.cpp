// Builds the program's read-only data files from their text sources in the repository:
//   desklab-builddata catalogue OUT.pre seccion1.txt ...   the question catalogue
//   desklab-builddata help OUT.hlp topics.txt ...           the help file
//   desklab-builddata schema OUT.lst schema.sql             a database from a schema
// Each file is written under a temporary name and renamed when complete.

#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

using desklab::Database;
using desklab::DbError;

namespace {

// These are the keys each catalogue block must carry, exactly once and in exactly this order.
// parseBlocks rejects any block whose key sequence differs, so a missing, extra, repeated or
// reordered key stops the build.
const QStringList CatalogueKeys = {"numero", "cuenta", "titulo", "pregunta", "texto1", "texto2",
                                   "ayuda", "dibujo", "rideal", "directiva", "condic", "trabajador",
                                   "timpre"};

// Prints the message and exits with status 1. std::exit does not unwind the stack, so an Output in
// progress never reaches finish. Its ".building" file stays, and the destination is left
// untouched.
[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "desklab-builddata: %s\n", qPrintable(message));
    std::exit(1);
}

QString readText(const QString& path)
{
    QFile file(path);
    // Text mode turns CRLF line ends into "\n", so the callers' split on "\n" works on sources
    // saved either way.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(QStringLiteral("no se puede leer %1").arg(path));
    }
    return QString::fromUtf8(file.readAll());
}

// Builds one database file in a single transaction. The constructor opens a fresh temporary copy
// and begins the transaction, run executes a statement or exits on error, and finish commits and
// moves the copy into place. finish must be the last call.
class Output
{
public:
    explicit Output(const QString& path) : m_path(path), m_temporary(path + ".building")
    {
        // A stale file from an interrupted build is removed, so Create starts from an empty
        // database.
        QFile::remove(m_temporary);
        DbError error;
        if (!m_db.open(m_temporary, {}, Database::Access::Create, &error)) {
            fail(error.description);
        }
        run("BEGIN");
    }
    void run(const QString& sql, const QVariantList& params = {})
    {
        DbError error;
        if (!m_db.exec(sql, params, &error)) {
            fail(QStringLiteral("%1\n%2").arg(error.description, sql));
        }
    }
    void finish()
    {
        // The transaction is committed and the database closed before the rename. The old
        // destination is removed first because QFile::rename does not replace an existing file.
        run("COMMIT");
        m_db.close();
        QFile::remove(m_path);
        if (!QFile::rename(m_temporary, m_path)) {
            fail(QStringLiteral("no se puede escribir %1").arg(m_path));
        }
    }

private:
    QString m_path;
    QString m_temporary;
    Database m_db;
};

QVariant nullable(const QString& value)
{
    // Empty text becomes a null QVariant, so optional columns hold SQL NULL instead of an empty
    // string.
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// One block of "key: value" lines per item, blocks separated by blank lines.
QList<QHash<QString, QString>> parseBlocks(const QString& path)
{
    QList<QHash<QString, QString>> blocks;
    QHash<QString, QString> block;
    QStringList order;
    int lineNumber = 0;
    // Ends the current block; nothing happens when no keys were collected, as after a run of blank
    // lines. Otherwise the key order is checked and the block stored. In the error, lineNumber
    // points at the blank or last line that ended the block.
    const auto close = [&] {
        if (order.isEmpty()) {
            return;
        }
        if (order != CatalogueKeys) {
            fail(QStringLiteral("%1:%2: se esperan las claves %3").arg(path).arg(lineNumber).arg(
                CatalogueKeys.join(", ")));
        }
        blocks << block;
        block.clear();
        order.clear();
    };
    for (const QString& raw : readText(path).split('\n')) {
        ++lineNumber;
        const QString line = raw.trimmed();
        // Comment lines are skipped without ending a block, so they may sit between a block's
        // keys.
        if (line.startsWith('#')) {
            continue;
        }
        if (line.isEmpty()) {
            close();
            continue;
        }
        const int colon = int(line.indexOf(':'));
        // A line with no colon, or with nothing before it, is rejected.
        if (colon <= 0) {
            fail(QStringLiteral("%1:%2: falta «clave:»").arg(path).arg(lineNumber));
        }
        const QString key = line.left(colon);
        order << key;
        // Only the first colon splits the line, so a value may contain colons. For example,
        // "titulo: Pausas: frecuencia" gives the key "titulo" and the value "Pausas: frecuencia".
        block.insert(key, line.mid(colon + 1).trimmed());
    }
    close();
    return blocks;
}

void buildCatalogue(const QString& out, const QStringList& sources)
{
    Output db(out);
    db.run("CREATE TABLE preguntas (numero TEXT NOT NULL UNIQUE, cuenta INTEGER NOT NULL UNIQUE, "
           "pregunta TEXT NOT NULL, texto1 TEXT, texto2 TEXT, titulo TEXT NOT NULL, "
           "ayuda INTEGER NOT NULL, dibujo TEXT NOT NULL, RIDEAL TEXT, DIRECTIVA TEXT, "
           "CONDIC INTEGER, TIMPRE TEXT, "
           "TRABAJADOR TEXT NOT NULL CHECK (TRABAJADOR IN ('S', 'N')))");
    QList<QHash<QString, QString>> items;
    for (const QString& source : sources) {
        items << parseBlocks(source);
    }
    // Items from all sources are merged and ordered by cuenta as a number, so "10" follows "9".
    // The stable sort keeps file order among equal values.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.value("cuenta").toInt() < b.value("cuenta").toInt();
    });
    for (const auto& item : items) {
        // condic is stored as an integer, or as NULL when empty.
        const QVariant condic =
            item.value("condic").isEmpty() ? QVariant() : QVariant(item.value("condic").toInt());
        // Values follow the table's column order, not the block's key order. timpre and trabajador
        // skip nullable, so empty ones are stored as empty text. A trabajador other than S or N
        // fails the CHECK and ends the build.
        db.run("INSERT INTO preguntas VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
               {item.value("numero"), item.value("cuenta").toInt(), item.value("pregunta"),
                nullable(item.value("texto1")), nullable(item.value("texto2")),
                item.value("titulo"), item.value("ayuda").toInt(), item.value("dibujo"),
                nullable(item.value("rideal")), nullable(item.value("directiva")), condic,
                item.value("timpre"), item.value("trabajador")});
    }
    db.finish();
}

void buildHelp(const QString& out, const QStringList& sources)
{
    Output db(out);
    db.run("CREATE TABLE topics (context INTEGER PRIMARY KEY, title TEXT NOT NULL, "
           "body TEXT NOT NULL)");
    // Only a line that is exactly "@topic", whitespace and a number, optionally followed by
    // whitespace, opens a topic. Leading spaces prevent the match.
    static const QRegularExpression topicLine(QStringLiteral("^@topic\\s+(\\d+)\\s*$"));
    for (const QString& source : sources) {
        // context stays -1 until the first @topic, so any text before it in each source is
        // dropped.
        int context = -1;
        QString title;
        QStringList body;
        // Stores the topic being collected, if any. Its lines are joined and trimmed, and a topic
        // without an @title line gets an empty title. A topic number used twice, in one source or
        // across sources, violates the primary key and ends the build.
        const auto close = [&] {
            if (context >= 0) {
                db.run("INSERT INTO topics VALUES (?,?,?)",
                       {context, title, body.join('\n').trimmed()});
            }
        };
        for (const QString& line : readText(source).split('\n')) {
            const auto match = topicLine.match(line);
            if (match.hasMatch()) {
                close();
                context = match.captured(1).toInt();
                title.clear();
                body.clear();
            } else if (context >= 0 && line.startsWith(QLatin1String("@title "))) {
                // Skips the seven characters of "@title ". A later @title line in the same topic
                // replaces the earlier one.
                title = line.mid(7).trimmed();
            } else if (context >= 0) {
                body << line;
            }
        }
        // Each source's last topic is stored when the source's text ends.
        close();
    }
    db.finish();
}

void buildSchema(const QString& out, const QString& schema)
{
    Output db(out);
    QStringList code;
    for (const QString& line : readText(schema).split('\n')) {
        // Only whole lines starting with "--" are dropped; a comment after code on the same line
        // is kept.
        if (!line.trimmed().startsWith(QLatin1String("--"))) {
            code << line;
        }
    }
    // Every ";" is taken as a statement end, wherever it appears. Empty pieces, such as the one
    // after the final ";", are skipped.
    for (const QString& statement : code.join('\n').split(';')) {
        if (!statement.trimmed().isEmpty()) {
            db.run(statement);
        }
    }
    db.finish();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name. A kind, an output path and at least one source are required.
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        fail(QStringLiteral("uso: desklab-builddata catalogue|help|schema SALIDA FUENTE..."));
    }
    const QString kind = args[0];
    if (kind == QLatin1String("catalogue")) {
        buildCatalogue(args[1], args.mid(2));
    } else if (kind == QLatin1String("help")) {
        buildHelp(args[1], args.mid(2));
    } else if (kind == QLatin1String("schema")) {
        // schema uses only the first source; any further arguments are ignored.
        buildSchema(args[1], args[2]);
    } else {
        fail(QStringLiteral("tipo desconocido %1").arg(kind));
    }
    // Reached only on success, since every failure exits through fail.
    return 0;
}
