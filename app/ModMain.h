#pragma once

#include <QStringList>

class QTranslator;

namespace desklab {

// The program's entry routine: checks the database engine, shows the main window until it
// is closed, then removes the report work database.
// A file named on the command line is opened once the main window shows.
int Main(int argc, char** argv);

// The file named among the program's arguments (the first that is not an option), or empty.
QString fileArgument(const QStringList& arguments);

// Qt's own dialogs and buttons (file dialogs, page set-up, standard buttons) speak Spanish,
// as the rest of the program does, whatever the system's language. The translator belongs to
// the application; nothing when Qt's Spanish translations are not installed, and the program
// then goes on with Qt's English texts.
QTranslator* installQtSpanish();

} // namespace desklab
