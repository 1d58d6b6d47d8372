#pragma once

class QWidget;

namespace desklab {

class FormDesklab;
class ReportData;
class ReportDefinition;

// Shows a report in the preview window, sized to the desktop's work area, with the standard
// error hook (8506: "Opción no disponible").
void showReport(const ReportDefinition& report, const ReportData& data, QWidget* parent);

// "Resumen" and "Completo" of "Informe del Puesto": the current workstation's reports.
void reportResumen(FormDesklab* main);
void reportCompleto(FormDesklab* main);

} // namespace desklab
