#pragma once

#include "platform/DbError.h"

#include <QStringList>

namespace desklab {

class AnswersSession;

// The group chooser's answer travels in the main window's Tag: the character of code 255 is a
// cancel, the empty text means all workstations, otherwise "GRUPO: ENTIDAD".
namespace GroupChoice {

QString cancelledTag();
// "GRUPO: ENTIDAD" of every group of the user's view, once each.
bool groups(AnswersSession* session, QStringList* entries, DbError* error);

struct Answer
{
    bool cancelled = false;
    bool all = false;
    QString grupo;   // the text before the last ": "
    QString entidad; // the text after it, trimmed
};
Answer parse(const QString& tag);

} // namespace GroupChoice
} // namespace desklab
