#pragma once

#include "platform/db/DbError.h"

#include <functional>

namespace desklab {

// Creates an answers file: the key file beside it first, then the database.
enum class CreateResult
{
    Created,
    KeyNotWritten,
    DatabaseFailed
};

// tag receives "True" when the key file was written and "False" when it was not.
//
// Nothing is ever overwritten and nothing is touched on a refusal: the name must end in a
// three-letter extension other than ".key" (the dialogs and desklab-cli require ".pue"; a
// temporary copy may use another) and fit the file system with the temporary names beside it, and neither
// the answers file nor its key file may exist (DatabaseFailed, the reason in error, tag
// "False"). Both files are built under temporary names and take their names only if those are
// still free, the key file first; creates in one folder queue on a lock, so of two creates of
// one name exactly one wins, and its key file and database belong together. What an
// interrupted create of the same name left is removed first.
CreateResult CrearX(const QString& clave, const QString& nombre, const QString& titulo,
                    QString* tag, DbError* error);
// The same for a caller that already holds the folder's lock and keeps it for longer (a
// password change builds its temporary file this way, so no other change in the folder can
// remove or take it half-way).
CreateResult CrearXInLockedFolder(const QString& clave, const QString& nombre,
                                  const QString& titulo, QString* tag, DbError* error);
// Fills the new answers file (whose temporary path it is given) before it is put in place.
using FillNewFile = std::function<bool(const QString& temporary, DbError* error)>;
// The same as CrearX, with the new file filled under its temporary name before it takes its
// name: a fill that fails leaves nothing behind.
CreateResult CrearXFilled(const QString& clave, const QString& nombre, const QString& titulo,
                          const FillNewFile& fill, QString* tag, DbError* error);

} // namespace desklab
