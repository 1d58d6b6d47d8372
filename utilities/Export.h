#pragma once

#include "platform/db/Recordset.h"
#include "questionnaire/CatalogueItem.h"
#include "utilities/Progress.h"

#include <QVector>

namespace desklab {
class Connection;

// Copies the workstations of the open answers file to a file other programs read: an SQLite
// export database, an Excel workbook or a comma-delimited text file. Every export is written
// under a temporary name beside its destination and renamed into place when complete, so a
// failure leaves an earlier file of that name untouched and no partial file behind.
namespace Export {

enum class Format
{
    Database,
    Workbook,
    Text
};

// The format a destination's extension names: ".xlsx" a workbook, ".txt" text, anything else
// the export database.
Format formatOf(const QString& path);
// The export's answer fields: "P_" followed by each item's number, in catalogue order.
QStringList answerFields(const QVector<CatalogueItem>& catalogue);

// Statement that creates the table RESPUESTAS of an export database; the primary key is
// named "I" + the file title without its extension.
QString createTableSql(const QStringList& answerFields, const QString& fileTitle);

// The export database at path: encrypted with the password as an answers file is when the
// password is not blank, a plain SQLite file otherwise.
// With `answersFile` (the answers file) given, also a table HISTORIAL with the past evaluations
// and a table OBSERVACIONES (grupo, num_p, numero, texto) with the observations of the
// workstations the user sees (all of them when `user` is null), as the workbook's sheets do.
Outcome ExportToAccess(const Recordset& workstations, const QVector<CatalogueItem>& catalogue,
                       const QString& path, const QString& fileTitle, const QString& password,
                       const Progress& progress = {}, Connection* answersFile = nullptr,
                       const QString* user = nullptr);
// The same rows as an Excel workbook with a sheet "RESPUESTAS" and, when `plan` is given, a
// sheet "MEDIDAS" with the action plan's measures, a sheet "OBSERVACIONES" with the
// observations and a sheet "HISTORIAL" with the past evaluations when the file keeps any, all
// of the workstations the user sees (all of them when `user` is null, else those whose
// USUARIO is exactly *user).
Outcome ExportToWorkbook(const Recordset& workstations, const QVector<CatalogueItem>& catalogue,
                         const QString& path, const Progress& progress = {},
                         Connection* plan = nullptr, const QString* user = nullptr);
// The text export file: Windows-1252, CRLF, 85 quoted fields a line, a double quote inside a
// field doubled, #NULL# for a missing value. `replaced` receives the number of characters
// that Windows-1252 lacks and that were written as "?".
Outcome ExportToText(const Recordset& workstations, const QString& path,
                     const Progress& progress = {}, int* replaced = nullptr);

} // namespace Export
} // namespace desklab
