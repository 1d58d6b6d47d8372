#pragma once

namespace desklab {

class MainWindowAccess;

// The commands of "Informe del Colectivo" and "Listados": each asks what it needs (group,
// item), prepares its report with the wait cursor and shows it in the preview. The main
// window's current workstation is the same afterwards: the reports read the file directly.
void reportResuCole(MainWindowAccess* main);
void reportComCole(MainWindowAccess* main);
void reportIncuUnItem(MainWindowAccess* main);
void reportIncuItems(MainWindowAccess* main);
void listingTodos(MainWindowAccess* main);
void listingGrupos(MainWindowAccess* main);

} // namespace desklab
