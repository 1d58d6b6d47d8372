#pragma once

namespace desklab {

class MainWindowAccess;

// "Resumen de varios puestos…" and "Completo de varios puestos…" of "Informe del Puesto": the
// group chooser, then one preview holding the report of every workstation of the choice.
void reportResumenVarios(MainWindowAccess* main);
void reportCompletoVarios(MainWindowAccess* main);

} // namespace desklab
