#pragma once

#include "platform/DbError.h"

namespace desklab {

// Creates an answers file: writes the key file beside it first, then the database.
enum class CreateResult { Created, KeyNotWritten, DatabaseFailed };

// tag receives "True" when the key file was written and "False" when it was not. When the
// database cannot be created after the key file was written, the key file is put back as it
// was, so no key file is left that belongs to no answers file.
CreateResult CrearX(const QString& clave, const QString& nombre, const QString& titulo,
                    QString* tag, DbError* error);

} // namespace desklab
