/*
 * Builds the summary and complete reports of one workstation from the current row of a recordset.
 * Both reports share the same captions: file title, the row's fields, the formatted date, a state
 * line and a completeness line. The summary adds the RD and ON category counts as numbers. The
 * complete report first refills PVDCOMPLETO in the shared work database, then reads it back as the
 * report's rows. For callers without a window, build runs either path in one call.
 */
#include "results/WorkstationReport.h"

#include "answers/SelfAssessment.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportFormat.h"
#include "questionnaire/Questionnaire.h"
#include "results/LayoutKit.h"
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
    // A stored date, once formatted to a non-empty text, makes the row evaluated whatever its
    // answers hold.
    if (!ReportFormat::date(rs.value(QStringLiteral("FEC_EVALUA"))).isEmpty()) {
        return false;
    }
    // Only an S or an N, in either case, counts as an answer; an empty, Null or all-space string
    // counts as none.
    const QString answers = rs.text(QStringLiteral("PREGUNTAS"));
    return !answers.contains(QLatin1Char('S'), Qt::CaseInsensitive) &&
           !answers.contains(QLatin1Char('N'), Qt::CaseInsensitive);
}

// The state line: a workstation never evaluated is "PUESTO SIN EVALUAR", or, when its worker
// returned a self-assessment, "Autoevaluación sin revisar": the worker's answers are never
// reported as an evaluation.
QString stateText(const Recordset& rs)
{
    // An evaluated workstation has no state line; only a never-evaluated one looks up a
    // self-assessment.
    if (!neverEvaluated(rs)) {
        return {};
    }
    // Without a connection the row is reported as not evaluated, with no self-assessment lookup.
    Connection* db = rs.database();
    return db && SelfAssessment::hasReturned(db, rs.text(QStringLiteral("GRUPO")),
                                             rs.text(QStringLiteral("NUM_P")))
               ? SelfAssessment::UnreviewedText
               : NotEvaluatedText;
}

// What the line under the date says: nothing for a workstation answered in full or never
// evaluated (the state says so), otherwise how many items the questionnaire would still ask.
QString completeness(const QVector<CatalogueItem>& catalogue, const Recordset& rs)
{
    // A never-evaluated row leaves this line empty, so the state line alone speaks for it.
    if (neverEvaluated(rs)) {
        return {};
    }
    const int unanswered =
        Questionnaire::unansweredItems(catalogue, rs.value(QStringLiteral("PREGUNTAS")));
    return unanswered > 0 ? incompleteText(unanswered) : QString();
}

// The captions every workstation report shows above its results.
WorkstationCaptions workstationCaptions(const Recordset& rs, const QString& currentFile,
                                        const QVector<CatalogueItem>& catalogue)
{
    // Aggregate order of WorkstationCaptions. The date is formatted as neverEvaluated tests it, so
    // a row that prints a date never also prints a state line.
    return {AnswersFileTitle(currentFile),
            rs.text(QStringLiteral("GRUPO")),
            rs.text(QStringLiteral("ENTIDAD")),
            rs.text(QStringLiteral("NUM_P")),
            rs.text(QStringLiteral("PUESTO")),
            ReportFormat::date(rs.value(QStringLiteral("FEC_EVALUA"))),
            stateText(rs),
            completeness(catalogue, rs)};
}

} // namespace

ReportDefinition summary(const QVector<CatalogueItem>& catalogue, const Recordset& workstation,
                         const QString& currentFile)
{
    CategoryCounters rd{};
    CategoryCounters on{};
    ModLista::EvaluateWorkstation(catalogue, workstation.value(QStringLiteral("PREGUNTAS")), rd,
                                  on);
    // The workstation captions come first; the RD and ON arrays start empty and the last text
    // stays empty.
    WorkstationSummaryCaptions captions{workstationCaptions(workstation, currentFile, catalogue),
                                        {}, {}, QString()};
    // The loop runs over the size of captions.rd, so both counter arrays must hold at least as
    // many entries.
    for (size_t i = 0; i < captions.rd.size(); ++i) {
        captions.rd[i] = ReportFormat::number(rd[i]);
        captions.on[i] = ReportFormat::number(on[i]);
    }
    ReportDefinition report = DRResumenP();
    LayoutKit::warnUnplaced(report, setSummaryCaptions(report, captions));
    return report;
}

