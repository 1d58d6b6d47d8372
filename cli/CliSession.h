#pragma once

#include "cli/Cli.h"

namespace desklab {
class AnswersSession;
class Recordset;
struct CatalogueItem;
}

namespace desklab::cli {

// The questionnaire catalogue; reports a catalogue that cannot be read and answers false.
bool readCatalogue(Context& c, QVector<CatalogueItem>* catalogue);
// Opens the answers file named by the first positional argument with the text read from
// standard input, as the password prompt does; reports the failure and answers false. Without
// readView only the file is opened, for commands that read it straight.
bool openSession(Context& c, AnswersSession* session, bool readView = true);
// The absolute path of a new answers file named on the command line; refuses (and reports) a
// name that does not end in ".pue" (any case), from which the key file's name is derived.
bool newAnswersPath(Context& c, const QString& given, QString* path);
// Makes the workstation (grupo, num_p) current, the values compared as stored; reports a
// missing one and answers false.
bool findWorkstation(Context& c, AnswersSession& session, const QString& grupo,
                     const QString& numP);
// The kinds of file a command may write beside the answers file.
enum class OutputKind { Pdf, Png, Svg };
// Whether path is an existing regular file with the kind's extension whose content is of that
// kind as a whole (a PDF with its header and trailer, a PNG from signature to end chunk, an
// XML document whose root is <svg>), not merely a file that starts like one.
bool isFileOfKind(const QString& path, OutputKind kind);
// Whether path is a symbolic link that leads out of its own folder, or nowhere.
bool linksOutOfFolder(const QString& path);
// Refuses (and reports) a destination that would destroy something: the answers file or its
// key file under any name (judged by device and inode), a symbolic link out of the named
// folder, or any existing file that is not of the kind written already. A new name or an
// earlier file of the same kind is fine. `what` names what is written ("el informe", "el
// gráfico").
bool outputAllowed(Context& c, const QString& output, const QString& answersPath,
                   OutputKind kind = OutputKind::Pdf,
                   const QString& what = QStringLiteral("el informe"));
// One workstation row, tab-separated: num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA,
// USUARIO.
void printWorkstation(Context& c, const Recordset& rs);
// The fields printWorkstation prints, in its order.
QStringList printedFields();
// The same line from the values of printedFields() read straight from the file.
void printWorkstation(Context& c, const QVariantList& values);

} // namespace desklab::cli
