#pragma once

#include <QStringList>

#include <functional>

namespace desklab {

// Gives a closed answers file a new database password. The new pair (database and key file)
// is built under temporary names in the file's folder and flushed to disk; the database is
// then renamed over the answers file and the key file over its key file. Whenever the process
// stops, the pair on disk opens with the old or the new password and holds every row: a change
// stopped between the two renames is finished by the next open.
namespace PasswordChange {

using Progress = std::function<void(int done, int total)>;

struct Request
{
    QString path;        // the answers file
    QString current;     // as typed
    QString newPassword; // as typed
    QString confirmation;
};

struct Result
{
    bool changed = false;
    int stage = 0;        // the stage reached: 0 checks, 1 opening, 2 tables, 3 copying, 4 switch
    QStringList messages; // shown one after the other when the change did not happen
};

Result run(const Request& request, const Progress& progress = {});

// The message of each stage for a failure that no check foresaw.
QString stageMessage(int stage);

} // namespace PasswordChange
} // namespace desklab
