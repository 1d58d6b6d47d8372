#pragma once

// Layer: answers/ — core (files, key file, session) and its dialogs (gui). May include
// platform/ only.

#include "platform/db/DbError.h"

#include <QString>

namespace desklab {
class ServerConnection;
}

namespace desklab::ServerSchema {

// The group roles of a team: evaluators see and change only the workstations they added;
// managers see and change all of them.
inline constexpr char EvaluatorRole[] = "desklab_evaluador";
inline constexpr char ManagerRole[] = "desklab_responsable";
// A role's name fits the owner column of an answers file, where a download puts it.
inline constexpr int MaxUserName = 15;

// Makes, in an empty database, the program's tables, the two group roles (when the cluster
// does not have them yet) and the rules by which the server decides what each role sees. All
// or nothing. The connecting role needs to own the database and to be able to create roles.
// A database made by an earlier version is brought up to date instead, keeping its rows;
// `from` tells which it was (0: an empty database).
bool initialise(ServerConnection& db, DbError* error, int* from = nullptr);
// Whether the database holds the program's tables; a clear error otherwise.
bool check(ServerConnection& db, DbError* error);
// Creates the login role of an evaluator (or a manager). The password reaches the server only
// as a verifier made here.
bool addUser(ServerConnection& db, const QString& name, const QString& password, bool manager,
             DbError* error);
// Whether name can be a role's name: 1 to 15 letters a-z, digits or "_", starting with a
// letter (so that it reads the same wherever it is written); the reason otherwise.
bool validUserName(const QString& name, QString* why);

} // namespace desklab::ServerSchema
