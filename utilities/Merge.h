#pragma once

#include <QString>

#include <functional>

namespace desklab {

class AnswersSession;
class Database;

// Adds every workstation row of another answers file (the source, only read) to the open
// answers file, inside one transaction: either all rows arrive or none.
namespace Merge {

// Rows copied so far and the source's row count, for a progress display.
using Progress = std::function<void(int done, int total)>;
// Asked as the rows are copied; true stops the merge, which then adds nothing.
using Cancelled = std::function<bool()>;

enum class Stage
{
    Opening,
    Copying,
    Done
};

struct Result
{
    bool ok = false;
    Stage stage = Stage::Opening;
    QString message; // the text to show when the merge failed
    int added = 0;
    bool cancelled = false; // stopped by the user: nothing was added, no message
};

// Copies the rows of sourcePath, opened with password as typed, into the session's file.
// The text must be the source's password (what its key file holds, compared exactly): a user
// key gives no right to another file's rows, and is refused at the opening stage even when it
// happens to open an unencrypted source. Buscar is rebuilt from GRUPO and NUM_P as read; a
// USUARIO that is the source's password becomes the destination's password, every other field
// is copied unchanged. A row whose group and workstation number already exist fails the whole
// merge, and the message names the first such workstations. The session's workstation
// recordset is read again afterwards, whatever the outcome.
Result run(AnswersSession& session, const QString& sourcePath, const QString& password,
           const Progress& progress = {}, const Cancelled& cancelled = {});

// "grupo 1, puesto 7; grupo 2, puesto 3", the first `limit` workstations of the source whose
// group and number the destination already holds, then "y N más".
QString collidingWorkstations(Database& source, Database& destination, int limit = 5);

} // namespace Merge
} // namespace desklab
