/*
 * Implements three self-assessment commands of the main window: issuing forms for chosen
 * workstations, importing returned answer files and listing every issued form with its answers.
 * Each command needs the question catalogue and gives up when it comes back empty. Issuing and
 * importing run in SelfAssessmentWork under a wait cursor, and each ends with a summary message
 * built from the per-file results. FormPrepararAutoevaluacion asks which workstations to cover,
 * and FormAutoevaluaciones reads forms and answers from the session's store.
 */
#include "questionnaire/FormAutoevaluacion.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "answers/SelfAssessment.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/WaitCursor.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/SelfAssessmentWork.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace desklab {

namespace {

using SelfAssessmentWork::Pair;

const QString NoData = QStringLiteral("No hay datos a tratar");

// Shows the reason when the catalogue cannot be read and returns an empty list, because readAll
// clears the list before opening the file. An empty result is how callers detect the failure; a
// catalogue that is read without error but has no rows also comes back empty, with no message.
QVector<CatalogueItem> catalogueOrSay()
{
    QVector<CatalogueItem> catalogue;
    DbError error;
    if (!Catalogue::readAll(&catalogue, &error)) {
        ModMsg::ShowError(QStringLiteral("No se puede leer el catálogo de preguntas: ") +
                          error.description);
    }
    return catalogue;
}

// Current returns just the current pair without a scan; Group keeps each row whose grupo equals
// the current one, and All keeps every row, both in recordset order.
QList<Pair> pairsOf(AnswersSession& s, FormPrepararAutoevaluacion::Scope scope)
{
    Recordset& rs = s.Workstations;
    // The bookmark is restored after the scan, so the main window's current workstation stays
    // where it was.
    const Recordset::Bookmark mark = rs.bookmark();
    const Pair current{rs.text(QStringLiteral("grupo")), rs.text(QStringLiteral("num_p"))};
    if (scope == FormPrepararAutoevaluacion::Scope::Current) {
        return {current};
    }
    QList<Pair> pairs;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const Pair p{rs.text(QStringLiteral("grupo")), rs.text(QStringLiteral("num_p"))};
        if (scope == FormPrepararAutoevaluacion::Scope::All || p.grupo == current.grupo) {
            pairs << p;
        }
    }
    rs.setBookmark(mark);
    return pairs;
}

// A result with an empty reason counts as written; the others are listed by file name with their
// reason. For example, three results with one refused give "Formularios preparados en <folder>:
// 2.", then "No preparados:" and the refused file.
QString issuedSummary(const QList<SelfAssessmentWork::FormResult>& results, const QString& folder)
{
    int written = 0;
    QStringList refused;
    for (const auto& r : results) {
        if (r.reason.isEmpty()) {
            ++written;
        } else {
            refused << QStringLiteral("%1: %2").arg(QFileInfo(r.path).fileName(), r.reason);
        }
    }
    QString text = QStringLiteral("Formularios preparados en %1: %2.").arg(folder).arg(written);
    if (!refused.isEmpty()) {
        text += QStringLiteral("\nNo preparados:\n") + refused.join(QLatin1Char('\n'));
    }
    return text;
}

// Accepted files are listed with the group and workstation read from the file, refused ones with
// their reason; the count at the top covers accepted files only.
QString importSummary(const QList<SelfAssessmentWork::ImportResult>& results)
{
    QStringList accepted;
    QStringList refused;
    for (const auto& r : results) {
        const QString name = QFileInfo(r.path).fileName();
        if (r.reason.isEmpty()) {
            accepted << QStringLiteral("%1: grupo %2 puesto %3")
                            .arg(name, r.form.grupo, r.form.numP);
        } else {
            refused << QStringLiteral("%1: %2").arg(name, r.reason);
        }
    }
    QString text = QStringLiteral("Respuestas importadas: %1.").arg(accepted.size());
    if (!accepted.isEmpty()) {
        text += QLatin1Char('\n') + accepted.join(QLatin1Char('\n'));
    }
    if (!refused.isEmpty()) {
        text += QStringLiteral("\nRechazadas:\n") + refused.join(QLatin1Char('\n'));
    }
    return text;
}

QString answerText(QChar a)
{
    // Any answer other than 'S' is shown as No.
    return a == QLatin1Char('S') ? QStringLiteral("Sí") : QStringLiteral("No");
}

