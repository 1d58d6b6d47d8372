/*
 * Commands for a workstation's evidence: observations attached to catalogue items, and
 * photographs. Each command opens the answers file and makes the workstation named by --grupo and
 * --num current. It then hands the session's store and restricted user to Observations or Photos,
 * and turns a false result into a refusal. Listings are tab-separated lines with control
 * characters blanked. writeWorkstationReport writes the PDF for the current workstation. It
 * produces either the summary, marked with the number of photographs, or the complete report that
 * PhotoAnnex assembles.
 */
#include "cli/EvidenceCommands.h"

#include "answers/AnswersSession.h"
#include "answers/Observations.h"
#include "answers/Photos.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "platform/report/ReportRenderer.h"
#include "questionnaire/Catalogue.h"
#include "results/PhotoAnnex.h"

namespace desklab::cli {

namespace {

// A field of a tab-separated line: control characters are printed as blanks.
QString field(const QString& text)
{
    // Every character in the Unicode control category, tab and newline included, becomes a space,
    // so a stored value cannot split a line or shift the columns.
    QString out = text;
    for (QChar& ch : out) {
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    return out;
}

// Opens the file and makes the workstation of --grupo/--num current.
bool openWorkstation(Context& c, AnswersSession* s)
{
    // Evaluation short-circuits: when the file does not open, findWorkstation is never called.
    return openSession(c, s) && findWorkstation(c, *s, c.option("--grupo"), c.option("--num"));
}

// The item number as the catalogue writes it ("31A" is item 31a); refuses an unknown one.
bool catalogueNumber(Context& c, const QVector<CatalogueItem>& catalogue, const QString& typed,
                     QString* numero)
{
    // The match ignores case and blanks around the typed value, and the catalogue's own spelling
    // is returned. For example, " 31a " yields "31A". The first matching item wins.
    for (const CatalogueItem& item : catalogue) {
        if (item.numero.compare(typed.trimmed(), Qt::CaseInsensitive) == 0) {
            *numero = item.numero;
            return true;
        }
    }
    c.refuse(QStringLiteral("No existe la pregunta %1").arg(typed));
    return false;
}

int observe(Context& c)
{
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    QString numero;
    // The catalogue and the item are checked before the file is opened, so an unknown item is
    // refused before any password is read.
    if (!readCatalogue(c, &catalogue) ||
        !catalogueNumber(c, catalogue, c.option("--item"), &numero) || !openWorkstation(c, &s)) {
        return Refused;
    }
    const Observation o{c.option("--grupo"), c.option("--num"), numero, c.option("--text")};
    QString message;
    if (!Observations::store(&s.store(), {o}, s.restrictedUser(), &message, nullptr)) {
        return c.refuse(message);
    }
    return Ok;
}

int observations(Context& c)
{
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    if (!readCatalogue(c, &catalogue) || !openWorkstation(c, &s)) {
        return Refused;
    }
    QMap<QString, QString> byItem;
    DbError error;
    if (!Observations::readWorkstation(&s.store(), c.option("--grupo"), c.option("--num"),
                                       &byItem, &error)) {
        return c.refuse(error.description);
    }
    // Walking the catalogue rather than the map prints observations in catalogue order.
    // Observations on items missing from the catalogue are skipped. The map is keyed by the
    // lowercased number, so "31A" looks up "31a".
    for (const CatalogueItem& item : catalogue) {
        const QString text = byItem.value(item.numero.toLower());
        if (!text.isEmpty()) {
            c.out << field(item.numero) << '\t' << field(text) << '\n';
        }
    }
    return Ok;
}

int photoAdd(Context& c)
{
    QVector<CatalogueItem> catalogue;
    QString numero;
    // --item is optional. Without it the catalogue is not read, and every photo carries an empty
    // item number.
    if (c.hasOption("--item") && (!readCatalogue(c, &catalogue) ||
                                  !catalogueNumber(c, catalogue, c.option("--item"), &numero))) {
        return Refused;
    }
    // Every image is read and converted before the file is touched: one that cannot be read
    // stores none of them.
    QList<PreparedPhoto> photos;
    // Positional 0 is the answers file and the rest are images. The table's -2 demands at least
    // two positionals, so at least one image is given.
    const QStringList images = c.positional().mid(1);
    for (const QString& path : images) {
        PreparedPhoto p;
        QString message;
        if (!Photos::prepareFile(path, &p, &message)) {
            return c.refuse(message);
        }
        // The same item and caption are applied to every image of one call.
        p.numero = numero;
        p.pie = c.option("--caption");
        photos << p;
    }
    AnswersSession s;
    if (!openWorkstation(c, &s)) {
        return Refused;
    }
    QString message;
    if (!Photos::add(&s.store(), c.option("--grupo"), c.option("--num"), photos,
                     s.restrictedUser(), &message, nullptr)) {
        return c.refuse(message);
    }
    return Ok;
}

int photoList(Context& c)
{
    AnswersSession s;
    if (!openWorkstation(c, &s)) {
        return Refused;
    }
    QList<PhotoInfo> photos;
    DbError error;
    if (!Photos::list(&s.store(), c.option("--grupo"), c.option("--num"), &photos, &error)) {
        return c.refuse(error.description);
    }
    for (const PhotoInfo& p : photos) {
        // Each line holds the id, the item, the pixel size written as WIDTHxHEIGHT, and the
        // caption.
        c.out << p.id << '\t' << field(p.numero) << '\t' << p.size.width() << 'x'
              << p.size.height() << '\t' << field(p.pie) << '\n';
    }
    return Ok;
}

int photoExtract(Context& c)
{
    AnswersSession s;
    if (!openWorkstation(c, &s)) {
        return Refused;
    }
    QStringList written;
    QString message;
    const bool ok = Photos::extract(&s.store(), c.option("--grupo"), c.option("--num"),
                                    c.option("--dir"), &written, &message);
    // Names already written are printed even when extraction then fails, before the refusal is
    // reported.
    for (const QString& name : written) {
        c.out << field(name) << '\n';
    }
    return ok ? Ok : c.refuse(message);
}

int photoDelete(Context& c)
{
    bool number = false;
    // The id must parse as a 64-bit integer. Empty or non-numeric text such as "12a" is refused
    // before the file is opened.
    const qint64 id = c.option("--id").toLongLong(&number);
    if (!number) {
        return c.refuse(QStringLiteral("Número de fotografía no válido: %1").arg(c.option("--id")));
    }
    AnswersSession s;
    if (!openWorkstation(c, &s)) {
        return Refused;
    }
    QString message;
    if (!Photos::remove(&s.store(), c.option("--grupo"), c.option("--num"), id,
                        s.restrictedUser(), &message, nullptr)) {
        return c.refuse(message);
    }
    return Ok;
}

} // namespace

int writeWorkstationReport(Context& c, AnswersSession& s, bool complete,
                           const QVector<CatalogueItem>& catalogue, ReportDefinition definition,
                           const ReportData& data)
{
    // Both keys come from the recordset's current row, so the caller must already have made the
    // workstation current.
    const QString grupo = s.Workstations.text(QStringLiteral("grupo"));
    const QString numP = s.Workstations.text(QStringLiteral("num_p"));
    QString writeError;
    if (!complete) {
        // The definition is taken by value, so setting the photo count here leaves the caller's
        // definition unchanged. With no photos it is left as given.
        if (const int photos = Photos::count(&s.store(), grupo, numP); photos > 0) {
            PhotoAnnex::setPhotoCount(definition, photos);
        }
        ReportRenderer renderer(definition, data);
        return renderer.writePdf(c.option("--pdf"), &writeError) ? Ok : c.refuse(writeError);
    }
    DbError error;
    // A null result means the complete report could not be built, and error describes why.
    const auto document = PhotoAnnex::completeReport(&s.store(), grupo, numP, catalogue,
                                                     definition, data, &error);
    if (!document) {
        return c.refuse(error.description);
    }
    return document->writePdf(c.option("--pdf"), &writeError) ? Ok : c.refuse(writeError);
}

QList<Command> evidenceCommands()
{
    const QString note = QStringLiteral("   (contraseña o clave de usuario por la entrada)");
    // Every evidence command both accepts and requires this pair.
    const QStringList pair{"--grupo", "--num"};
    return {
        {{"observe"}, 1, "observe FILE.pue --grupo G --num N --item X --text T" + note, observe,
         pair + QStringList{"--item", "--text"}, {}, pair + QStringList{"--item", "--text"}},
        {{"observations"}, 1, "observations FILE.pue --grupo G --num N" + note, observations, pair,
         {}, pair},
        {{"photo", "add"}, -2,
         "photo add FILE.pue --grupo G --num N [--item X] [--caption T] IMAGE..." + note, photoAdd,
         pair + QStringList{"--item", "--caption"}, {}, pair},
        {{"photo", "list"}, 1, "photo list FILE.pue --grupo G --num N" + note, photoList, pair, {},
         pair},
        {{"photo", "extract"}, 1, "photo extract FILE.pue --grupo G --num N --dir DIR" + note,
         photoExtract, pair + QStringList{"--dir"}, {}, pair + QStringList{"--dir"}},
        {{"photo", "delete"}, 1, "photo delete FILE.pue --grupo G --num N --id K" + note,
         photoDelete, pair + QStringList{"--id"}, {}, pair + QStringList{"--id"}},
    };
}

} // namespace desklab::cli
