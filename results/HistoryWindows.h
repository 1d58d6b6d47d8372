#pragma once

// Layer: results/ — gui. The windows and report commands of the evaluation history.

namespace desklab {

class MainWindowAccess;

// "Evolución del puesto": the current workstation's latest evaluation against an earlier one
// (chosen in a small dialog when there are several).
void reportEvolucion(MainWindowAccess* main);
// "Evolución colectiva": the workstations of the view, year by year.
void reportEvolucionColectiva(MainWindowAccess* main);
// "Puestos pendientes de reevaluación": the due list, filterable by group and days ahead,
// printable from its preview.
void showFormPendientes(MainWindowAccess* main);
// "Opciones del archivo": the re-evaluation interval of the open file.
void showFormOpcionesArchivo(MainWindowAccess* main);

} // namespace desklab
