/*
 * Provides the evolution reports, the due-list window and the file's re-evaluation interval
 * dialog. reportEvolucion reads the workstation's history, asks chooseEarlier which evaluation to
 * compare against, and passes the list to Evolution::compare before showing the report. The
 * collective report asks Evolution for year rows of every workstation. FormPendientes keeps the
 * last due list in m_list: fill rebuilds the list and the table from it, and print previews those
 * same rows. showFormOpcionesArchivo edits the interval stored through History.
 */
#include "results/HistoryWindows.h"

#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/MainWindowAccess.h"
#include "answers/Reevaluation.h"
#include "platform/Clock.h"
#include "platform/ui/CommandError.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/WaitCursor.h"
#include "results/Evolution.h"
#include "results/ReportCommands.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace desklab {

namespace {

QString shortDate(const QDate& d)
{
    // Invalid dates become empty text, so a missing last or due date shows as a blank cell.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The earlier evaluation to compare with: the one before the latest, or the one chosen when
// there are several. Invalid when the user cancelled.
std::optional<QDate> chooseEarlier(MainWindowAccess* main, const QList<Evaluation>& list)
{
    // With two or fewer evaluations no dialog is shown, and an invalid date goes on to
    // Evolution::compare. Cancelling is the only case that yields nullopt.
    if (list.size() <= 2) {
        return QDate();
    }
    QDialog dialog(main->ownerWidget());
    dialog.setObjectName(QStringLiteral("FormEvolucion"));
    dialog.setWindowTitle(QStringLiteral("Evolución del puesto"));
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("Anterior"));
    // Starts one before the end and goes back to the first entry, so the list's last entry is
    // never offered. With four evaluations the combo holds indexes 2, 1, 0. Each item's data is
    // its date.
    for (int i = int(list.size()) - 2; i >= 0; --i) {
        box->addItem(shortDate(list[i].fecha) + QStringLiteral(" · ") + list[i].motivo,
                     list[i].fecha);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Comparar con la evaluación del:"), box);
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(&dialog, &ok, &cancel);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
    DialogKit::makeDataEntry(&dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Returns the chosen date, not an index.
    return box->currentData().toDate();
}

} // namespace

void reportEvolucion(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    AnswersSession& s = main->session();
    const QString grupo = s.Workstations.text(QStringLiteral("grupo"));
    const QString numP = s.Workstations.text(QStringLiteral("num_p"));
    QList<Evaluation> list;
    DbError error;
    if (!History::read(&s.store(), grupo, numP, s.restrictedUser(), &list, &error)) {
        // A failed history read becomes a CommandError.
        throw CommandError{error.number, error.description};
    }
    const std::optional<QDate> since = chooseEarlier(main, list);
    // Only a cancel stops here; an invalid date from a short list goes on.
    if (!since) {
        return;
    }
    Evolution::WorkstationEvolution evolution;
    evolution.puesto = s.Workstations.text(QStringLiteral("puesto"));
    QString refusal;
    {
        // The wait cursor is scoped so it is gone before an error message or the preview appears.
        WaitCursor wait;
        // Compare returns a refusal text, and an empty text means the evolution was filled.
        refusal = Evolution::compare(&s.store(), readCatalogue(), list, *since, &evolution);
    }
    if (!refusal.isEmpty()) {
        ModMsg::ShowError(refusal);
        return;
    }
    showReport(Evolution::workstationDefinition(s.CurrentFile, evolution),
               Evolution::workstationData(evolution), main,
               QStringLiteral("Evolución grupo %1 puesto %2").arg(grupo.trimmed(), numP.trimmed()));
}

void reportEvolucionColectiva(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    AnswersSession& s = main->session();
    QList<Evolution::YearRow> years;
    {
        WaitCursor wait;
        DbError error;
        // No group is passed, and the report is titled for all workstations; the session's
        // restricted user still goes to Evolution.
        if (!Evolution::collective(&s.store(), readCatalogue(), nullptr, s.restrictedUser(),
                                   &years, &error)) {
            throw CommandError{error.number, error.description};
        }
    }
    showReport(Evolution::collectiveDefinition(s.CurrentFile, QStringLiteral("Todos los puestos")),
               Evolution::collectiveData(years), main, QStringLiteral("Evolución colectiva"));
}

namespace {

// The due list's window: days ahead and group above, the list, the buttons below.
class FormPendientes : public QDialog
{
public:
    // The build order matters. buildFilters creates the window's QVBoxLayout, and buildTable and
    // the button row then append to it through layout(). Calling fill last opens the window
    // already filled.
    explicit FormPendientes(MainWindowAccess* main) : QDialog(main->ownerWidget()), m_main(main)
    {
        setObjectName(QStringLiteral("FormPendientes"));
        setWindowTitle(QStringLiteral("Puestos pendientes de reevaluación"));
        buildFilters();
        buildTable();
        auto* refresh = new QPushButton(QStringLiteral("&Actualizar"), this);
        refresh->setObjectName(QStringLiteral("CmdActualizar"));
        auto* preview = new QPushButton(QStringLiteral("&Vista previa"), this);
        preview->setObjectName(QStringLiteral("CmdVistaPrevia"));
        auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
        close->setObjectName(QStringLiteral("CmdCerrar"));
        connect(refresh, &QPushButton::clicked, this, [this] { fill(); });
        connect(preview, &QPushButton::clicked, this, [this] { print(); });
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(refresh);
        buttons->addWidget(preview);
        buttons->addWidget(close);
        static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
        resize(760, 460);
        fill();
    }

private:
    void buildFilters()
    {
        auto* layout = new QVBoxLayout(this);
        m_days = new QSpinBox(this);
        m_days->setObjectName(QStringLiteral("Dias"));
        // Days ahead run from 0 to 3650 and start at Reevaluation's default.
        m_days->setRange(0, 3650);
        m_days->setValue(Reevaluation::DefaultDays);
        m_group = new QLineEdit(this);
        m_group->setObjectName(QStringLiteral("Grupo"));
        // At most three characters are typed for the group.
        m_group->setMaxLength(3);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Vencidas y las que vencen en los próximos &días:"), m_days);
        form->addRow(QStringLiteral("Solo el &grupo (en blanco, todos):"), m_group);
        // A server's interval is its team's.
        Connection& store = m_main->session().store();
        // The interval is read once while the window is built; later changes to it don't refresh
        // this label.
        form->addRow(new QLabel(QStringLiteral("Intervalo del %1: %2 meses")
                                    .arg(store.isServer() ? QStringLiteral("equipo")
                                                          : QStringLiteral("archivo"))
                                    .arg(History::intervalMonths(&store)),
                                this));
        // A number of days and a group number need no more room than they take.
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        layout->addLayout(form);
        // Return in the group field refills the list; a change of days needs Actualizar.
        connect(m_group, &QLineEdit::returnPressed, this, [this] { fill(); });
    }
    void buildTable()
    {
        m_table = new QTableWidget(0, 6, this);
        m_table->setObjectName(QStringLiteral("Lista"));
        m_table->setHorizontalHeaderLabels({QStringLiteral("Grupo"), QStringLiteral("Puesto"),
                                            QStringLiteral("Denominación"),
                                            QStringLiteral("Última evaluación"),
                                            QStringLiteral("Fecha prevista"),
                                            QStringLiteral("Situación")});
        // Rows are read only and selected whole.
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Every heading whole; the workstation's name takes what is left.
        QHeaderView* header = m_table->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(2, QHeaderView::Stretch);
        m_table->verticalHeader()->hide();
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("Cuenta"));
        auto* box = static_cast<QVBoxLayout*>(layout());
        box->addWidget(m_table);
        box->addWidget(m_count);
    }
    void fill()
    {
        WaitCursor wait;
        AnswersSession& s = m_main->session();
        // A blank group passes no group to dueList, which lists every group.
        const QString grupo = m_group->text().trimmed();
        DbError error;
        // On failure the error is shown, and the table is still redrawn from m_list as dueList
        // left it.
        if (!Reevaluation::dueList(&s.store(), grupo.isEmpty() ? nullptr : &grupo,
                                   s.restrictedUser(), m_days->value(), Clock::today(), &m_list,
                                   &error)) {
            ModMsg::ShowError(error.description);
        }
        // setRowCount drops surplus rows, and setItem replaces the items of the rows kept.
        m_table->setRowCount(int(m_list.size()));
        for (int r = 0; r < m_list.size(); ++r) {
            const DueWorkstation& w = m_list[r];
            const QStringList cells{w.grupo, w.numP, w.puesto, shortDate(w.last), shortDate(w.due),
                                    w.estado};
            for (int c = 0; c < cells.size(); ++c) {
                m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
            }
        }
        // An empty list says so, rather than look like one that failed to fill.
        m_count->setText(m_list.isEmpty()
                             ? QStringLiteral("Ningún puesto pendiente de reevaluación en este plazo.")
                         : m_list.size() == 1
                             ? QStringLiteral("1 puesto pendiente de reevaluación.")
                             : QStringLiteral("%1 puestos pendientes de reevaluación.")
                                   .arg(m_list.size()));
    }
    void print()
    {
        // The scope text comes from the group field as it is now, while the rows come from m_list
        // as the last fill left it.
        const QString grupo = m_group->text().trimmed();
        const QString scope = grupo.isEmpty() ? QStringLiteral("Todos los puestos")
                                              : QStringLiteral("Grupo %1").arg(grupo);
        showReport(Evolution::dueDefinition(m_main->session().CurrentFile, scope, m_days->value()),
                   Evolution::dueData(m_list), m_main,
                   QStringLiteral("Puestos pendientes de reevaluación"));
    }

    MainWindowAccess* m_main;
    QSpinBox* m_days;
    QLineEdit* m_group;
    QTableWidget* m_table;
    QLabel* m_count;
    QList<DueWorkstation> m_list;
};

} // namespace

void showFormPendientes(MainWindowAccess* main)
{
    // The window is modal and lives only for this call.
    FormPendientes window(main);
    window.exec();
}

void showFormOpcionesArchivo(MainWindowAccess* main)
{
    AnswersSession& s = main->session();
    QDialog dialog(main->ownerWidget());
    dialog.setObjectName(QStringLiteral("FormOpcionesArchivo"));
    dialog.setWindowTitle(QStringLiteral("Opciones del archivo"));
    auto* months = new QSpinBox(&dialog);
    months->setObjectName(QStringLiteral("Intervalo"));
    // The interval runs from 1 to 120 months and opens on the value currently stored.
    months->setRange(1, 120);
    months->setSuffix(QStringLiteral(" meses"));
    months->setValue(History::intervalMonths(&s.store()));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Reevaluar los puestos cada:"), months);
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(&dialog, &ok, &cancel);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
    DialogKit::makeDataEntry(&dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    DbError error;
    // Stored only on Aceptar; a failure is shown rather than thrown.
    if (!History::setIntervalMonths(&s.store(), months->value(), &error)) {
        ModMsg::ShowError(error.description);
    }
}

} // namespace desklab