namespace {

bool insertByHeading(Database* work, const QString& insertSql,
                     const QVector<CatalogueItem>& catalogue, const HeadingValues& values,
                     DbError* error)
{
    // Two characters no heading holds: the first row always opens a heading.
    QString previous(2, QChar(255));
    // One row object lives across the loop, so ordinal and position keep counting. For headings A,
    // A, B the rows get ordinals 1, 1, 2, positions 1, 2, 3 and opensHeading true, false, true.
    HeadingRow row;
    for (const CatalogueItem& item : catalogue) {
        row.heading = item.heading();
        // Only a change from the item before opens a heading, so a heading that comes back after
        // another gets a new ordinal.
        row.opensHeading = row.heading != previous;
        if (row.opensHeading) {
            ++row.ordinal;
            previous = row.heading;
        }
        ++row.position;
        // The first failing insert stops the loop with exec's error; later items are not written.
        if (!work->exec(insertSql, values(item, row), error)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool refillByHeading(Database* work, const QString& table, const QString& insertSql,
                     const QVector<CatalogueItem>& catalogue, const HeadingValues& values,
                     DbError* error)
{
    // The chain stops at the first failing step, so commit runs only after the delete and every
    // insert succeeded.
    Transaction transaction(work);
    // The table name is one of the template's own, never outside input.
    return transaction.begin(error) &&
           work->exec(QStringLiteral("DELETE FROM \"%1\"").arg(table), {}, error) &&
           insertByHeading(work, insertSql, catalogue, values, error) && transaction.commit(error);
}

bool fillPvdCompleto(Database* work, const QVector<CatalogueItem>& catalogue,
                     const ItemCounters& items, DbError* error)
{
    return refillByHeading(
        work, QStringLiteral("PVDCOMPLETO"),
        QStringLiteral("INSERT INTO PVDCOMPLETO (GRUPO, TITULO, TIMPRE, TOTRD, TOTON, TOTAL, "
                       "RD, \"ON\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        catalogue,
        [&items](const CatalogueItem& item, const HeadingRow& row) -> QVariantList {
            // Items are looked up by position, which starts at 1. Positions past 81 get an empty
            // pair, so for position 82 TOTAL is the pair's sum and both marks are Null.
            const KindPair pair = row.position <= 81 ? items[row.position] : KindPair{};
            // The ordinal is stored as text. An "X" is written only for a count above zero,
            // otherwise Null so nothing prints. For rd 1 and on 0 this gives TOTAL 1, RD "X" and
            // ON Null.
            return {QString::number(row.ordinal), row.heading, item.timpre, pair.rd, pair.on,
                    pair.rd + pair.on, pair.rd > 0 ? QVariant(QStringLiteral("X")) : QVariant(),
                    pair.on > 0 ? QVariant(QStringLiteral("X")) : QVariant()};
        },
        error);
}

bool readTable(Database* work, const QString& table, ReportData* data, DbError* error)
{
    QList<DbRow> rows;
    QStringList columns;
    // The table name is one of the template's own, never outside input.
    if (!work->query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), {}, &rows,
                     &columns, error)) {
        // On failure *data is left as the caller passed it.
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
    LayoutKit::warnUnplaced(
        report, setCompleteCaptions(report, workstationCaptions(workstation, currentFile, catalogue)));
    return report;
}

bool build(bool completeReport, const QVector<CatalogueItem>& catalogue,
           const Recordset& workstation, const QString& currentFile, ReportDefinition* report,
           ReportData* data, DbError* error)
{
    // The summary needs no work database; *data is reset so no rows from an earlier report stay
    // behind.
    if (!completeReport) {
        *report = summary(catalogue, workstation, currentFile);
        *data = ReportData();
        return true;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        if (error) {
            // The error pointer may be null; the failure is then only seen in the return value.
            error->set(DbError::General,
                       QStringLiteral("Error al crear archivos temporales en Listados"));
        }
        return false;
    }
    CategoryCounters rd{};
    CategoryCounters on{};
    // Only the complete path asks EvaluateWorkstation for the per-item counts.
    ItemCounters items{};
    ModLista::EvaluateWorkstation(catalogue, workstation.value(QStringLiteral("PREGUNTAS")), rd,
                                  on, &items);
    Database work;
    // The copy is opened read-write on every call, since fillPvdCompleto deletes and inserts rows.
    if (!work.open(WorkDatabase::WorkDatabasePath(), {}, Database::Access::ReadWrite, error) ||
        !fillPvdCompleto(&work, catalogue, items, error) ||
        !readTable(&work, QStringLiteral("PVDCOMPLETO"), data, error)) {
        return false;
    }
    *report = complete(catalogue, workstation, currentFile);
    return true;
}

} // namespace desklab::WorkstationReport
