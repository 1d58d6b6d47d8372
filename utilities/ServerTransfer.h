#pragma once

// Layer: utilities/ — may include platform/ and answers/ only.

#include "platform/db/DbError.h"

#include <QString>
#include <QStringList>

namespace desklab {
class ServerConnection;
}

namespace desklab::ServerTransfer {

struct UploadResult
{
    int workstations = 0;
    // What stays only in the file (the past evaluations of workstations it deleted), said
    // for the user.
    QStringList leftInFile;
};

// Puts the workstations of an answers file (those the typed password or user key sees) on
// the server, as the connected role's, in one transaction: all or none. A workstation the
// server already has refuses the whole upload, naming it.
bool upload(const QString& path, const QString& typed, ServerConnection& server,
            UploadResult* result, DbError* error);

// Writes the workstations the connected role sees into a new answers file at path, encrypted
// with password; never over an existing file, and nothing is left under the name on failure.
bool download(ServerConnection& server, const QString& path, const QString& password,
              int* workstations, DbError* error);

} // namespace desklab::ServerTransfer
