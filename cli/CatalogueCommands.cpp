/*
 * Prints the question catalogue as tab-separated text, one line per item, under the "catalogue"
 * command, which takes no positional argument.
 */
#include "cli/CliCommands.h"
#include "questionnaire/Catalogue.h"

namespace desklab::cli {

namespace {

int catalogue(Context& c)
{
    QVector<CatalogueItem> items;
    DbError error;
    if (!Catalogue::readAll(&items, &error)) {
        return c.refuse(QStringLiteral("No se puede leer el catálogo de preguntas %1: %2")
                            .arg(Catalogue::path(), error.description));
    }
    for (const CatalogueItem& item : items) {
        // Absent optional fields print as empty text, so every line keeps its nine columns in the
        // same order.
        c.out << item.numero << '\t' << item.cuenta << '\t' << item.rideal.value_or(QString())
              << '\t' << item.directiva.value_or(QString()) << '\t'
              << (item.condic ? QString::number(*item.condic) : QString()) << '\t' << item.dibujo
              << '\t' << item.ayuda << '\t' << item.titulo << '\t' << item.timpre << '\n';
    }
    return Ok;
}

} // namespace

QList<Command> catalogueCommands()
{
    return {{{"catalogue"}, 0, QStringLiteral("catalogue"), catalogue}};
}

} // namespace desklab::cli
