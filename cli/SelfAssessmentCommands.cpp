/*
 * Handles workers' self-assessment forms. forms writes a form for each chosen workstation into a
 * folder, import reads returned files into the answers file, and status lists the issued forms of
 * the view. Each command reads the catalogue and opens an AnswersSession first, then works through
 * s.store(). chosenPairs and inView both walk s.Workstations and so move its cursor. Paths, names,
 * workers and reasons pass through field before they are printed.
 */
#include "answers/AnswersSession.h"
#include "answers/SelfAssessment.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "questionnaire/SelfAssessmentWork.h"

#include <QDir>
#include <QFileInfo>

namespace desklab::cli {

namespace {

using SelfAssessmentWork::Pair;

// Every control character of a printed field becomes a blank, so that no field can break its
// line or reach the terminal as a command.
QString field(QString text)
{
    // Each Other_Control character is replaced in place, so "A\nB" prints as "A B". Characters of
    // any other category pass through unchanged.
    for (QChar& ch : text) {
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    return text;
}

// The workstations of the view, all or those of --grupo and --num.
QList<Pair> chosenPairs(Context& c, AnswersSession& s)
{
    QList<Pair> pairs;
    Recordset& rs = s.Workstations;
    // Rewinds the session's Workstations cursor; after the loop the cursor is at eof.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const Pair p{rs.text(QStringLiteral("grupo")), rs.text(QStringLiteral("num_p"))};
        // The comparison is exact and case-sensitive, unlike inView's. An option that is absent
        // matches every row.
        if ((!c.hasOption("--grupo") || p.grupo == c.option("--grupo")) &&
            (!c.hasOption("--num") || p.numP == c.option("--num"))) {
            pairs << p;
        }
    }
    return pairs;
}

int forms(Context& c)
{
    const QString folder = c.option("--dir");
    // Checked before the catalogue or the session is opened, so a missing folder is refused first.
    if (!QFileInfo(folder).isDir()) {
        return c.refuse(QStringLiteral("No existe la carpeta %1").arg(folder));
    }
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    if (!readCatalogue(c, &catalogue) || !openSession(c, &s)) {
        return Refused;
    }
    const QList<Pair> pairs = chosenPairs(c, s);
    if (pairs.isEmpty()) {
        return c.refuse(QStringLiteral("No hay ningún puesto que cumpla la condición"));
    }
    const QString company = s.title();
    // Produces one result per pair. With --replace, the existing forms in the folder may be
    // written over.
    const auto results = SelfAssessmentWork::issueForms(
        &s.store(), company, pairs, folder, catalogue,
        JoinPath(dataFolder(), QStringLiteral("desklab.hlp")), c.hasOption("--replace"));
    // A result with an empty reason is a written form, and its path goes to standard output. Any
    // other result goes to standard error and makes the command end Refused, but only after every
    // result has been printed.
    int refused = 0;
    for (const auto& r : results) {
        if (r.reason.isEmpty()) {
            c.out << field(r.path) << '\n';
        } else {
            ++refused;
            c.err << field(r.path) << ": " << field(r.reason) << '\n';
        }
    }
    return refused == 0 ? Ok : Refused;
}

// Compares group and number case-insensitively, so a form for "a" and "1" is in view of the row
// "A" and "1". The scan is linear and moves the shared cursor.
bool inView(AnswersSession& s, const IssuedForm& form)
{
    Recordset& rs = s.Workstations;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.text(QStringLiteral("grupo")).compare(form.grupo, Qt::CaseInsensitive) == 0 &&
            rs.text(QStringLiteral("num_p")).compare(form.numP, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

int importReturned(Context& c)
{
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    if (!readCatalogue(c, &catalogue) || !openSession(c, &s)) {
        return Refused;
    }
    int refused = 0;
    // Every positional argument after the answers file is a returned file. Each is imported on its
    // own, dated today, so one refusal does not stop the rest.
    for (const QString& path : c.positional().mid(1)) {
        const auto r = SelfAssessmentWork::importReturned(&s.store(), path, catalogue,
                                                          Clock::today(), s.restrictedUser());
        if (r.reason.isEmpty()) {
            c.out << field(path) << "\tgrupo " << field(r.form.grupo) << " puesto "
                  << field(r.form.numP) << "\timportado\n";
        } else {
            ++refused;
            c.err << field(path) << ": rechazado: " << field(r.reason) << '\n';
        }
    }
    return refused == 0 ? Ok : Refused;
}

int status(Context& c)
{
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    if (!readCatalogue(c, &catalogue) || !openSession(c, &s)) {
        return Refused;
    }
    const QString grupo = c.option("--grupo");
    QList<IssuedForm> issued;
    DbError error;
    // When --grupo is absent, nullptr is passed and no group is given to readForms.
    if (!SelfAssessment::readForms(&s.store(), c.hasOption("--grupo") ? &grupo : nullptr,
                                   &issued, &error)) {
        return c.refuse(error.description);
    }
    // Forms whose workstation is not in the view are skipped without printing anything.
    for (const IssuedForm& f : issued) {
        if (!inView(s, f)) {
            continue;
        }
        QList<WorkerAnswer> answers;
        // No error pointer is passed here; failuresFirst then counts the answers that fail against
        // the catalogue.
        SelfAssessment::readAnswers(&s.store(), f.id, &answers, nullptr);
        int failures = 0;
        SelfAssessmentWork::failuresFirst(answers, catalogue, &failures);
        // Prints nine tab-separated fields: group, number, state, the issued and returned dates in
        // ISO form, worker, the answer count, the failure count and the form id. The two counts
        // are filled only for Returned forms and are left empty otherwise.
        c.out << QStringList{field(f.grupo), field(f.numP), f.state,
                             f.issued.toString(Qt::ISODate), f.returned.toString(Qt::ISODate),
                             field(f.worker),
                             f.state == SelfAssessment::Returned ? QString::number(answers.size())
                                                                 : QString(),
                             f.state == SelfAssessment::Returned ? QString::number(failures)
                                                                 : QString(),
                             f.id}
                     .join(QLatin1Char('\t'))
              << '\n';
    }
    return Ok;
}

} // namespace

QList<Command> selfAssessmentCommands()
{
    const QString note = QStringLiteral("   (contraseña o clave de usuario por la entrada)");
    return {
        {{"selfassess", "forms"},
         1,
         "selfassess forms FILE.pue [--grupo G] [--num N] --dir DIR [--replace]" + note,
         forms,
         {"--grupo", "--num", "--dir"},
         {"--replace"},
         {"--dir"}},
        {{"selfassess", "import"},
         -2,
         "selfassess import FILE.pue RETURNED.dkr..." + note,
         importReturned},
        {{"selfassess", "status"},
         1,
         "selfassess status FILE.pue [--grupo G]" + note,
         status,
         {"--grupo"}},
    };
}

} // namespace desklab::cli
