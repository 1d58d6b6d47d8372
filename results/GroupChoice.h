#pragma once

#include "platform/db/DbError.h"

#include <QStringList>

namespace desklab {

class AnswersSession;

// The group chooser's answer, read from the entry chosen: the character of code 255 is a
// cancel, the empty text means all workstations, otherwise "GRUPO: ENTIDAD".
namespace GroupChoice {

QString cancelledTag();
// "GRUPO: ENTIDAD" of every group of the user's view, once each.
bool groups(AnswersSession* session, QStringList* entries, DbError* error);

struct Answer
{
    bool cancelled = false;
    bool all = false;
    QString grupo;   // the text before the last ": " (see the second parse)
    QString entidad; // the text after it, trimmed
};
Answer parse(const QString& tag);
// The same, told by the file where the entry splits: an entry made from a row whose
// denomination holds ": " itself splits where a row of the file has that group and that
// denomination; before the last ": " when no row has (or the file cannot be read).
Answer parse(const QString& tag, AnswersSession* session);

} // namespace GroupChoice
} // namespace desklab
