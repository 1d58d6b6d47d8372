#include "results/ItemLists.h"

#include "answers/AnswersSession.h"
#include "platform/Database.h"
#include "platform/ReportFormat.h"
#include "results/Evaluation.h"
#include "results/LayoutKit.h"
#include "results/Selection.h"
#include "results/WorkDatabase.h"

#include <sqlite3.h>

#include <vector>

namespace desklab::ItemLists {

using namespace LayoutKit;

namespace {

const QString RdSuffix = QStringLiteral(" (R.D. 488/1997)");

// One statement prepared once and run for many rows of text values (Null for a null
// QString), for the thousands of rows the several-items list writes.
class Inserter
{
public:
    Inserter(Database* db, const char* sql) : m_db(db)
    {
        m_rc = sqlite3_prepare_v2(db->handle(), sql, -1, &m_stmt, nullptr);
    }
    ~Inserter() { sqlite3_finalize(m_stmt); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    bool insert(const QStringList& values, DbError* error)
    {
        if (m_rc != SQLITE_OK) {
            return fail(error);
        }
        sqlite3_reset(m_stmt);
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].isNull()) {
                sqlite3_bind_null(m_stmt, i + 1);
            } else {
                const QByteArray text = values[i].toUtf8();
                sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        m_rc = sqlite3_step(m_stmt) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        return m_rc == SQLITE_OK || fail(error);
    }

private:
    bool fail(DbError* error)
    {
        if (error) {
            *error = m_db->lastError(sqlite3_extended_errcode(m_db->handle()));
        }
        return false;
    }