// This is a linear search by item number. The pointer points into the given vector and stays valid
// only while that vector is neither changed nor destroyed.
const CatalogueItem* itemOf(const QVector<CatalogueItem>& catalogue, const QString& numero)
{
    for (const CatalogueItem& item : catalogue) {
        if (item.numero == numero) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

FormPrepararAutoevaluacion::FormPrepararAutoevaluacion(QWidget* parent, const QString& grupo,
                                                       const QString& numP)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPrepararAutoevaluacion"));
    setWindowTitle(QStringLiteral("Preparar formularios de autoevaluación"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("¿Para qué puestos?"), this));
    m_current = new QRadioButton(
        QStringLiteral("El puesto &actual (grupo %1 puesto %2)").arg(grupo, numP), this);
    m_group = new QRadioButton(QStringLiteral("Todos los puestos del &grupo %1").arg(grupo), this);
    m_all = new QRadioButton(QStringLiteral("&Todos los puestos"), this);
    m_current->setObjectName(QStringLiteral("optActual"));
    m_group->setObjectName(QStringLiteral("optGrupo"));
    m_all->setObjectName(QStringLiteral("optTodos"));
    // The current workstation is the default, so accepting at once covers that one workstation
    // only.
    m_current->setChecked(true);
    for (QRadioButton* b : {m_current, m_group, m_all}) {
        layout->addWidget(b);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdAceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

FormPrepararAutoevaluacion::Scope FormPrepararAutoevaluacion::scope() const
{
    // All is checked first, then Group; when neither is checked, the answer is Current.
    return m_all->isChecked() ? Scope::All : m_group->isChecked() ? Scope::Group : Scope::Current;
}

FormAutoevaluaciones::FormAutoevaluaciones(MainWindowAccess* main,
                                           const QVector<CatalogueItem>& catalogue)
    : QDialog(main->ownerWidget()), m_main(main), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("FormAutoevaluaciones"));
    setWindowTitle(QStringLiteral("Autoevaluaciones"));
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("lblCuentas"));
    layout->addWidget(m_counts);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("lstAutoevaluaciones"));
    m_tree->setHeaderLabels({QStringLiteral("Puesto / pregunta"), QStringLiteral("Estado"),
                             QStringLiteral("Emitido"), QStringLiteral("Devuelto"),
                             QStringLiteral("Trabajador / comentario"),
                             QStringLiteral("En contra del ideal")});
    m_tree->setAlternatingRowColors(true);
    layout->addWidget(m_tree);
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("cmdCerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // load() runs last because it fills m_tree and m_counts, which are created above.
    load();
}

// Returned forms first, those with most answers against the ideal at the top; under each
// the worker's answers, the failures first; then the forms still pending.
void FormAutoevaluaciones::load()
{
    // Both reads below pass no error object, so a failure is not reported here.
    Connection* db = &m_main->session().store();
    QList<IssuedForm> forms;
    SelfAssessment::readForms(db, nullptr, &forms, nullptr);
    QList<std::pair<int, QTreeWidgetItem*>> rows;
    int returned = 0;
    for (const IssuedForm& f : forms) {
        QList<WorkerAnswer> answers;
        SelfAssessment::readAnswers(db, f.id, &answers, nullptr);
        int failures = 0;
        // failuresFirst puts the answers against the ideal at the front and sets failures to their
        // count, so the first failures children are the ones marked in the last column.
        const auto ordered = SelfAssessmentWork::failuresFirst(answers, m_catalogue, &failures);
        const bool back = f.state == SelfAssessment::Returned;
        returned += back ? 1 : 0;
        auto* top = new QTreeWidgetItem(
            {QStringLiteral("Grupo %1 puesto %2").arg(f.grupo, f.numP),
             back ? QStringLiteral("Autoevaluación recibida") : f.state,
             f.issued.toString(QStringLiteral("dd/MM/yyyy")),
             f.returned.toString(QStringLiteral("dd/MM/yyyy")), f.worker,
             back ? QStringLiteral("%1 de %2").arg(failures).arg(answers.size()) : QString()});
        for (int i = 0; i < ordered.size(); ++i) {
            const WorkerAnswer& a = ordered[i];
            const CatalogueItem* item = itemOf(m_catalogue, a.numero);
            auto* child = new QTreeWidgetItem(
                {QStringLiteral("%1. %2").arg(a.numero, item ? item->pregunta : QString()),
                 answerText(a.answer), {}, {}, a.comment,
                 i < failures ? QStringLiteral("Sí") : QString()});
            // A question text may be wider than the column, so the full text also serves as the
            // tooltip.
            child->setToolTip(0, child->text(0));
            top->addChild(child);
        }
        // In the sort key, a returned form gets 1000000 minus its failures and a pending one gets
        // 2000000. For example, returned forms with 3 and 1 failures get 999997 and 999999, so the
        // one with 3 comes first and every pending form follows. stable_sort keeps forms with
        // equal keys in the order readForms gave.
        rows << std::pair{back ? 1000000 - failures : 2000000, top};
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& r : rows) {
        m_tree->addTopLevelItem(r.second);
    }
    // Pendientes counts every form not in the Returned state, whatever that state is.
    m_counts->setText(QStringLiteral("Emitidos: %1   Devueltos: %2   Pendientes: %3")
                          .arg(forms.size())
                          .arg(returned)
                          .arg(forms.size() - returned));
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->setColumnWidth(0, 380);
    m_tree->setColumnWidth(1, 170);
}

