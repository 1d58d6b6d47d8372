/*
 * Builds the lists of workstations that fail catalogue items. It reads the answers' workstation
 * selection, evaluates each item on its own against each workstation, writes the results into the
 * work database's ITEM1, ITEMS2 and ITEMS tables, and pairs the rows with a report layout and its
 * captions. oneItem and severalItems each check the work database, read the selection's date span
 * and write inside one transaction; only then do they build the layout, sized by whether more than
 * one group appeared. general only reads ITEMS2, so it lists whatever the last severalItems run
 * wrote. Item tags carry the item chooser's answer as one string.
 */
#include "results/ItemLists.h"

#include "answers/AnswersSession.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportFormat.h"
#include "results/Evaluation.h"
#include "results/LayoutKit.h"
#include "results/Selection.h"
#include "results/WorkDatabase.h"

#include <sqlite3.h>

#include <vector>

namespace desklab::ItemLists {

using namespace LayoutKit;

namespace {

// Appended by rdText to the number of an item whose directiva is "S"; the one-item title spells
// its own suffix separately.
const QString RdSuffix = QStringLiteral(" (R.D. 488/1997)");

// One statement prepared once and run for many rows of text values (Null for a null
// QString), for the thousands of rows the several-items list writes.
class Inserter
{
public:
    // Prepares the statement at construction and keeps the result code; after a failed prepare,
    // every later insert fails at once with the database's error.
    Inserter(Database* db, const char* sql) : m_db(db)
    {
        m_rc = sqlite3_prepare_v2(db->handle(), sql, -1, &m_stmt, nullptr);
    }
    // sqlite3_finalize accepts a null statement, so destruction also holds after a failed prepare.
    // Copying is deleted because two copies would finalize the same statement.
    ~Inserter() { sqlite3_finalize(m_stmt); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    // Binds values[i] to parameter i+1 and steps once. values must cover every parameter, because
    // sqlite3_reset keeps earlier bindings and a shorter list would reuse the tail of the previous
    // row. Once a step fails, m_rc stays SQLITE_ERROR, so every later call fails at the first
    // check without touching the table.
    bool insert(const QStringList& values, DbError* error)
    {
        if (m_rc != SQLITE_OK) {
            return fail(error);
        }
        // Resetting before binding lets a statement that already ran, or stopped on an error, run
        // again.
        sqlite3_reset(m_stmt);
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].isNull()) {
                sqlite3_bind_null(m_stmt, i + 1);
            } else {
                const QByteArray text = values[i].toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is
                // destroyed at the end of each iteration.
                sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        m_rc = sqlite3_step(m_stmt) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        return m_rc == SQLITE_OK || fail(error);
    }

private:
    // Fills error, when one is given, from the extended code of the connection's last failure; it
    // always answers false so callers can return it directly.
    bool fail(DbError* error)
    {
        if (error) {
            *error = m_db->lastError(sqlite3_extended_errcode(m_db->handle()));
        }
        return false;
    }

