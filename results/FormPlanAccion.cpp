/*
 * A plan window with two pages in a stacked widget. Page 0 is the editable action plan of the
 * session's current workstation, one line per item. Page 1 lists the open measures of one group or
 * of all workstations, filtered by the responsible person typed above it. The buttons switch
 * pages. "Informe" reports on the visible page, using the m_hasGroup and m_grupo values kept from
 * the last group choice. Edits on page 0 flow through cellEdited to ActionPlan::store and are then
 * reread. m_filling silences itemChanged while the code writes cells itself.
 */
#include "results/FormPlanAccion.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "answers/Observations.h"
#include "platform/ui/CommandError.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/WaitCursor.h"
#include "questionnaire/Catalogue.h"
#include "results/FormGrupo.h"
#include "results/GroupChoice.h"
#include "results/ReportCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace desklab {

namespace {

QString dateText(const QDate& d)
{
    // An invalid (null) date means no deadline and shows as empty text.
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

// A deadline as typed: dd/mm/aaaa or aaaa-mm-dd; empty for none.
bool parseDate(const QString& text, QDate* date)
{
    const QString t = text.trimmed();
    // Blank text is a valid "no deadline" and clears the date.
    if (t.isEmpty()) {
        *date = QDate();
        return true;
    }
    // The first format accepts unpadded day and month as well as padded ones. The trimmed text is
    // tried against each format in turn.
    for (const char* format : {"d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) {
            *date = d;
            return true;
        }
    }
    // On failure *date is left untouched, so the caller's measure keeps its previous deadline.
    return false;
}

// The editors of the workstation view: texts within their sizes and the state from its list.
class PlanDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The state column edits through a combo of Medidas::states(). The other columns use the
        // default editor, limited to the Medidas field lengths where a line edit is created.
        if (index.column() == FormPlanAccion::ColEstado) {
            auto* box = new QComboBox(parent);
            box->setObjectName(QStringLiteral("CmbEstado"));
            box->addItems(Medidas::states());
            return box;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (index.column() == FormPlanAccion::ColMedida) {
                line->setMaxLength(Medidas::MeasureLength);
            } else if (index.column() == FormPlanAccion::ColResponsable) {
                line->setMaxLength(Medidas::PersonLength);
            } else if (index.column() == FormPlanAccion::ColPlazo) {
                line->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
            }
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int i = box->findText(index.data().toString());
            // A stored state that is not in the list, such as an empty one, selects the first
            // state instead.
            box->setCurrentIndex(i < 0 ? 0 : i);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // Writing the combo's text to the model raises itemChanged, which reaches cellEdited.
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Why a workstation's plan has no line: never evaluated, or no item failed.
QString emptyPlanReason(const QVariant& preguntas)
{
    const QString answers = preguntas.toString();
    // The workstation counts as evaluated when its answer string holds an S or an N in either
    // case. An empty string or other letters only give the "not evaluated" reason.
    const bool evaluated = answers.contains(QLatin1Char('S'), Qt::CaseInsensitive) ||
                           answers.contains(QLatin1Char('N'), Qt::CaseInsensitive);
    return evaluated ? QStringLiteral("Este puesto no incumple ningún ítem de los respondidos: "
                                      "no necesita medidas correctoras.")
                     : QStringLiteral("Este puesto no se ha evaluado todavía: responda el "
                                      "cuestionario para ver los ítems que incumple.");
}

QTableWidgetItem* readOnly(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Only the editable flag is cleared, so the cell can still be selected.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

enum class CellEdit
{
    Applied,
    NotEditable,
    // Reported when the deadline text parses in neither accepted format. The measure's date is
    // then unchanged.
    BadDate
};

// Puts the text typed in an editable column into the measure's matching field.
CellEdit applyCellText(int column, const QString& text, Measure* changed)
{
    switch (column) {
    case FormPlanAccion::ColMedida:
        changed->medida = text;
        return CellEdit::Applied;
    case FormPlanAccion::ColResponsable:
        changed->responsable = text;
        return CellEdit::Applied;
    case FormPlanAccion::ColPlazo:
        return parseDate(text, &changed->plazo) ? CellEdit::Applied : CellEdit::BadDate;
    case FormPlanAccion::ColEstado:
        changed->estado = text;
        return CellEdit::Applied;
    default:
        // Read-only columns such as number, kind, text and observation end here without touching
        // the measure.
        return CellEdit::NotEditable;
    }
}

// The measure of the item as the file now holds it after storing `changed`; an empty measure
// for the item when storing left no row.
Measure measureAsStored(Connection* db, const Measure& original, const Measure& changed)
{
    QList<Measure> stored;
    // The workstation's measures are read back, and a read failure simply leaves stored empty.
    Medidas::readWorkstation(db, original.grupo, original.numP, &stored, nullptr);
    Measure now = changed;
    // stored=false marks "no stored row found yet". The loop replaces now with the row whose
    // numero matches case-insensitively, and the last match wins.
    now.stored = false;
    for (const Measure& s : stored) {
        if (s.numero.compare(original.numero, Qt::CaseInsensitive) == 0) {
            now = s;
        }
    }
    // When no stored row matches, the line shows blank measure fields but keeps its group,
    // workstation and item keys.
    if (!now.stored) {
        now = Measure();
        now.grupo = original.grupo;
        now.numP = original.numP;
        now.numero = original.numero;
    }
    return now;
}

} // namespace

FormPlanAccion::FormPlanAccion(MainWindowAccess* main, const QVector<CatalogueItem>& catalogue)
    : QDialog(main->ownerWidget()), m_main(main), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("FormPlanAccion"));
    setWindowTitle(QStringLiteral("Plan de acción"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("LblPuesto"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("LblVacio"));
    m_empty->setWordWrap(true);
    m_empty->hide();

    m_pages = new QStackedWidget(this);
    buildPlanTable();
    buildOpenPage();
    QHBoxLayout* buttons = buildButtons();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_empty);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    const QRect area = main->workArea();
    // The size is capped at 1100×640 and shrunk to fit the work area. For example, a 1024-wide
    // area gives 984.
    resize(std::min(1100, area.width() - 40), std::min(640, area.height() - 60));
    // The window always opens on the current workstation's plan.
    showWorkstation();
}

void FormPlanAccion::buildPlanTable()
{
    m_plan = new QTableWidget(0, 8, m_pages);
    m_plan->setObjectName(QStringLiteral("TblPlan"));
    m_plan->setHorizontalHeaderLabels(
        {QStringLiteral("Nº"), QStringLiteral("RD/ON"), QStringLiteral("Aspecto evaluado"),
         QStringLiteral("Medida correctora"), QStringLiteral("Responsable"),
         QStringLiteral("Plazo"), QStringLiteral("Estado"), QStringLiteral("Observación")});
    m_plan->setItemDelegate(new PlanDelegate(m_plan));
    // AnyKeyPressed starts editing as soon as the user types on a selected cell.
    m_plan->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_plan->setSelectionMode(QAbstractItemView::SingleSelection);
    m_plan->verticalHeader()->hide();
    m_plan->horizontalHeader()->setSectionResizeMode(ColTexto, QHeaderView::Stretch);
    m_plan->horizontalHeader()->setSectionResizeMode(ColMedida, QHeaderView::Stretch);
    m_plan->horizontalHeader()->setSectionResizeMode(ColObservacion, QHeaderView::Stretch);
    m_plan->setWordWrap(true);
    m_plan->setColumnWidth(ColNumero, 48);
    m_plan->setColumnWidth(ColTipo, 110);
    m_plan->setColumnWidth(ColResponsable, 150);
    m_plan->setColumnWidth(ColPlazo, 90);
    m_plan->setColumnWidth(ColEstado, 90);
    connect(m_plan, &QTableWidget::itemChanged, this, &FormPlanAccion::cellEdited);
    // The rows are filled before the window takes its size; their heights are measured again
    // once the stretching columns have their final width, and whenever it changes, so that
    // wrapped texts get the lines they need and no more.
    auto* heights = new QTimer(m_plan);
    heights->setSingleShot(true);
    // Each sectionResized restarts the single-shot timer, so a burst of resizes triggers one
    // row-height pass after the event loop runs.
    heights->setInterval(0);
    connect(heights, &QTimer::timeout, m_plan, &QTableView::resizeRowsToContents);
    connect(m_plan->horizontalHeader(), &QHeaderView::sectionResized, heights,
            qOverload<>(&QTimer::start));
    m_pages->addWidget(m_plan);
}

void FormPlanAccion::buildOpenPage()
{
    auto* openPage = new QWidget(m_pages);
    auto* personLabel = new QLabel(QStringLiteral("&Responsable:"), openPage);
    m_person = new QLineEdit(openPage);
    m_person->setObjectName(QStringLiteral("TxtResponsable"));
    m_person->setMaxLength(Medidas::PersonLength);
    personLabel->setBuddy(m_person);
    // Every keystroke in the filter rereads the open measures from the store.
    connect(m_person, &QLineEdit::textChanged, this, [this] { loadOpenMeasures(); });
    m_open = new QTableWidget(0, 9, openPage);
    m_open->setObjectName(QStringLiteral("TblPendientes"));
    m_open->setHorizontalHeaderLabels(
        {QStringLiteral("Plazo"), QStringLiteral("Grupo"), QStringLiteral("Puesto"),
         QStringLiteral("Nº"), QStringLiteral("RD/ON"), QStringLiteral("Medida correctora"),
         QStringLiteral("Responsable"), QStringLiteral("Estado"), QStringLiteral("Vencida")});
    m_open->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_open->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_open->verticalHeader()->hide();
    // Column 5, the measure text, takes the spare width.
    m_open->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(personLabel);
    filterRow->addWidget(m_person, 1);
    auto* openLayout = new QVBoxLayout(openPage);
    openLayout->setContentsMargins(0, 0, 0, 0);
    openLayout->addLayout(filterRow);
    openLayout->addWidget(m_open);
    m_pages->addWidget(openPage);
}

QHBoxLayout* FormPlanAccion::buildButtons()
{
    auto* workstation = new QPushButton(QStringLiteral("&Puesto actual"), this);
    workstation->setObjectName(QStringLiteral("CmdPuesto"));
    auto* group = new QPushButton(QStringLiteral("Pendientes por &grupo..."), this);
    group->setObjectName(QStringLiteral("CmdGrupo"));
    auto* report = new QPushButton(QStringLiteral("&Informe"), this);
    report->setObjectName(QStringLiteral("CmdInforme"));
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("CmdCerrar"));
    for (QPushButton* b : {workstation, group, report, close}) {
        // With autoDefault off, Enter in a cell editor or in the filter does not press any of
        // these buttons.
        b->setAutoDefault(false);
    }
    connect(workstation, &QPushButton::clicked, this, &FormPlanAccion::showWorkstation);
    connect(group, &QPushButton::clicked, this, &FormPlanAccion::chooseGroup);
    connect(report, &QPushButton::clicked, this, &FormPlanAccion::showReportOfView);
    // Closing only accepts the dialog. The edits have already been stored one by one.
    connect(close, &QPushButton::clicked, this, &FormPlanAccion::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(workstation);
    buttons->addWidget(group);
    buttons->addWidget(report);
    buttons->addStretch(1);
    buttons->addWidget(close);
    return buttons;
}

void FormPlanAccion::showWorkstation()
{
    m_pages->setCurrentIndex(0);
    const Recordset& rs = m_main->session().Workstations;
    // The caption comes from the session's current Workstations record.
    m_caption->setText(QStringLiteral("Grupo %1 · Puesto %2 · %3")
                           .arg(rs.text(QStringLiteral("grupo")).trimmed(),
                                rs.text(QStringLiteral("num_p")).trimmed(),
                                rs.text(QStringLiteral("puesto")).trimmed()));
    loadWorkstation();
    m_plan->setFocus();
}

void FormPlanAccion::loadWorkstation()
{
    WaitCursor wait;
    DbError error;
    AnswersSession& session = m_main->session();
    // If either read fails, the plan is emptied and the error shown, so the empty-plan reason
    // appears.
    if (!ActionPlan::currentPlan(session, m_catalogue, &m_lines, &error) ||
        !Observations::readWorkstation(&session.store(),
                                       session.Workstations.text(QStringLiteral("grupo")),
                                       session.Workstations.text(QStringLiteral("num_p")),
                                       &m_observations, &error)) {
        m_lines.clear();
        ModMsg::ShowError(error.description);
    }
    // Raised so that growing the table and filling rows does not trigger cellEdited stores.
    m_filling = true;
    m_plan->setRowCount(int(m_lines.size()));
    for (int row = 0; row < m_lines.size(); ++row) {
        fillRow(row);
    }
    m_plan->resizeRowsToContents();
    m_filling = false;
    // The reason label shows only when there are no lines. Otherwise an empty text hides it.
    showWhyEmpty(m_lines.isEmpty() ? emptyPlanReason(m_main->session().Workstations.value(
                                         QStringLiteral("Preguntas")))
                                   : QString());
}

void FormPlanAccion::showWhyEmpty(const QString& reason)
{
    m_empty->setText(reason);
    m_empty->setVisible(!reason.isEmpty());
}

void FormPlanAccion::fillRow(int row)
{
    const ActionPlan::Line& l = m_lines[row];
    const Measure& m = l.measure;
    // The previous flag is restored at the end, so a call from loadWorkstation keeps m_filling
    // raised, while a call from cellEdited lowers it again afterwards.
    const bool wasFilling = m_filling;
    m_filling = true;
    // Existing cells are rewritten rather than replaced: a cell may be the one whose edit is
    // being stored.
    const QStringList texts{l.numero,      l.failing() ? l.kind : ActionPlan::NoLongerFails,
                            l.timpre,      m.medida,
                            m.responsable, dateText(m.plazo),
                            m.estado};
    // Observations are looked up by the item number in lower case.
    const QString observation = m_observations.value(l.numero.toLower());
    if (!m_plan->item(row, ColObservacion)) {
        m_plan->setItem(row, ColObservacion, readOnly(observation));
    }
    m_plan->item(row, ColObservacion)->setText(observation);
    for (int c = 0; c < texts.size(); ++c) {
        QTableWidgetItem* item = m_plan->item(row, c);
        if (!item) {
            // Columns up to ColTexto are created read-only and the later ones editable, except the
            // observation column.
            item = c <= ColTexto ? readOnly(texts[c]) : new QTableWidgetItem(texts[c]);
            m_plan->setItem(row, c, item);
        } else {
            item->setText(texts[c]);
        }
        item->setForeground(l.failing() ? QBrush() : QBrush(Qt::darkGray));
    }
    m_filling = wasFilling;
}

void FormPlanAccion::cellEdited(QTableWidgetItem* item)
{
    // Writes by the code itself, and rows without a matching line, are ignored.
    if (m_filling || !item || item->row() >= m_lines.size()) {
        return;
    }
    const int row = item->row();
    // The unedited measure is kept so that store can compare it with the edited copy.
    const Measure original = m_lines[row].measure;
    Measure changed = original;
    const QString text = item->text();
    switch (applyCellText(item->column(), text, &changed)) {
    case CellEdit::Applied:
        break;
    case CellEdit::BadDate:
        ModMsg::ShowError(QStringLiteral("Fecha no válida: %1 (dd/mm/aaaa)").arg(text));
        // Refilling the row puts the previous deadline text back in the cell.
        fillRow(row);
        return;
    case CellEdit::NotEditable:
        return;
    }
    // The edit is skipped only when sameValues finds no change and the trimmed measure texts also
    // match. Re-committing an unchanged cell therefore writes nothing.
    if (changed.sameValues(original) && original.medida.trimmed() == changed.medida.trimmed()) {
        return;
    }
    QString message;
    DbError error;
    const Medidas::StoreOutcome outcome =
        ActionPlan::store(m_main->session(), original, changed, &message, &error);
    // Every outcome other than Done shows its message. Changed then reloads the whole plan, and
    // any other outcome just refills the row.
    if (outcome != Medidas::StoreOutcome::Done) {
        ModMsg::ShowError(message);
    }
    if (outcome == Medidas::StoreOutcome::Changed) {
        // Another window changed the plan meanwhile: show what the file now holds.
        loadWorkstation();
        return;
    }
    if (outcome == Medidas::StoreOutcome::Done) {
        // After a successful store the line takes the measure as it was reread, so keys and values
        // match the file.
        m_lines[row].measure =
            measureAsStored(&m_main->session().store(), original, changed);
    }
    // For a failed store this refill restores the old values over the typed text.
    fillRow(row);
}

void FormPlanAccion::chooseGroup()
{
    const std::optional<GroupChoice::Answer> answer = FormGrupo::ask(m_main);
    if (!answer) {
        return;
    }
    showOpenMeasures(answer->all ? nullptr : &answer->grupo);
}

void FormPlanAccion::showOpenMeasures(const QString* grupo)
{
    m_hasGroup = grupo != nullptr;
    // The group is remembered for the filter's reloads and for the report.
    m_grupo = grupo ? *grupo : QString();
    m_caption->setText(
        m_hasGroup ? QStringLiteral("Medidas pendientes del grupo %1").arg(m_grupo.trimmed())
                   : QStringLiteral("Medidas pendientes de todos los puestos"));
    m_pages->setCurrentIndex(1);
    loadOpenMeasures();
    m_person->setFocus();
}

void FormPlanAccion::loadOpenMeasures()
{
    WaitCursor wait;
    QList<ActionPlan::OpenMeasure> list;
    DbError error;
    if (!ActionPlan::openMeasures(m_main->session(), m_catalogue, m_hasGroup ? &m_grupo : nullptr,
                                  m_person->text(), &list, &error)) {
        // On error the table is still rebuilt from whatever the list holds.
        ModMsg::ShowError(error.description);
    }
    // Old items are dropped before the new rows are set.
    m_open->clearContents();
    m_open->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        const ActionPlan::OpenMeasure& o = list[row];
        const Measure& m = o.measure;
        const QStringList cells{dateText(m.plazo),
                                m.grupo,
                                m.numP + (o.puesto.trimmed().isEmpty()
                                              ? QString()
                                              : QStringLiteral(" · ") + o.puesto.trimmed()),
                                m.numero,
                                o.kind == QLatin1String("-") ? ActionPlan::NoLongerFails : o.kind,
                                m.medida,
                                m.responsable,
                                m.estado,
                                o.overdue ? QStringLiteral("VENCIDA") : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = readOnly(cells[c]);
            // Every cell of an overdue measure is painted red.
            if (o.overdue) {
                item->setForeground(Qt::red);
            }
            m_open->setItem(row, c, item);
        }
    }
    m_open->resizeColumnsToContents();
    // The stretch mode is set again after the columns are sized to their contents.
    m_open->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    const QString person = m_person->text().trimmed();
    // The message names the person filter when one is typed.
    showWhyEmpty(!list.isEmpty()     ? QString()
                 : person.isEmpty() ? QStringLiteral("No hay medidas pendientes.")
                                    : QStringLiteral("No hay medidas pendientes de «%1».")
                                          .arg(person));
}

void FormPlanAccion::showReportOfView()
{
    AnswersSession& session = m_main->session();
    // Page 0 reports on one workstation. Otherwise the report covers the remembered group, or all
    // workstations.
    const bool one = m_pages->currentIndex() == 0;
    QString scope = QStringLiteral("Todos los puestos");
    // The PDF is named for what the report holds: "Plan de acción grupo 1 puesto 7".
    QString pdfName = QStringLiteral("Plan de acción todos los puestos");
    if (one) {
        // The scope of the one-workstation report reuses the caption "Grupo … · Puesto … · …".
        scope = m_caption->text();
        pdfName = QStringLiteral("Plan de acción grupo %1 puesto %2")
                      .arg(session.Workstations.text(QStringLiteral("grupo")).trimmed(),
                           session.Workstations.text(QStringLiteral("num_p")).trimmed());
    } else if (m_hasGroup) {
        scope = QStringLiteral("Grupo %1").arg(m_grupo.trimmed());
        pdfName = QStringLiteral("Plan de acción grupo %1").arg(m_grupo.trimmed());
    }
    ReportData data;
    {
        WaitCursor wait;
        DbError error;
        // On failure no report is shown. The wait cursor ends with the block, before showReport
        // opens the report.
        if (!ActionPlan::reportData(session, m_catalogue, one, m_hasGroup ? &m_grupo : nullptr,
                                    &data, &error)) {
            ModMsg::ShowError(error.description);
            return;
        }
    }
    showReport(ActionPlan::reportDefinition(session.CurrentFile, scope), data, m_main, pdfName);
}

void showFormPlanAccion(MainWindowAccess* main)
{
    // The window needs a current workstation record, because the plan page reads it on opening.
    if (main->session().Workstations.recordCount() == 0 ||
        !main->session().Workstations.hasCurrent()) {
        ModMsg::ShowAlert(QStringLiteral("No hay datos a tratar"));
        return;
    }
    // The catalogue is read once here and shared by both pages and the report.
    FormPlanAccion form(main, readCatalogue());
    form.exec();
}

} // namespace desklab
