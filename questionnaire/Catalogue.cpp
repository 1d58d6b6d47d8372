/*
 * Reads rows of the question catalogue file into CatalogueItem values and keeps the fixed table of
 * the five sections. Each read opens its own read-only connection, which ends with the function.
 * It selects the rows whose position lies in the requested range and converts each one with
 * itemOf.
 */
#include "questionnaire/Catalogue.h"

#include "platform/db/Database.h"
#include "platform/Paths.h"
#include "platform/db/Recordset.h"

namespace desklab::Catalogue {

namespace {

// Only a Null field becomes nullopt; an empty text stays an empty string.
std::optional<QString> optionalText(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

CatalogueItem itemOf(const Recordset& rs)
{
    CatalogueItem item;
    item.numero = rs.text(QStringLiteral("numero"));
    item.cuenta = rs.value(QStringLiteral("cuenta")).toInt();
    item.pregunta = rs.text(QStringLiteral("pregunta"));
    item.texto1 = optionalText(rs.value(QStringLiteral("texto1")));
    item.texto2 = optionalText(rs.value(QStringLiteral("texto2")));
    item.titulo = rs.text(QStringLiteral("titulo"));
    item.ayuda = rs.value(QStringLiteral("ayuda")).toInt();
    item.dibujo = rs.text(QStringLiteral("dibujo"));
    item.rideal = optionalText(rs.value(QStringLiteral("RIDEAL")));
    item.directiva = optionalText(rs.value(QStringLiteral("DIRECTIVA")));
    const QVariant condic = rs.value(QStringLiteral("CONDIC"));
    item.condic = condic.isNull() ? std::nullopt : std::optional<int>(condic.toInt());
    item.timpre = rs.text(QStringLiteral("TIMPRE"));
    // Only the exact text "S" marks an item the worker may answer; any other value gives false.
    item.workerAnswers = rs.text(QStringLiteral("TRABAJADOR")) == QLatin1String("S");
    return item;
}

} // namespace

QString path() { return JoinPath(dataFolder(), QStringLiteral("DESKLAB.pre")); }

const QVector<Section>& sections()
{
    // Positions and numbers part ways from section 2 on: section 2 covers answer positions 26..45
    // but numbers 26..43. The last section ends at position 81, the bound readAll uses.
    static const QVector<Section> all = {
        {1, QStringLiteral("Equipo"), QStringLiteral("Equipo Informático"), 1, 25, 1, 25},
        {2, QStringLiteral("Mobiliario"), QStringLiteral("Mobiliario del puesto"), 26, 45, 26, 43},
        {3, QStringLiteral("Entorno"), QStringLiteral("Entorno de trabajo"), 46, 63, 44, 55},
        {4, QStringLiteral("Programa"), QStringLiteral("Programas de ordenador"), 64, 70, 56, 62},
        {5, QStringLiteral("Organiza"), QStringLiteral("Organización y Gestión"), 71, 81, 63, 70},
    };
    return all;
}

// Out-of-range numbers are clamped rather than refused: 0 gives section 1 and 9 gives section 5.
const Section& section(int number) { return sections().at(std::clamp(number, 1, 5) - 1); }

bool readFrom(const QString& file, int first, int last, QVector<CatalogueItem>* items,
              DbError* error)
{
    // Cleared first, so a failed open leaves the list empty rather than holding an earlier read.
    items->clear();
    Database db;
    if (!db.open(file, {}, Database::Access::ReadOnly, error)) {
        return false;
    }
    Recordset rs;
    // Stored order is position order; the bounds are values, not statement text.
    if (!rs.open(&db, QStringLiteral("preguntas"), QStringLiteral("cuenta >= ? AND cuenta <= ?"),
                 {first, last}, {}, error)) {
        return false;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        items->append(itemOf(rs));
    }
    return true;
}

bool read(int first, int last, QVector<CatalogueItem>* items, DbError* error)
{
    return readFrom(path(), first, last, items, error);
}

bool readAll(QVector<CatalogueItem>* items, DbError* error)
{
    return read(1, 81, items, error);
}

} // namespace desklab::Catalogue
