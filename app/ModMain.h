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

// Before the application object exists: Qt takes the dates, numbers and file-type names of its
// file dialogs from the environment's language, so the program's own process says Spanish
// whatever the system's language is. The C library's number format stays the neutral one.
void useSpanishLocale();
// After the application object exists: the C library's numbers back to the neutral format.
void keepNeutralNumbers();

} // namespace desklab