void prepareSelfAssessmentForms(MainWindowAccess* main)
{
    AnswersSession& s = main->session();
    // A recordset that has rows but no current row is refused too, since the dialog and pairsOf
    // read the current row.
    if (s.Workstations.recordCount() == 0 || !s.Workstations.hasCurrent()) {
        ModMsg::ShowAlert(NoData);
        return;
    }
    FormPrepararAutoevaluacion ask(main->ownerWidget(), s.Workstations.text(QStringLiteral("grupo")),
                                   s.Workstations.text(QStringLiteral("num_p")));
    if (ask.exec() != QDialog::Accepted) {
        return;
    }
    const QList<Pair> pairs = pairsOf(s, ask.scope());
    const QString last = DialogService::lastFolder(QStringLiteral("autoevaluacion"));
    // The folder dialog opens on the folder last used for self-assessment files, or on the program
    // folder when none is remembered.
    const QString folder = DialogService::fileName(
        main->ownerWidget(), DialogService::FileMode::Folder,
        QStringLiteral("Carpeta de los formularios"), last.isEmpty() ? programFolder() : last, {});
    // The catalogue is read after the folder dialog and before the check below, so a cancelled
    // dialog and an unreadable catalogue both end the command there.
    const QVector<CatalogueItem> catalogue = catalogueOrSay();
    if (folder.isEmpty() || catalogue.isEmpty()) {
        return;
    }
    // Import uses the same purpose key, so issuing and importing share one remembered folder.
    DialogService::rememberFolder(QStringLiteral("autoevaluacion"), folder + QStringLiteral("/"));
    QList<SelfAssessmentWork::FormResult> results;
    {
        // The braces end the wait cursor before the summary box opens.
        WaitCursor wait;
        results = SelfAssessmentWork::issueForms(
            &s.store(), s.title(), pairs, folder,
            catalogue, JoinPath(dataFolder(), QStringLiteral("desklab.hlp")), false);
    }
    ModMsg::ShowInfo(issuedSummary(results, folder));
}

void importSelfAssessments(MainWindowAccess* main)
{
    AnswersSession& s = main->session();
    const QString last = DialogService::lastFolder(QStringLiteral("autoevaluacion"));
    const QStringList files = DialogService::existingFileNames(
        main->ownerWidget(), QStringLiteral("Importar respuestas de autoevaluación"),
        last.isEmpty() ? programFolder() : last,
        QStringLiteral("Respuestas de autoevaluación|*.dkr"));
    // The catalogue is read only when files were chosen, so cancelling the file dialog shows no
    // catalogue error.
    const QVector<CatalogueItem> catalogue = files.isEmpty() ? QVector<CatalogueItem>()
                                                             : catalogueOrSay();
    if (files.isEmpty() || catalogue.isEmpty()) {
        return;
    }
    DialogService::rememberFolder(QStringLiteral("autoevaluacion"), files.first());
    QList<SelfAssessmentWork::ImportResult> results;
    {
        WaitCursor wait;
        for (const QString& file : files) {
            // Each file is imported on its own with today's date and the session's restricted-user
            // flag. A refused file does not stop the loop; it only adds a result that carries its
            // reason.
            results << SelfAssessmentWork::importReturned(&s.store(), file, catalogue,
                                                          Clock::today(), s.restrictedUser());
        }
    }
    // The main window is refreshed before the summary box opens, so it already reflects the store
    // while the summary is read.
    main->refreshData();
    ModMsg::ShowInfo(importSummary(results));
}

void showFormAutoevaluaciones(MainWindowAccess* main)
{
    // The listing needs the catalogue for question texts and failure ordering; without it, the
    // window does not open.
    const QVector<CatalogueItem> catalogue = catalogueOrSay();
    if (catalogue.isEmpty()) {
        return;
    }
    FormAutoevaluaciones form(main, catalogue);
    form.exec();
}

} // namespace desklab