    Database* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    // Stays SQLITE_OK until prepare or a step fails; insert checks it first.
    int m_rc = SQLITE_OK;
};

// Evaluates one workstation's answers against the given catalogue, normally the single item's row.
// A nonzero entry 11 in either of the two counters EvaluateWorkstation fills counts as a failure.
// Both counters start zeroed, so only this call's counts matter.
bool failsAlone(const QVector<CatalogueItem>& item, const QVariant& preguntas)
{
    CategoryCounters rd{};
    CategoryCounters on{};
    ModLista::EvaluateWorkstation(item, preguntas, rd, on);
    return rd[11] > 0 || on[11] > 0;
}

// The rows go into the report's packed table as they are read, never all held at once.
bool readQuery(Database* work, const QString& sql, ReportData* data, DbError* error)
{
    ReportData table;
    // named turns true on the first row, when the column names are taken from the statement and
    // the table is created; later rows reuse them.
    bool named = false;
    // One row buffer, cleared and refilled for each row and handed to addRow.
    DbRow values;
    const bool read = work->forEachRow(
        sql, {},
        [&](sqlite3_stmt* stmt) {
            const int count = sqlite3_column_count(stmt);
            if (!named) {
                QStringList columns;
                for (int c = 0; c < count; ++c) {
                    columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
                }
                table = ReportData(columns);
                named = true;
            }
            values.clear();
            for (int c = 0; c < count; ++c) {
                values << columnValue(stmt, c);
            }
            table.addRow(values);
        },
        error);
    // Without rows, the statement still names the columns.
    QStringList columns;
    // A failed read stops here before any second query. The second query runs only when no row
    // came back, and it sends its rows nowhere (null), keeping just the column names.
    if (!read || (!named && !work->query(sql, {}, nullptr, &columns, error))) {
        return false;
    }
    *data = named ? table : ReportData(columns);
    return true;
}

// Opens the work database read-write at its fixed path; each list opens its own connection.
bool openWork(Database* work, DbError* error)
{
    return work->open(WorkDatabase::WorkDatabasePath(), {}, Database::Access::ReadWrite, error);
}

// The labels of the lists' identification blocks, one place for the layouts and for the
// captions.
const IdentificationLabels OneItemLabels{QStringLiteral("rlblc3"), QStringLiteral("rlblc4"),
                                         QStringLiteral("rlblc5"), QStringLiteral("rlblc6"),
                                         QStringLiteral("rlblc6b"), QStringLiteral("rlblc7"),
                                         QStringLiteral("rlblSinEvaluar")};
// Both label sets run in field order: entity, group, group name, first date, last date, evaluated
// count and never-evaluated line, as Captions::set pairs them with Identification. Here rlblc1 and
// rlblc2 are the entity and the group, while in DRItem1 they are the title and the item text.
const IdentificationLabels SeveralItemsLabels{
    QStringLiteral("rlblc1"),  QStringLiteral("rlblc2"), QStringLiteral("rlblc3"),
    QStringLiteral("rlblc4"),  QStringLiteral("rlblc4b"), QStringLiteral("rlblc5"),
    QStringLiteral("rlblSinEvaluar")};
// DRItem1 places these two labels and setOneItemCaptions fills them, so both must name the same
// label.
const QString OneItemTitleLabel = QStringLiteral("rlblc1");
const QString OneItemTextLabel = QStringLiteral("rlblc2");

// A blank or whitespace-only group means all workstations (nullopt); any other value passes
// through untrimmed.
std::optional<QString> groupOf(const QString& grupo)
{
    return grupo.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(grupo);
}

} // namespace

// The character of code 254, placed between the three parts of an item tag; itemTag and
// parseItemTag both use it.
QChar separator()
{
    return QChar(254);
}

// For example, group "3", name "Admin" and item "31a" give "3", separator, "Admin", separator,
// "31a". A part that holds the separator would shift the parts parseItemTag reads back.
QString itemTag(const QString& grupo, const QString& entidad, const QString& item)
{
    return grupo + separator() + entidad + separator() + item;
}

// The cancel tag is recognised before splitting and leaves the other fields empty. Missing parts
// read as empty strings through value(), so a tag with no separator fills only grupo; parts after
// the third are ignored.
ItemChoice parseItemTag(const QString& tag)
{
    ItemChoice choice;
    if (tag == GroupChoice::cancelledTag()) {
        choice.cancelled = true;
        return choice;
    }
    const QStringList parts = tag.split(separator());
    choice.grupo = parts.value(0);
    choice.entidad = parts.value(1);
    choice.item = parts.value(2);
    return choice;
}

// For example, "5" becomes "05", while "31a" and an empty number are returned unchanged.
QString nitem(const QString& numero)
{
    return numero.size() == 1 ? QLatin1Char('0') + numero : numero;
}

// The blank is added either way: "12" with directiva "S" gives "12  (R.D. 488/1997)", and
// otherwise "12 ". A missing directiva counts as not "S".
QString rdText(const CatalogueItem& item)
{
    const bool rd = item.directiva && *item.directiva == QLatin1String("S");
    return item.numero + QLatin1Char(' ') + (rd ? RdSuffix : QString());
}

// The header stacks, top-down: the title band from 0 to 520, the item head and text from 560 (the
// text label two lines, 580, high), the identification block, a 120 gap, and then the column table
// filling the header down to 30 above its bottom.
ReportDefinition DRItem1(bool withGroup)
{
    ReportDefinition report = newReport(QStringLiteral("DRItem1"),
                                        QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN UN ITEM"));
    ReportSection& h = report.pageHeader;
    h.height = 3020;
    addTitle(h, QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN UN ITEM"), 520, 14.25, 0,
             OneItemTitleLabel);
    const int line = 290;
    int top = 560;
    h.addLabel({}, QStringLiteral("TITULO ITEM:"), QRect(0, top, 1700, line), arial(9.75, true));
    h.addLabel(OneItemTextLabel, {}, QRect(1700, top, Width - 1700, 2 * line), arial(9.75, true),
               Qt::AlignLeft | Qt::AlignTop);
    // addIdentification answers the top below its last row; the 120 leaves a gap before the table.
    top = addIdentification(h, top + 2 * line, line, OneItemLabels) + 120;
    // With more than one group, a workstation number alone does not say which workstation.
    QList<TableColumn> columns;
    if (withGroup) {
        // Column x values are left edges; each column ends where the next one starts and the last
        // ends at Width, as addColumnTable reads them.
        columns = {{QStringLiteral("GRUPO"), QStringLiteral("GRUPO"), 0, Centre},
                   {QStringLiteral("Nº PUESTO"), QStringLiteral("NUM_P"), 1500, Centre},
                   {QStringLiteral("DENOMINACIÓN PUESTO"), QStringLiteral("PUESTO"), 3300, Left}};
    } else {
        columns = {{QStringLiteral("Nº PUESTO"), QStringLiteral("NUM_P"), 0, Centre},
                   {QStringLiteral("DENOMINACIÓN PUESTO"), QStringLiteral("PUESTO"), 2000, Left}};
    }
    // A height of h.height - top - 30 makes the table end 30 above the header's bottom.
    addColumnTable(report, top, h.height - top - 30, 330, columns);
    addPageNumberFooter(report.pageFooter);
    return report;
}

namespace {

// One head per item (its number and kind) over lines of up to eight workstation numbers.
void addItemGroups(ReportDefinition& report)
{
    // The group breaks on NITEM and RD, the first two values ItemsWriter writes into every ITEMS
    // line, so all lines of one item share one head. The zero-height footer prints nothing.
    ReportGroup& g = report.addGroup({QStringLiteral("NITEM"), QStringLiteral("RD")});
    g.header.name = QStringLiteral("SectionGH");
    g.footer.name = QStringLiteral("SectionGF");
    g.header.height = 480;
    g.header.addBox(QRect(0, 60, Width, 420), LightGrey, 0);
    g.header.addLabel({}, QStringLiteral("Nº DE ITEM INCUMPLIDO:"), QRect(0, 60, 3200, 420),
                      arial(11.25, true));
    g.header.addField(QStringLiteral("RD"), QRect(3200, 60, Width - 3200, 420), arial(12, true));
    g.footer.height = 0;

    ReportSection& d = report.detail;
    d.height = 330;
    // Eight equal fields, NUM_P1 to NUM_P8, match the eight slots of an ITEMS line; any remainder
    // of Width / 8 stays blank at the right.
    const int column = Width / 8;
    for (int i = 0; i < 8; ++i) {
        d.addField(QStringLiteral("NUM_P%1").arg(i + 1), QRect(i * column, 0, column, d.height),
                   arial(9), Centre);
    }
}

} // namespace

ReportDefinition DRItems(bool withGroup)
{
    ReportDefinition report = newReport(QStringLiteral("DRItems"),
                                        QStringLiteral("1- LISTADO DE PUESTOS QUE INCUMPLEN  ITEMS"));
    // The identification is repeated at the top of every page.
    report.pageHeader.name = QStringLiteral("SectionH");
    // setSeveralItemsCaptions finds its labels through these names, so SectionH must stay the page
    // header's name.
    report.reportHeader.name = QStringLiteral("SectionRH");

    ReportSection& h = report.pageHeader;
    h.height = 2565;
    addTitle(h, QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN  ITEMS"), 520, 14.25);
    // With all seven labels the block takes five rows of 300 from 560 and ends at 2060, so the
    // grey box runs from 2180 down to 2505.
    const int top = addIdentification(h, 560, 300, SeveralItemsLabels) + 120;
    h.addBox(QRect(0, top, Width, h.height - top - 60), LightGrey);
    h.addLabel({},
               withGroup ? QStringLiteral("Nº DE LOS PUESTOS QUE INCUMPLEN ITEMS (GRUPO/PUESTO)")
                         : QStringLiteral("Nº DE LOS PUESTOS QUE INCUMPLEN ITEMS"),
               QRect(0, top, Width, h.height - top - 60), arial(9, true), Centre);
    addItemGroups(report);
    addPageNumberFooter(report.pageFooter);
    return report;
}

// A short page header with the title over a three-column table of GRUPO, NUM_P and PUESTO, the
// columns general selects.
ReportDefinition DRItems2()
{
    ReportDefinition report = newReport(QStringLiteral("DRItems2"),
                                        QStringLiteral("2- LISTADO DE PUESTOS QUE INCUMPLEN ITEMS"));
    ReportSection& h = report.pageHeader;
    h.height = 990;
    addTitle(h, QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN ITEMS"), 520, 14.25);
    addColumnTable(report, 600, 360, 315,
                   {{QStringLiteral("GRUPO"), QStringLiteral("GRUPO"), 0, Centre},
                    {QStringLiteral("Nº PUESTO"), QStringLiteral("NUM_P"), 1500, Centre},
                    {QStringLiteral("DENOMINACIÓN PUESTO"), QStringLiteral("PUESTO"), 3300, Left}});
    addPageNumberFooter(report.pageFooter);
    return report;
}

// Captions looks each label up in the section named SectionP and collects those setCaption could
// not place; the returned list is what missing answers.
QStringList setOneItemCaptions(ReportDefinition& report, const OneItemCaptions& captions)
{
    return Captions(report, QStringLiteral("SectionP"))
        .set(OneItemTitleLabel, captions.title)
        .set(OneItemTextLabel, captions.itemText)
        .set(OneItemLabels, captions.identification)
        .missing();
}

QStringList setSeveralItemsCaptions(ReportDefinition& report,
                                    const Identification& identification)
{
    // Only the identification is filled here; DRItems' title and column head are fixed text in the
    // layout.
    return Captions(report, QStringLiteral("SectionH"))
        .set(SeveralItemsLabels, identification)
        .missing();
}

namespace {

// The row of the chosen item, alone: the catalogue the list evaluates it against.
QVector<CatalogueItem> findItem(const QVector<CatalogueItem>& catalogue, const QString& number,
                                DbError* error)
{
    // Returns the first row whose number matches the requested number, ignoring case and the
    // requested number's surrounding blanks; catalogue numbers are compared as stored.
    for (const CatalogueItem& row : catalogue) {
        if (row.numero.compare(number.trimmed(), Qt::CaseInsensitive) == 0) {
            return {row};
        }
    }
    // On no match the error, when given, names the number, and the empty result makes oneItem
    // fail.
    if (error) {
        error->set(DbError::General,
                   QStringLiteral("El ítem %1 no existe en el catálogo de preguntas.").arg(number));
    }
    return {};
}

using Span = SelectionSpan;

// The identification of a list: the file, the group chosen (none: all workstations), the
// dates of the selection and its workstations evaluated and never evaluated.
Identification identification(const QString& currentFile, bool all, const QString& grupo,
                              const QString& entidad, const Span& span,
                              const WorkstationTally& tally)
{
    return {AnswersFileTitle(currentFile),
            all ? QString() : grupo,
            all ? QStringLiteral("TODOS") : entidad,
            ReportFormat::date(span.first),
            ReportFormat::date(span.last),
            ReportFormat::number(tally.evaluated()),
            unevaluatedLine(tally.unevaluated())};
}

// What the one-item list found while it wrote ITEM1.
struct OneItemWalk
{
    // Counts the selection's workstations as fillItem1 walks them; oneItem reads manyGroups from
    // it and passes it to the identification.
    WorkstationTally tally;
    // Stays true until a failing workstation is written; it decides both the blank row and the
    // nobody-fails footer.
    bool nothingListed = true;
};

// ITEM1: every workstation failing the item once, in the order of the selection; one row with
// a blank number when none fails.
bool fillItem1(Database* work, const WorkstationSelection& selection,
               const QVector<CatalogueItem>& item, OneItemWalk* walk, DbError* error)
{
    // Emptying the table first keeps rows of an earlier run from mixing with this one.
    if (!work->exec(QStringLiteral("DELETE FROM ITEM1"), {}, error)) {
        return false;
    }
    Inserter insert(work, "INSERT INTO ITEM1 (GRUPO, NUM_P, PUESTO) VALUES (?, ?, ?)");
    // listed means this workstation already has its row; written means every insert so far
    // succeeded.
    bool listed = false;
    bool written = true;
    const bool read = selection.forEach(
        WorkstationSelection::Order::GroupNumber,
        [&](const WorkstationRow& row) {
            // When tally.add answers true, listed is cleared; between two such answers at most one
            // row is written, which is how each workstation appears once.
            if (walk->tally.add(row)) {
                listed = false;
            }
            // After a failed insert every later row is skipped, so the first error stays in error.
            if (listed || !written || !failsAlone(item, row.preguntas)) {
                return;
            }
            written = insert.insert({row.grupo, row.numP, row.puesto}, error);
            listed = true;
            walk->nothingListed = false;
        },
        error);
    // Runs only when reading and writing succeeded and nothing was listed; the row has null GRUPO
    // and PUESTO and a single blank NUM_P.
    if (read && written && walk->nothingListed) {
        // The work table keeps one blank line; the report says in words that none fails.
        written = insert.insert({QString(), QStringLiteral(" "), QString()}, error);
    }
    return read && written;
}

// Adds a boxed, centred sentence named rlblNinguno to the report footer, printed once after the
// empty detail.
void addNobodyFails(ReportDefinition* report)
{
    ReportSection& f = report->reportFooter;
    f.height = 480;
    f.addBox(QRect(0, 0, Width, 420));
    f.addLabel(QStringLiteral("rlblNinguno"), QStringLiteral("Ningún puesto incumple este ítem"),
               QRect(0, 0, Width, 420), arial(10, true), Centre);
}

// For example, item "12" with directiva "S" gives the title "LISTADO DE PUESTOS QUE INCUMPLEN EL
// ITEM: 12 (R.D.488/1997)"; the item text is the item's timpre.
OneItemCaptions oneItemCaptions(const CatalogueItem& chosen, const Identification& id)
{
    const bool rd = chosen.directiva && *chosen.directiva == QLatin1String("S");
    return {QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN EL ITEM: ") + chosen.numero +
                (rd ? QStringLiteral(" (R.D.488/1997)") : QString()),
            chosen.timpre, id};
}

// Appended to both read-backs, so ITEM1 and ITEMS2 come out by group and then by workstation
// number, both under the NUMERICO collation.
const QString WorkstationOrder =
    QStringLiteral(" ORDER BY GRUPO COLLATE NUMERICO, NUM_P COLLATE NUMERICO");

// ITEM1 written in one transaction of the work database and read back in workstation order.
bool writeItem1(const WorkstationSelection& selection, const QVector<CatalogueItem>& item,
                OneItemWalk* walk, ReportData* data, DbError* error)
{
    Database work;
    if (!openWork(&work, error)) {
        return false;
    }
    // Each step runs only if the previous one succeeded; the rows are read back only after the
    // commit, through the same connection.
    Transaction transaction(&work);
    return transaction.begin(error) && fillItem1(&work, selection, item, walk, error) &&
           transaction.commit(error) &&
           readQuery(&work, QStringLiteral("SELECT * FROM ITEM1") + WorkstationOrder, data, error);
}

} // namespace

ReportOutcome oneItem(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const ItemChoice& choice, ReportDefinition* report, ReportData* data,
                      DbError* error)
{
    // The checks run in order: the item must exist, then the work database, then a readable span.
    // Each failure returns its own outcome before anything is written.
    const QVector<CatalogueItem> item = findItem(catalogue, choice.item, error);
    if (item.isEmpty()) {
        return ReportOutcome::Failed;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        return ReportOutcome::NoWorkDatabase;
    }
    const WorkstationSelection selection(session, groupOf(choice.grupo));
    Span span;
    // readSpan also fills span with the first and last dates for the identification; any outcome
    // other than Ready is returned unchanged.
    if (const ReportOutcome read = readSpan(selection, &span, error); read != ReportOutcome::Ready) {
        return read;
    }
    OneItemWalk walk;
    if (!writeItem1(selection, item, &walk, data, error)) {
        return ReportOutcome::Failed;
    }
    *report = DRItem1(walk.tally.manyGroups());
    // The blank row is dropped from the data while the columns are kept, so the detail prints no
    // line and the footer's sentence stands alone.
    if (walk.nothingListed) {
        *data = ReportData(data->columns());
        addNobodyFails(report);
    }
    const Identification id = identification(session->CurrentFile, !groupOf(choice.grupo),
                                              choice.grupo, choice.entidad, span, walk.tally);
    // Labels the layout lacks are only logged; the outcome stays Ready.
    warnUnplaced(*report, setOneItemCaptions(*report, oneItemCaptions(item.first(), id)));
    return ReportOutcome::Ready;
}

namespace {

// Every workstation of the selection, read once for all items.
struct Stations
{
    // Copies of the selection's rows with entidad emptied; every item walks this same vector in
    // selection order.
    std::vector<WorkstationRow> rows;
    WorkstationTally tally;
};

bool readStations(const WorkstationSelection& selection, int rows, Stations* stations,
                  DbError* error)
{
    // span.rows sizes the vector up front; the walk then adds each row to the tally and to the
    // copy.
    stations->rows.reserve(size_t(rows));
    return selection.forEach(
        WorkstationSelection::Order::GroupNumber,
        [&](const WorkstationRow& row) {
            stations->tally.add(row);
            stations->rows.push_back(row);
            stations->rows.back().entidad.clear();
        },
        error);
}

// Writes ITEMS2 and ITEMS and keeps the rows of ITEMS for the report. A line of ITEMS takes up
// to eight failing workstations, and the lines of one item share its NITEM and RD, so the
// report prints them under one head; with several groups each names its group too.
class ItemsWriter
{
public:
    // Both statements are prepared here on the same connection; m_items starts with the ten column
    // names of ITEMS.
    ItemsWriter(Database* work, bool withGroup)
        : m_pairs(work, "INSERT INTO ITEMS2 (NITEM, RD, GRUPO, NUM_P, PUESTO) "
                        "VALUES (?, ?, ?, ?, ?)"),
          m_lines(work, "INSERT INTO ITEMS (NITEM, RD, NUM_P1, NUM_P2, NUM_P3, NUM_P4, "
                        "NUM_P5, NUM_P6, NUM_P7, NUM_P8) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_items(Columns), m_withGroup(withGroup)
    {
    }

    // Runs one item over all stations. Each failing station gets an ITEMS2 row at once and a slot
    // in the current line; a full line is flushed before the next slot is added, and once more at
    // the end. For example, 19 failing stations give lines of 8, 8 and 3, and none gives no line.
    // m_number and m_rd are set first because flush writes them into every line.
    bool addItem(const CatalogueItem& item, const std::vector<WorkstationRow>& stations,
                 DbError* error)
    {
        const QVector<CatalogueItem> alone{item};
        m_number = nitem(item.numero);
        m_rd = rdText(item);
        for (const WorkstationRow& station : stations) {
            if (!failsAlone(alone, station.preguntas)) {
                continue;
            }
            // A failed insert or flush stops the item with error set, and fillItems then stops at
            // once.
            if (!m_pairs.insert({m_number, m_rd, station.grupo, station.numP, station.puesto},
                                error) ||
                (m_line.size() == 8 && !flush(error))) {
                return false;
            }
            // With several groups a slot reads group/number, for example "2/15", so equal numbers
            // from different groups stay apart.
            m_line << (m_withGroup ? station.grupo + QLatin1Char('/') + station.numP
                                   : station.numP);
        }
        return flush(error);
    }

    const ReportData& items() const { return m_items; }

private:
    // Turns the pending slots into one ITEMS row: the number, the RD text, the slots, then null
    // strings up to ten values. Padding lets the Inserter bind every parameter, and empty slots
    // become NULL. The same row goes into m_items with null QVariants, so the report data matches
    // the table without reading it back.
    bool flush(DbError* error)
    {
        if (m_line.isEmpty()) {
            return true;
        }
        QStringList values{m_number, m_rd};
        values << m_line;
        m_line.clear();
        while (values.size() < Columns.size()) {
            values << QString();
        }
        QVariantList row;
        for (const QString& v : values) {
            row << (v.isNull() ? QVariant() : QVariant(v));
        }
        m_items.addRow(row);
        return m_lines.insert(values, error);
    }

    inline static const QStringList Columns{
        QStringLiteral("NITEM"),  QStringLiteral("RD"),     QStringLiteral("NUM_P1"),
        QStringLiteral("NUM_P2"), QStringLiteral("NUM_P3"), QStringLiteral("NUM_P4"),
        QStringLiteral("NUM_P5"), QStringLiteral("NUM_P6"), QStringLiteral("NUM_P7"),
        QStringLiteral("NUM_P8")};
    // m_pairs writes ITEMS2 and m_lines writes ITEMS; declared before m_items and the flags, they
    // are constructed first.
    Inserter m_pairs;
    Inserter m_lines;
    ReportData m_items;
    bool m_withGroup;
    // The number and RD text of the item being walked, shared by every line flush writes.
    QString m_number;
    QString m_rd;
    QStringList m_line;
};

bool fillItems(Database* work, const QVector<CatalogueItem>& catalogue, const Stations& stations,
               ReportData* items, DbError* error)
{
    // Both tables are emptied inside the caller's transaction before any row is written.
    if (!work->exec(QStringLiteral("DELETE FROM ITEMS2"), {}, error) ||
        !work->exec(QStringLiteral("DELETE FROM ITEMS"), {}, error)) {
        return false;
    }
    // Items in position order.
    QList<CatalogueItem> ordered(catalogue.begin(), catalogue.end());
    // stable_sort keeps catalogue order among items with equal cuenta.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const CatalogueItem& a, const CatalogueItem& b) { return a.cuenta < b.cuenta; });
    // manyGroups decides whether slots carry the group.
    ItemsWriter writer(work, stations.tally.manyGroups());
    for (const CatalogueItem& item : ordered) {
        if (!writer.addItem(item, stations.rows, error)) {
            return false;
        }
    }
    *items = writer.items();
    return true;
}

// ITEMS2 and ITEMS written in one transaction of the work database.
bool writeItems(const QVector<CatalogueItem>& catalogue, const Stations& stations,
                ReportData* items, DbError* error)
{
    Database work;
    if (!openWork(&work, error)) {
        return false;
    }
    Transaction transaction(&work);
    // ITEMS is not read back; fillItems hands over the rows the writer kept.
    return transaction.begin(error) && fillItems(&work, catalogue, stations, items, error) &&
           transaction.commit(error);
}

} // namespace

ReportOutcome severalItems(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                           const GroupChoice::Answer& choice, ReportDefinition* report,
                           ReportData* data, DbError* error)
{
    // choice.all selects every workstation; otherwise the group passes as given, without the blank
    // check oneItem applies through groupOf.
    const WorkstationSelection selection(session,
                                         choice.all ? std::nullopt : std::optional(choice.grupo));
    Span span;
    // Unlike oneItem, the span is read before the work database is checked, so a selection outcome
    // other than Ready wins over a missing work database.
    if (const ReportOutcome read = readSpan(selection, &span, error); read != ReportOutcome::Ready) {
        return read;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        return ReportOutcome::NoWorkDatabase;
    }
    // Every item walks all workstations: they are read once, in the order of the lists.
    Stations stations;
    // All stations are read before the transaction opens, so no selection reading happens inside
    // the write.
    if (!readStations(selection, span.rows, &stations, error) ||
        !writeItems(catalogue, stations, data, error)) {
        return ReportOutcome::Failed;
    }
    *report = DRItems(stations.tally.manyGroups());
    const Identification id =
        identification(session->CurrentFile, choice.all, choice.grupo, choice.entidad, span,
                       stations.tally);
    warnUnplaced(*report, setSeveralItemsCaptions(*report, id));
    return ReportOutcome::Ready;
}

// Reads ITEMS2 as the last severalItems run left it; DISTINCT folds the one row per failing item
// into one row per workstation. No transaction is opened because nothing is written.
bool general(ReportDefinition* report, ReportData* data, DbError* error)
{
    Database work;
    if (!openWork(&work, error) ||
        !readQuery(&work,
                   QStringLiteral("SELECT DISTINCT GRUPO, NUM_P, PUESTO FROM ITEMS2") +
                       WorkstationOrder,
                   data, error)) {
        return false;
    }
    *report = DRItems2();
    return true;
}

} // namespace desklab::ItemLists
