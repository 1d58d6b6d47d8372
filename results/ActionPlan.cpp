/*
 * Builds the action plan of workstations from their answers and stored measures. failedKinds runs
 * the questionnaire evaluation to mark each answer position RD or ON. workstationPlan pairs those
 * positions with the measures stored for one workstation. currentPlan, openMeasures and reportData
 * feed it from the session's current row or from a query of the workstations the user may see.
 * Items and measures are matched by number after trimming and lower-casing, so numbers that differ
 * only in case or outer spaces meet. store passes edits to Medidas together with the session's
 * restricted user.
 */
#include "results/ActionPlan.h"

#include "answers/AnswersSession.h"
#include "platform/Clock.h"
#include "platform/db/TextIdentity.h"
#include "results/Evaluation.h"

#include <QHash>
#include <algorithm>

namespace desklab::ActionPlan {

const QString NoLongerFails = QStringLiteral("ya no incumple");
const QString Overdue = QStringLiteral("VENCIDA");

namespace {

// Trimmed and lower-cased, so " 1A" and "1a" give one key.
QString numberKey(const QString& numero)
{
    return numero.trimmed().toLower();
}

// Linear search in catalogue order, where the first item with the same key wins. nullptr means the
// number is not in the catalogue, and callers then treat the measure as having no position or
// printed text.
const CatalogueItem* itemByNumber(const QVector<CatalogueItem>& catalogue, const QString& numero)
{
    const QString key = numberKey(numero);
    for (const CatalogueItem& item : catalogue) {
        if (numberKey(item.numero) == key) {
            return &item;
        }
    }
    return nullptr;
}

// The kind of each failed item by answer position: "RD", "ON" or empty.
QVector<QString> failedKinds(const QVector<CatalogueItem>& catalogue, const QVariant& preguntas)
{
    // The evaluation also fills the category counters, but only the per-item counters are read
    // here.
    CategoryCounters rd{};
    CategoryCounters on{};
    ItemCounters items{};
    ModLista::EvaluateWorkstation(catalogue, preguntas, rd, on, &items);
    // There are 82 entries, so positions 1 to 81 index directly and entry 0 stays empty. A
    // position with both counters positive takes RD, because RD is tested first.
    QVector<QString> kinds(82);
    for (int p = 1; p <= 81; ++p) {
        if (items[p].rd > 0) {
            kinds[p] = QStringLiteral("RD");
        } else if (items[p].on > 0) {
            kinds[p] = QStringLiteral("ON");
        }
    }
    return kinds;
}

} // namespace

bool workstationPlan(Connection* db, const QVector<CatalogueItem>& catalogue, const QString& grupo,
                     const QString& numP, const QVariant& preguntas, QList<Line>* lines,
                     DbError* error)
{
    // The list is cleared first, so on a read failure the caller gets false with an empty list.
    lines->clear();
    QList<Measure> stored;
    if (!Medidas::readWorkstation(db, grupo, numP, &stored, error)) {
        return false;
    }
    QHash<QString, Measure> byNumber;
    for (const Measure& m : stored) {
        byNumber.insert(numberKey(m.numero), m);
    }
    const QVector<QString> kinds = failedKinds(catalogue, preguntas);
    // Two passes over the catalogue put every RD line before every ON line, each pass in catalogue
    // order.
    for (const QString& kind : {QStringLiteral("RD"), QStringLiteral("ON")}) {
        for (const CatalogueItem& item : catalogue) {
            // An item whose cuenta lies outside 1 to 81 has no answer position and is never listed
            // as failing. The bound also keeps kinds from being read out of range.
            if (item.cuenta < 1 || item.cuenta > 81 || kinds[item.cuenta] != kind) {
                continue;
            }
            Line line;
            line.numero = item.numero;
            line.position = item.cuenta;
            line.kind = kind;
            line.timpre = item.timpre;
            // take removes the measure from the hash, so what remains afterwards are exactly the
            // measures of items not failing now. A failing item with no measure gets a
            // default-constructed Measure.
            line.measure = byNumber.take(numberKey(item.numero));
            // An unwritten measure gets the item's number. grupo and numP are set on every line,
            // so each line carries its workstation whether or not the measure exists.
            if (!line.measure.stored) {
                line.measure.numero = item.numero;
            }
            line.measure.grupo = grupo;
            line.measure.numP = numP;
            *lines << line;
        }
    }
    // What is left are measures of items the workstation no longer fails: they are kept.
    for (const Measure& m : stored) {
        // Measures already claimed by a failing line were taken out of byNumber and are skipped
        // here, so the leftovers keep the order of the stored list.
        if (!byNumber.contains(numberKey(m.numero))) {
            continue;
        }
        Line line;
        line.numero = m.numero;
        line.kind = QStringLiteral("-");
        // An item no longer in the catalogue leaves position 0 and an empty printed text.
        if (const CatalogueItem* item = itemByNumber(catalogue, m.numero)) {
            line.position = item->cuenta;
            line.timpre = item->timpre;
        }
        line.measure = m;
        *lines << line;
    }
    return true;
}

bool currentPlan(AnswersSession& session, const QVector<CatalogueItem>& catalogue,
                 QList<Line>* lines, DbError* error)
{
    const Recordset& rs = session.Workstations;
    // With no current row the plan is empty and the call still succeeds.
    if (!rs.hasCurrent()) {
        lines->clear();
        return true;
    }
    return workstationPlan(&session.store(), catalogue, rs.text(QStringLiteral("grupo")),
                           rs.text(QStringLiteral("num_p")), rs.value(QStringLiteral("Preguntas")),
                           lines, error);
}

namespace {

struct WorkstationRow
{
    QString puesto;
    QVariant preguntas;
};

// The workstations the user sees, by pair (compared without regard to case).
QString pairKey(const QString& grupo, const QString& numP)
{
    return TextIdentity::workstationKey(grupo, numP);
}

// A measure not done whose deadline has passed.
bool isOverdue(const Measure& m, const QDate& today)
{
    // Done measures, unwritten ones and those without a valid deadline are never overdue. A
    // deadline equal to today is not yet overdue.
    return m.stored && m.estado != Medidas::Done && m.plazo.isValid() && m.plazo < today;
}

// Reads grupo, num_p, puesto and Preguntas in natural order of group, then number. In restricted
// mode only the user's rows are read, and when grupo is given only that group (folded comparison).
// rows is keyed by pairKey. order, when given, receives group, number and puesto for each row, for
// reportData.
bool visibleWorkstations(AnswersSession& session, const QString* grupo,
                         QHash<QString, WorkstationRow>* rows, QList<QStringList>* order,
                         DbError* error)
{
    Connection& db = session.store();
    QString sql = QStringLiteral("SELECT grupo, num_p, puesto, Preguntas FROM RESPUESTAS");
    QStringList where;
    QVariantList params;
    if (const QString* user = session.restrictedUser()) {
        where << db.sameValue(QStringLiteral("USUARIO"));
        params << *user;
    }
    if (grupo) {
        where << db.foldedEqual(QStringLiteral("grupo"));
        params << *grupo;
    }
    if (!where.isEmpty()) {
        // The conditions are joined with AND and bound by position, so params must be appended in
        // the same order as where.
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    sql += QStringLiteral(" ORDER BY %1, %2")
               .arg(db.naturalOrder(QStringLiteral("grupo")),
                    db.naturalOrder(QStringLiteral("num_p")));
    return db.forEach(
        sql, params,
        [&](const DbRow& r) {
            rows->insert(pairKey(r.value(0).toString(), r.value(1).toString()),
                         {r.value(2).toString(), r.value(3)});
            if (order) {
                *order << QStringList{r.value(0).toString(), r.value(1).toString(),
                                      r.value(2).toString()};
            }
        },
        error);
}

// By deadline, those without one last; the reading order (workstation, item) otherwise.
void sortByDeadline(QList<OpenMeasure>* list)
{
    // stable_sort keeps the order readAll returned for equal deadlines. A valid deadline sorts
    // before an invalid one. Two invalid dates compare equal, so undated measures keep their order
    // at the end.
    std::stable_sort(list->begin(), list->end(), [](const OpenMeasure& a, const OpenMeasure& b) {
        const QDate& x = a.measure.plazo;
        const QDate& y = b.measure.plazo;
        if (x.isValid() != y.isValid()) {
            return x.isValid();
        }
        return x < y;
    });
}

} // namespace

bool openMeasures(AnswersSession& session, const QVector<CatalogueItem>& catalogue,
                  const QString* grupo, const QString& person, QList<OpenMeasure>* list,
                  DbError* error)
{
    list->clear();
    QList<Measure> measures;
    if (!Medidas::readAll(&session.store(), grupo, session.restrictedUser(), &measures, error)) {
        return false;
    }
    // With no measures at all the workstation query is skipped.
    if (measures.isEmpty()) {
        return true;
    }
    QHash<QString, WorkstationRow> rows;
    // Workstations are read with the same group filter and user restriction, so a measure is
    // listed only when its workstation is in the user's view.
    if (!visibleWorkstations(session, grupo, &rows, nullptr, error)) {
        return false;
    }
    // Failed kinds are computed once per workstation key and reused for its other measures.
    QHash<QString, QVector<QString>> kindsOf;
    const QDate today = Clock::today();
    // When the search form of the trimmed name is empty every measure passes. Otherwise a
    // containment test on search forms lets part of a name match.
    const QString wanted = TextIdentity::searchForm(person.trimmed());
    for (const Measure& m : measures) {
        if (m.estado == Medidas::Done) {
            continue;
        }
        if (!wanted.isEmpty() && !TextIdentity::searchForm(m.responsable).contains(wanted)) {
            continue;
        }
        const QString key = pairKey(m.grupo, m.numP);
        const auto row = rows.constFind(key);
        // Measures of workstations outside the view are dropped.
        if (row == rows.constEnd()) {
            continue;
        }
        if (!kindsOf.contains(key)) {
            kindsOf.insert(key, failedKinds(catalogue, row->preguntas));
        }
        OpenMeasure o;
        o.measure = m;
        o.puesto = row->puesto;
        o.kind = QStringLiteral("-");
        // kind stays "-" when the item is not in the catalogue, has no answer position, or is no
        // longer failed by the workstation.
        if (const CatalogueItem* item = itemByNumber(catalogue, m.numero)) {
            o.timpre = item->timpre;
            const QVector<QString>& kinds = kindsOf[key];
            if (item->cuenta >= 1 && item->cuenta <= 81 && !kinds[item->cuenta].isEmpty()) {
                o.kind = kinds[item->cuenta];
            }
        }
        o.overdue = isOverdue(m, today);
        *list << o;
    }
    sortByDeadline(list);
    return true;
}

Medidas::StoreOutcome store(AnswersSession& session, const Measure& original,
                            const Measure& changed, QString* message, DbError* error)
{
    return Medidas::store(&session.store(), original, changed, session.restrictedUser(), message,
                          error);
}

bool reportData(AnswersSession& session, const QVector<CatalogueItem>& catalogue, bool currentOnly,
                const QString* grupo, ReportData* data, DbError* error)
{
    *data =
        ReportData({QStringLiteral("GRUPO"), QStringLiteral("NUM_P"), QStringLiteral("PUESTO"),
                    QStringLiteral("PUESTOTXT"), QStringLiteral("NUMERO"), QStringLiteral("TIMPRE"),
                    QStringLiteral("TIPO"), QStringLiteral("MEDIDA"), QStringLiteral("RESPONSABLE"),
                    QStringLiteral("PLAZO"), QStringLiteral("ESTADO")});
    // order lists workstations as group, number and puesto. rows gives each one's puesto and
    // answers by pairKey.
    QList<QStringList> order;
    QHash<QString, WorkstationRow> rows;
    const QDate today = Clock::today();
    if (currentOnly) {
        const Recordset& rs = session.Workstations;
        // With no current row, data keeps its columns with no rows and the call succeeds.
        if (!rs.hasCurrent()) {
            return true;
        }
        const QString g = rs.text(QStringLiteral("grupo"));
        const QString n = rs.text(QStringLiteral("num_p"));
        order << QStringList{g, n, rs.text(QStringLiteral("puesto"))};
        rows.insert(pairKey(g, n),
                    {rs.text(QStringLiteral("puesto")), rs.value(QStringLiteral("Preguntas"))});
    } else if (!visibleWorkstations(session, grupo, &rows, &order, error)) {
        return false;
    }
    // One plan per workstation in view order. A read failure stops with false, leaving in data the
    // rows already added.
    for (const QStringList& w : order) {
        const WorkstationRow& row = rows[pairKey(w[0], w[1])];
        QList<Line> lines;
        if (!workstationPlan(&session.store(), catalogue, w[0], w[1], row.preguntas, &lines,
                             error)) {
            return false;
        }
        // For example, group " 3 ", number "12 " and puesto "Recepción" give "Grupo 3 · Puesto 12
        // · Recepción". An empty puesto drops the last part.
        const QString caption =
            QStringLiteral("Grupo %1 · Puesto %2").arg(w[0].trimmed(), w[1].trimmed()) +
            (w[2].trimmed().isEmpty() ? QString() : QStringLiteral(" · ") + w[2].trimmed());
        for (const Line& l : lines) {
            const Measure& m = l.measure;
            // The state column is built from the stored state, then the Overdue word, then
            // NoLongerFails in brackets. For example, stored state S, overdue and no longer
            // failing, gives "S VENCIDA (ya no incumple)".
            QString estado = m.stored ? m.estado : QString();
            if (isOverdue(m, today)) {
                estado += QStringLiteral(" ") + Overdue;
            }
            if (!l.failing()) {
                estado += QStringLiteral(" (") + NoLongerFails + QLatin1Char(')');
            }
            // Values follow the eleven columns declared above. The deadline prints as dd/MM/yyyy,
            // or empty when invalid.
            data->addRow(
                {w[0], w[1], w[2], caption, l.numero, l.timpre, l.kind, m.medida, m.responsable,
                 m.plazo.isValid() ? m.plazo.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                 estado});
        }
    }
    return true;
}

} // namespace desklab::ActionPlan
