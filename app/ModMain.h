#pragma once

namespace desklab {

// The program's entry routine: checks the database engine, shows the main window until it
// is closed, then removes the report work database.
int Main(int argc, char** argv);

} // namespace desklab
