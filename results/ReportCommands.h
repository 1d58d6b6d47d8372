#pragma once

namespace desklab {

class MainWindowAccess;
class ReportData;
class ReportDefinition;

// Shows a report in the preview window, sized to the desktop's work area, with the standard
// error hook (8506: "Opción no disponible").
void showReport(const ReportDefinition& report, const ReportData& data, MainWindowAccess* main);

// "Resumen" and "Completo" of "Informe del Puesto": the current workstation's reports.
void reportResumen(MainWindowAccess* main);
void reportCompleto(MainWindowAccess* main);

} // namespace desklab
