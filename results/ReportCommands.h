#pragma once

#include <QString>

namespace desklab {

class MainWindowAccess;
class ReportData;
class ReportDefinition;

// Shows a report in the preview window, sized to the desktop's work area, with the standard
// error hook (8506: "Opción no disponible"). Its PDF export starts in the answers file's
// folder and proposes pdfName (the report's title when empty).
void showReport(const ReportDefinition& report, const ReportData& data, MainWindowAccess* main,
                const QString& pdfName = {});

// "Resumen" and "Completo" of "Informe del Puesto": the current workstation's reports.
void reportResumen(MainWindowAccess* main);
void reportCompleto(MainWindowAccess* main);

} // namespace desklab