    Database* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

bool failsAlone(const QVector<CatalogueItem>& item, const QVariant& preguntas)
{
    CategoryCounters rd{};
    CategoryCounters on{};
    ModLista::EvaluateWorkstation(item, preguntas, rd, on);
    return rd[11] > 0 || on[11] > 0;
}

bool readQuery(Database* work, const QString& sql, ReportData* data, DbError* error)
{
    QList<DbRow> rows;
    QStringList columns;
    if (!work->query(sql, {}, &rows, &columns, error)) {
        return false;
    }
    *data = ReportData(columns);
    for (const DbRow& row : rows) {
        data->addRow(row);
    }
    return true;
}

bool openWork(Database* work, DbError* error)
{
    return work->open(WorkDatabase::WorkDatabasePath(), {}, Database::Access::ReadWrite, error);
}

void addColumnHeads(ReportSection& s, int top, int height, const QList<QPair<int, QString>>& heads)
{
    s.addBox(QRect(0, top, Width, height), LightGrey);
    for (int i = 0; i < heads.size(); ++i) {
        const int x = heads[i].first;
        const int end = i + 1 < heads.size() ? heads[i + 1].first : Width;
        if (i > 0) {
            s.addLine(QPoint(x, top), QPoint(x, top + height));
        }
        s.addLabel({}, heads[i].second, QRect(x, top, end - x, height), arial(9, true), Centre);
    }
}

std::optional<QString> groupOf(const QString& grupo)
{
    return grupo.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(grupo);
}

} // namespace

QChar separator()
{
    return QChar(254);
}

QString itemTag(const QString& grupo, const QString& entidad, const QString& item)
{
    return grupo + separator() + entidad + separator() + item;
}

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

QString nitem(const QString& numero)
{
    return numero.size() == 1 ? QLatin1Char('0') + numero : numero;
}

QString rdText(const CatalogueItem& item)
{
    const bool rd = item.directiva && *item.directiva == QLatin1String("S");
    return item.numero + QLatin1Char(' ') + (rd ? RdSuffix : QString());
}

ReportDefinition DRItem1()
{
    ReportDefinition report;
    report.name = QStringLiteral("DRItem1");
    report.caption = QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN UN ITEM");
    nameSections(report);

    ReportSection& h = report.pageHeader;
    h.height = 2730;
    h.addLabel(QStringLiteral("rlblc1"), QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN UN ITEM"),
               QRect(0, 0, Width, 520), arial(14.25, true), Centre);
    const int line = 290;
    int top = 560;
    h.addLabel({}, QStringLiteral("TITULO ITEM:"), QRect(0, top, 1700, line), arial(9.75, true));
    h.addLabel(QStringLiteral("rlblc2"), {}, QRect(1700, top, Width - 1700, 2 * line),
               arial(9.75, true), Qt::AlignLeft | Qt::AlignTop);
    top += 2 * line;
    top = addIdentification(h, top, line,
                            {QStringLiteral("rlblc3"), QStringLiteral("rlblc4"),
                             QStringLiteral("rlblc5"), QStringLiteral("rlblC6"),
                             QStringLiteral("rlblC6b"), QStringLiteral("rlblC7")});
    top += 120;
    const int number = 2000;
    addColumnHeads(
        h, top, h.height - top - 30,
        {{0, QStringLiteral("Nº PUESTO")}, {number, QStringLiteral("DENOMINACIÓN PUESTO")}});

    ReportSection& d = report.detail;
    d.height = 330;
    d.addBox(QRect(0, 0, number, d.height));
    d.addBox(QRect(number, 0, Width - number, d.height));
    d.addField(QStringLiteral("NUM_P"), QRect(0, 0, number, d.height), arial(9), Centre);
    d.addField(QStringLiteral("PUESTO"), QRect(number + 60, 0, Width - number - 60, d.height),
               arial(9));
    addPageNumberFooter(report.pageFooter);
    return report;
}

ReportDefinition DRItems()
{
    ReportDefinition report;
    report.name = QStringLiteral("DRItems");
    report.caption = QStringLiteral("1- LISTADO DE PUESTOS QUE INCUMPLEN  ITEMS");
    nameSections(report);
    // The identification is repeated at the top of every page.
    report.pageHeader.name = QStringLiteral("SectionH");
    report.reportHeader.name = QStringLiteral("SectionRH");

    ReportSection& h = report.pageHeader;
    h.height = 2265;
    h.addLabel({}, QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN  ITEMS"),
               QRect(0, 0, Width, 520), arial(14.25, true), Centre);
    const int line = 300;
    int top = addIdentification(h, 560, line,
                                {QStringLiteral("rlblc1"), QStringLiteral("rlblc2"),
                                 QStringLiteral("rlblc3"), QStringLiteral("rlblC4"),
                                 QStringLiteral("rlblC4b"), QStringLiteral("rlblc5")});
    top += 120;
    h.addBox(QRect(0, top, Width, h.height - top - 60), LightGrey);
    h.addLabel({}, QStringLiteral("Nº DE LOS PUESTOS QUE INCUMPLEN ITEMS"),
               QRect(0, top, Width, h.height - top - 60), arial(9, true), Centre);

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
    const int column = Width / 8;
    for (int i = 0; i < 8; ++i) {
        d.addField(QStringLiteral("NUM_P%1").arg(i + 1), QRect(i * column, 0, column, d.height),
                   arial(9), Centre);
    }
    addPageNumberFooter(report.pageFooter);
    return report;
}

ReportDefinition DRItems2()
{
    ReportDefinition report;
    report.name = QStringLiteral("DRItems2");
    report.caption = QStringLiteral("2- LISTADO DE PUESTOS QUE INCUMPLEN ITEMS");
    nameSections(report);

    ReportSection& h = report.pageHeader;
    h.height = 990;
    h.addLabel({}, QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN ITEMS"),
               QRect(0, 0, Width, 520), arial(14.25, true), Centre);
    const int numberX = 1500;
    const int nameX = 3300;
    addColumnHeads(h, 600, 360,
                   {{0, QStringLiteral("GRUPO")},
                    {numberX, QStringLiteral("Nº PUESTO")},
                    {nameX, QStringLiteral("DENOMINACIÓN PUESTO")}});

    ReportSection& d = report.detail;
    d.height = 315;
    d.addBox(QRect(0, 0, numberX, d.height));
    d.addBox(QRect(numberX, 0, nameX - numberX, d.height));
    d.addBox(QRect(nameX, 0, Width - nameX, d.height));
    d.addField(QStringLiteral("GRUPO"), QRect(0, 0, numberX, d.height), arial(9), Centre);
    d.addField(QStringLiteral("NUM_P"), QRect(numberX, 0, nameX - numberX, d.height), arial(9),
               Centre);
    d.addField(QStringLiteral("PUESTO"), QRect(nameX + 60, 0, Width - nameX - 60, d.height),
               arial(9));
    addPageNumberFooter(report.pageFooter);
    return report;
}

ReportOutcome oneItem(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const ItemChoice& choice, ReportDefinition* report, ReportData* data,
                      DbError* error)
{
    QVector<CatalogueItem> item;
    for (const CatalogueItem& row : catalogue) {
        if (row.numero.compare(choice.item.trimmed(), Qt::CaseInsensitive) == 0) {
            item << row;
            break;
        }
    }
    if (item.isEmpty()) {
        if (error) {
            error->set(DbError::General,
                       QStringLiteral("El ítem %1 no existe en el catálogo de preguntas.")
                           .arg(choice.item));
        }
        return ReportOutcome::Failed;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        return ReportOutcome::NoWorkDatabase;
    }
    const WorkstationSelection selection(session, groupOf(choice.grupo));
    int rows = 0;
    QVariant first;
    QVariant last;
    if (!selection.span(&rows, &first, &last, error)) {
        return ReportOutcome::Failed;
    }
    if (rows == 0) {
        return ReportOutcome::NoData;
    }
    Database work;
    if (!openWork(&work, error) || !work.begin(error)) {
        return ReportOutcome::Failed;
    }
    if (!work.exec(QStringLiteral("DELETE FROM ITEM1"), {}, error)) {
        work.rollback();
        return ReportOutcome::Failed;
    }
    Inserter insert(&work, "INSERT INTO ITEM1 (GRUPO, NUM_P, PUESTO) VALUES (?, ?, ?)");
    bool started = false;
    bool listed = false;
    bool nothingListed = true;
    bool written = true;
    int evaluated = 0;
    QString grupo;
    QString numP;
    const bool read = selection.forEach(
        WorkstationSelection::Order::GroupNumber,
        [&](const WorkstationRow& row) {
            if (!started || row.grupo != grupo || row.numP != numP) {
                started = true;
                grupo = row.grupo;
                numP = row.numP;
                listed = false;
                ++evaluated;
            }
            if (listed || !written || !failsAlone(item, row.preguntas)) {
                return;
            }
            written = insert.insert({row.grupo, row.numP, row.puesto}, error);
            listed = true;
            nothingListed = false;
        },
        error);
    if (read && written && nothingListed) {
        // One blank line, so that the list still prints its head.
        written = insert.insert({QString(), QStringLiteral(" "), QString()}, error);
    }
    if (!read || !written || !work.commit(error) ||
        !readQuery(&work, QStringLiteral("SELECT * FROM ITEM1 ORDER BY NUM_P"), data, error)) {
        work.rollback();
        return ReportOutcome::Failed;
    }
    const CatalogueItem& chosen = item.first();
    const bool rd = chosen.directiva && *chosen.directiva == QLatin1String("S");
    *report = DRItem1();
    const QString s = QStringLiteral("SectionP");
    report->setCaption(s, QStringLiteral("rlblc1"),
                       QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN EL ITEM: ") +
                           chosen.numero + (rd ? QStringLiteral(" (R.D.488/1997)") : QString()));
    report->setCaption(s, QStringLiteral("rlblc2"), chosen.timpre);
    report->setCaption(s, QStringLiteral("rlblc3"), AnswersFileTitle(session->CurrentFile));
    const bool all = !groupOf(choice.grupo);
    report->setCaption(s, QStringLiteral("rlblc4"), all ? QString() : choice.grupo);
    report->setCaption(s, QStringLiteral("rlblc5"), all ? QStringLiteral("TODOS") : choice.entidad);
    report->setCaption(s, QStringLiteral("rlblC6"), ReportFormat::date(first));
    report->setCaption(s, QStringLiteral("rlblC6b"), ReportFormat::date(last));
    report->setCaption(s, QStringLiteral("rlblC7"), QString::number(evaluated));
    return ReportOutcome::Ready;
}

ReportOutcome severalItems(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                           const GroupChoice::Answer& choice, ReportDefinition* report,
                           ReportData* data, DbError* error)
{
    const WorkstationSelection selection(session,
                                         choice.all ? std::nullopt : std::optional(choice.grupo));
    int rows = 0;
    QVariant first;
    QVariant last;
    if (!selection.span(&rows, &first, &last, error)) {
        return ReportOutcome::Failed;
    }
    if (rows == 0) {
        return ReportOutcome::NoData;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        return ReportOutcome::NoWorkDatabase;
    }
    // Every item walks all workstations: they are read once, in NUM_P, GRUPO order.
    std::vector<WorkstationRow> stations;
    stations.reserve(size_t(rows));
    int evaluated = 0;
    const bool read = selection.forEach(
        WorkstationSelection::Order::NumberGroup,
        [&](const WorkstationRow& row) {
            if (stations.empty() || row.numP != stations.back().numP ||
                row.grupo != stations.back().grupo) {
                ++evaluated;
            }
            stations.push_back(row);
            stations.back().entidad.clear();
        },
        error);
    if (!read) {
        return ReportOutcome::Failed;
    }

    Database work;
    if (!openWork(&work, error) || !work.begin(error)) {
        return ReportOutcome::Failed;
    }
    if (!work.exec(QStringLiteral("DELETE FROM ITEMS2"), {}, error) ||
        !work.exec(QStringLiteral("DELETE FROM ITEMS"), {}, error)) {
        work.rollback();
        return ReportOutcome::Failed;
    }
    Inserter pairs(&work, "INSERT INTO ITEMS2 (NITEM, RD, GRUPO, NUM_P, PUESTO) "
                          "VALUES (?, ?, ?, ?, ?)");
    Inserter lines(&work, "INSERT INTO ITEMS (NITEM, RD, NUM_P1, NUM_P2, NUM_P3, NUM_P4, "
                          "NUM_P5, NUM_P6, NUM_P7, NUM_P8) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QStringList columns{QStringLiteral("NITEM"),  QStringLiteral("RD"),
                              QStringLiteral("NUM_P1"), QStringLiteral("NUM_P2"),
                              QStringLiteral("NUM_P3"), QStringLiteral("NUM_P4"),
                              QStringLiteral("NUM_P5"), QStringLiteral("NUM_P6"),
                              QStringLiteral("NUM_P7"), QStringLiteral("NUM_P8")};
    ReportData items(columns);
    bool ok = true;
    // Items in position order; a line of ITEMS takes up to eight failing workstations, and
    // the lines of one item share its NITEM and RD, so the report prints them under one head.
    QList<CatalogueItem> ordered(catalogue.begin(), catalogue.end());
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const CatalogueItem& a, const CatalogueItem& b) { return a.cuenta < b.cuenta; });
    for (const CatalogueItem& item : ordered) {
        const QVector<CatalogueItem> alone{item};
        const QString number = nitem(item.numero);
        const QString rd = rdText(item);
        QStringList line;
        auto flush = [&] {
            if (line.isEmpty()) {
                return;
            }
            QStringList values{number, rd};
            values << line;
            while (values.size() < columns.size()) {
                values << QString();
            }
            ok = ok && lines.insert(values, error);
            QVariantList row;
            for (const QString& v : values) {
                row << (v.isNull() ? QVariant() : QVariant(v));
            }
            items.addRow(row);
            line.clear();
        };
        for (const WorkstationRow& station : stations) {
            if (!ok) {
                break;
            }
            if (!failsAlone(alone, station.preguntas)) {
                continue;
            }
            ok = pairs.insert({number, rd, station.grupo, station.numP, station.puesto}, error);
            if (line.size() == 8) {
                flush();
            }
            line << station.numP;
        }
        flush();
        if (!ok) {
            break;
        }
    }
    if (!ok || !work.commit(error)) {
        work.rollback();
        return ReportOutcome::Failed;
    }
    *data = items;
    *report = DRItems();
    const QString s = QStringLiteral("SectionH");
    report->setCaption(s, QStringLiteral("rlblc1"), AnswersFileTitle(session->CurrentFile));
    report->setCaption(s, QStringLiteral("rlblc2"), choice.all ? QString() : choice.grupo);
    report->setCaption(s, QStringLiteral("rlblc3"),
                       choice.all ? QStringLiteral("TODOS") : choice.entidad);
    report->setCaption(s, QStringLiteral("rlblC4"), ReportFormat::date(first));
    report->setCaption(s, QStringLiteral("rlblC4b"), ReportFormat::date(last));
    report->setCaption(s, QStringLiteral("rlblc5"), ReportFormat::number(evaluated));
    return ReportOutcome::Ready;
}

bool general(ReportDefinition* report, ReportData* data, DbError* error)
{
    Database work;
    if (!openWork(&work, error) ||
        !readQuery(&work,
                   QStringLiteral("SELECT DISTINCT GRUPO, NUM_P, PUESTO FROM ITEMS2 "
                                  "ORDER BY NUM_P, GRUPO"),
                   data, error)) {
        return false;
    }
    *report = DRItems2();
    return true;
}

} // namespace desklab::ItemLists
