#pragma once

#include "questionnaire/CatalogueItem.h"

#include <QString>
#include <QVector>

namespace desklab {

class MainWindowAccess;
class ReportData;
class ReportDefinition;

// Shows a report in the preview window, sized to the desktop's work area, with the standard
// error hook (8506: "Opción no disponible"). Its PDF export starts in the answers file's
// folder and proposes pdfName (the report's title when empty).
void showReport(const ReportDefinition& report, const ReportData& data, MainWindowAccess* main,
                const QString& pdfName = {});

// Whether the open file's view has workstations; says "No hay datos a tratar" when not.
bool hasRows(MainWindowAccess* main);
// The questionnaire catalogue for a report command; a catalogue that cannot be read ends the
// command through the dispatcher.
QVector<CatalogueItem> readCatalogue();

// "Resumen" and "Completo" of "Informe del Puesto": the current workstation's reports.
void reportResumen(MainWindowAccess* main);
void reportCompleto(MainWindowAccess* main);

} // namespace desklab
