#pragma once

// Layer: results/ — core. The action plan: for every item a workstation fails, the measure
// that corrects it.

#include "answers/Medidas.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"
#include "questionnaire/CatalogueItem.h"

#include <QVector>

namespace desklab {

class AnswersSession;

namespace ActionPlan {

extern const QString NoLongerFails; // "ya no incumple"
extern const QString Overdue;       // "VENCIDA": a measure not done past its deadline

// One line of a workstation's plan: an item it fails now (kind "RD" or "ON") or an item with
// a stored measure that it no longer fails (kind "-").
struct Line
{
    QString numero;
    int position = 0;
    QString kind;    // "RD", "ON" or "-"
    QString timpre;  // the item's printed text
    Measure measure; // stored == false when no measure has been written yet
    bool failing() const { return kind != QLatin1String("-"); }
};

// The plan of the workstation (grupo, num_p) with answers `preguntas`: the failed items, the
// Royal Decree's first, each in questionnaire order; then the stored measures of items it no
// longer fails.
bool workstationPlan(Connection* db, const QVector<CatalogueItem>& catalogue, const QString& grupo,
                     const QString& numP, const QVariant& preguntas, QList<Line>* lines,
                     DbError* error);
// The same for the current row of the session's workstation recordset.
bool currentPlan(AnswersSession& session, const QVector<CatalogueItem>& catalogue,
                 QList<Line>* lines, DbError* error);

// A measure still to be done, as the list of the whole file or a group shows it.
struct OpenMeasure
{
    Measure measure;
    QString puesto;
    QString timpre;
    QString kind; // "RD", "ON" or "-" when the item no longer fails
    bool overdue = false;
};

// Every measure not "Hecha" of the workstations the user sees (the whole file, or one group
// when grupo is non-null), ordered by deadline (those without one last), then by
// workstation and item; when `person` is not empty only those whose responsible person
// contains it, without regard to case or accents. A deadline before today is overdue.
bool openMeasures(AnswersSession& session, const QVector<CatalogueItem>& catalogue,
                  const QString* grupo, const QString& person, QList<OpenMeasure>* list,
                  DbError* error);

// Stores a measure of a line for the session's user (restricted mode writes only the user's
// own workstations).
Medidas::StoreOutcome store(AnswersSession& session, const Measure& original,
                            const Measure& changed, QString* message, DbError* error);

// The report "PLAN DE ACCIÓN" of the current workstation (grupo null and byGroup false) or of
// every workstation of the view or of one group: one row per plan line, grouped by
// workstation.
ReportDefinition reportDefinition(const QString& currentFile, const QString& scope);
bool reportData(AnswersSession& session, const QVector<CatalogueItem>& catalogue, bool currentOnly,
                const QString* grupo, ReportData* data, DbError* error);

} // namespace ActionPlan
} // namespace desklab
