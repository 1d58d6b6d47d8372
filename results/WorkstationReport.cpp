#include "results/WorkstationReport.h"

#include "answers/SelfAssessment.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/report/ReportFormat.h"
#include "questionnaire/Questionnaire.h"
#include "results/ReportLayouts.h"
#include "results/WorkDatabase.h"

namespace desklab::WorkstationReport {

const QString NotEvaluatedText = QStringLiteral("PUESTO SIN EVALUAR");

QString incompleteText(int unanswered)
{
    return QStringLiteral("EVALUACIÓN INCOMPLETA: %1 ítems sin contestar").arg(unanswered);
}

namespace {

// A workstation whose answers were never stored: no date of evaluation and no answer. Rows
// brought in from elsewhere may carry answers without a date; those count as evaluated.
bool neverEvaluated(const Recordset& rs)
{
    if (!ReportFormat::date(rs.value(QStringLiteral("FEC_EVALUA"))).isEmpty()) {
        return false;
    }
    const QString answers = rs.text(QStringLiteral("PREGUNTAS"));
    return !answers.contains(QLatin1Char('S'), Qt::CaseInsensitive) &&
           !answers.contains(QLatin1Char('N'), Qt::CaseInsensitive);
}

// The state line: a workstation never evaluated is "PUESTO SIN EVALUAR", or, when its worker
// returned a self-assessment, "Autoevaluación sin revisar": the worker's answers are never
// reported as an evaluation.
QString stateText(const Recordset& rs)
{
    if (!neverEvaluated(rs)) {
        return {};
    }
    Database* db = rs.database();
    return db && SelfAssessment::hasReturned(db, rs.text(QStringLiteral("GRUPO")),
                                             rs.text(QStringLiteral("NUM_P")))
               ? SelfAssessment::UnreviewedText
               : NotEvaluatedText;
}

// What the line under the date says: nothing for a workstation answered in full or never
// evaluated (the state says so), otherwise how many items the questionnaire would still ask.
QString completeness(const QVector<CatalogueItem>& catalogue, const Recordset& rs)
{
    if (neverEvaluated(rs)) {
        return {};
    }
    const int unanswered =
        Questionnaire::unansweredItems(catalogue, rs.value(QStringLiteral("PREGUNTAS")));
    return unanswered > 0 ? incompleteText(unanswered) : QString();
}

// The captions every workstation report shows above its results.
void setHeader(ReportDefinition& report, const QString& section, const Recordset& rs,
               const QString& currentFile, const QVector<CatalogueItem>& catalogue)
{
    report.setCaption(section, QStringLiteral("rlblc1"), AnswersFileTitle(currentFile));
    report.setCaption(section, QStringLiteral("rlblc2"), rs.text(QStringLiteral("GRUPO")));
    report.setCaption(section, QStringLiteral("rlblc3"), rs.text(QStringLiteral("ENTIDAD")));
    report.setCaption(section, QStringLiteral("rlblc4"), rs.text(QStringLiteral("NUM_P")));
    report.setCaption(section, QStringLiteral("rlblc5"), rs.text(QStringLiteral("PUESTO")));
    report.setCaption(section, QStringLiteral("rlblC6"),
                      ReportFormat::date(rs.value(QStringLiteral("FEC_EVALUA"))));
    report.setCaption(section, QStringLiteral("rlblEstado"), stateText(rs));
    report.setCaption(section, QStringLiteral("rlblIncompleta"), completeness(catalogue, rs));
}

} // namespace

ReportDefinition summary(const QVector<CatalogueItem>& catalogue, const Recordset& workstation,
                         const QString& currentFile)
{
    CategoryCounters rd{};
    CategoryCounters on{};
    ModLista::EvaluateWorkstation(catalogue, workstation.value(QStringLiteral("PREGUNTAS")), rd,
                                  on);
    ReportDefinition report = DRResumenP();
    const QString section = QStringLiteral("SectionH");
    setHeader(report, section, workstation, currentFile, catalogue);
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("rlbl") + QString::number(i);
        report.setCaption(section, name, ReportFormat::number(rd[i]));
        report.setCaption(section, name + QLatin1Char('t'), ReportFormat::number(on[i]));
    }
    report.setCaption(section, QStringLiteral("rlblP"), QString());
    return report;
}

bool fillPvdCompleto(Database* work, const QVector<CatalogueItem>& catalogue,
                     const ItemCounters& items, DbError* error)
{
    if (!work->begin(error) || !work->exec(QStringLiteral("DELETE FROM PVDCOMPLETO"), {}, error)) {
        work->rollback();
        return false;
    }
    // Two characters no heading holds: the first row always opens a heading.
    QString previous(2, QChar(255));
    int ordinal = 0;
    int k = 1;
    for (const CatalogueItem& item : catalogue) {
        const QString heading = item.heading();
        if (heading != previous) {
            ++ordinal;
            previous = heading;
        }
        const KindPair pair = k <= 81 ? items[k] : KindPair{};
        const bool ok = work->exec(
            QStringLiteral("INSERT INTO PVDCOMPLETO (GRUPO, TITULO, TIMPRE, TOTRD, TOTON, TOTAL, "
                           "RD, \"ON\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::number(ordinal), heading, item.timpre, pair.rd, pair.on, pair.rd + pair.on,
             pair.rd > 0 ? QVariant(QStringLiteral("X")) : QVariant(),
             pair.on > 0 ? QVariant(QStringLiteral("X")) : QVariant()},
            error);
        if (!ok) {
            work->rollback();
            return false;
        }
        ++k;
    }
    return work->commit(error);
}

bool readTable(Database* work, const QString& table, ReportData* data, DbError* error)
{
    QList<DbRow> rows;
    QStringList columns;
    // The table name is one of the template's own, never outside input.
    if (!work->query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), {}, &rows,
                     &columns, error)) {
        return false;
    }
    *data = ReportData(columns);
    for (const DbRow& row : rows) {
        data->addRow(row);
    }
    return true;
}

ReportDefinition complete(const QVector<CatalogueItem>& catalogue, const Recordset& workstation,
                          const QString& currentFile)
{
    ReportDefinition report = DRComp();
    setHeader(report, QStringLiteral("SectionP"), workstation, currentFile, catalogue);
    return report;
}

bool build(bool completeReport, const QVector<CatalogueItem>& catalogue,
           const Recordset& workstation, const QString& currentFile, ReportDefinition* report,
           ReportData* data, DbError* error)
{
    if (!completeReport) {
        *report = summary(catalogue, workstation, currentFile);
        *data = ReportData();
        return true;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        if (error) {
            error->set(DbError::General,
                       QStringLiteral("Error al crear archivos temporales en Listados"));
        }
        return false;
    }
    CategoryCounters rd{};
    CategoryCounters on{};
    ItemCounters items{};
    ModLista::EvaluateWorkstation(catalogue, workstation.value(QStringLiteral("PREGUNTAS")), rd,
                                  on, &items);
    Database work;
    if (!work.open(WorkDatabase::WorkDatabasePath(), {}, Database::Access::ReadWrite, error) ||
        !fillPvdCompleto(&work, catalogue, items, error) ||
        !readTable(&work, QStringLiteral("PVDCOMPLETO"), data, error)) {
        return false;
    }
    *report = complete(catalogue, workstation, currentFile);
    return true;
}

} // namespace desklab::WorkstationReport
