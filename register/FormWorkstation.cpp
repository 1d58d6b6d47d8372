/*
 * Builds the dialog that adds a workstation or modifies the current one, with boxes limited to 9,
 * 30, 3 and 30 characters. When the group number is edited, proposeGroupName fills in the name
 * that group already has. On OK, chooseGroupName settles any clash between the typed name and the
 * group's name, then accept calls WorkstationRegister::add or modify and decides from the outcome
 * whether the dialog closes.
 */
#include "register/FormWorkstation.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ModMsg.h"
#include "platform/db/TextIdentity.h"
#include "register/WorkstationRegister.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace desklab {

namespace {

// Same two-grid-rows layout per logical row; the buddy lets the caption's mnemonic, if any, move
// focus to the box.
QLineEdit* addBox(QGridLayout* grid, const QString& caption, const QString& name, int maxLength,
                  int row, int column, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    label->setBuddy(box);
    grid->addWidget(label, row * 2, column);
    grid->addWidget(box, row * 2 + 1, column);
    return box;
}

} // namespace

FormWorkstation::FormWorkstation(Mode mode, MainWindowAccess* main)
    : QDialog(main->ownerWidget()), m_mode(mode), m_main(main)
{
    const bool add = mode == Mode::Add;
    setObjectName(add ? QStringLiteral("FormAnyadir") : QStringLiteral("FormModificar"));
    setWindowTitle(add ? QStringLiteral("Añadir un puesto")
                       : QStringLiteral("Modificar un puesto"));
    auto* grid = new QGridLayout;
    m_numP = addBox(grid, QStringLiteral("Puesto Nº."), QStringLiteral("Text1"), 9, 0, 0, this);
    m_puesto = addBox(grid, QStringLiteral("Denominación de puesto"), QStringLiteral("Text2"), 30,
                      0, 1, this);
    m_grupo = addBox(grid, QStringLiteral("Grupo Nº."), QStringLiteral("Text3"), 3, 1, 0, this);
    m_entidad = addBox(grid, QStringLiteral("Denominación del grupo"), QStringLiteral("Text4"), 30,
                       1, 1, this);
    m_numP->setFixedWidth(110);
    m_grupo->setFixedWidth(110);
    m_puesto->setMinimumWidth(260);

    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &FormWorkstation::accept);
    connect(cancel, &QPushButton::clicked, this, &FormWorkstation::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    if (!add) {
        const WorkstationFields f = WorkstationRegister::currentFields(main->session());
        m_numP->setText(f.numP);
        m_puesto->setText(f.puesto);
        m_grupo->setText(f.grupo);
        m_entidad->setText(f.entidad);
    }
    // Seeding both fields with the starting values means an unchanged group box proposes nothing.
    // In Modify the loaded name counts as a proposal, so it is replaced when the group changes to
    // one with another name.
    m_groupSeen = m_grupo->text();
    m_nameProposed = m_entidad->text();
    connect(m_grupo, &QLineEdit::editingFinished, this, &FormWorkstation::proposeGroupName);
    setTabOrder(m_numP, m_puesto);
    setTabOrder(m_puesto, m_grupo);
    setTabOrder(m_grupo, m_entidad);
    setTabOrder(m_entidad, ok);
    setTabOrder(ok, cancel);
    DialogKit::makeDataEntry(this);
    m_numP->setFocus();
}

WorkstationFields FormWorkstation::fields() const
{
    return {m_numP->text(), m_puesto->text(), m_grupo->text(), m_entidad->text()};
}

void FormWorkstation::proposeGroupName()
{
    // editingFinished also fires when focus merely passes through; only a group that differs, as
    // TextIdentity::same judges, goes on.
    if (TextIdentity::same(m_grupo->text(), m_groupSeen)) {
        return;
    }
    m_groupSeen = m_grupo->text();
    // In Modify the row being edited is excluded, so a workstation alone in its group finds no
    // name to copy.
    const auto group = WorkstationRegister::existingGroup(m_main->session(), m_grupo->text(),
                                                          m_mode == Mode::Modify);
    // A name the user typed is left alone; an empty box or an earlier proposal is replaced.
    if (group && (m_entidad->text().trimmed().isEmpty() || m_entidad->text() == m_nameProposed)) {
        m_entidad->setText(group->entidad);
        m_nameProposed = group->entidad;
    }
}

void FormWorkstation::chooseGroupName(WorkstationFields* f, bool* rename)
{
    const auto group = WorkstationRegister::existingGroup(m_main->session(), f->grupo,
                                                          m_mode == Mode::Modify);
    // There is nothing to settle when no other row has this group or when the trimmed names match.
    if (!group || f->entidad.trimmed() == group->entidad.trimmed()) {
        return;
    }
    // An empty name asks nothing: *rename stays false and the group's name is taken. Example:
    // group 3 is named Taller elsewhere and Almacén is typed; No stores Taller, while Yes renames
    // group 3 to Almacén on its rows.
    if (!f->entidad.trimmed().isEmpty()) {
        *rename = ModMsg::AskYesNo(
            QStringLiteral("El grupo %1 se llama «%2» en sus otros puestos. ¿Cambiar el nombre "
                           "del grupo a «%3» en todos sus puestos?\r\nSi responde No, este "
                           "puesto toma el nombre del grupo, «%2».")
                .arg(group->grupo, group->entidad.trimmed(), f->entidad.trimmed()),
            MsgAnswer::No);
    }
    // Relies on the caller passing *rename as false.
    if (!*rename) {
        f->entidad = group->entidad;
        m_entidad->setText(group->entidad);
    }
}

void FormWorkstation::accept()
{
    WorkstationFields typed = fields();
    bool rename = false;
    chooseGroupName(&typed, &rename);
    // The cursor is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AnswersSession& session = m_main->session();
    const RegisterResult result = m_mode == Mode::Add
                                      ? WorkstationRegister::add(session, typed, rename)
                                      : WorkstationRegister::modify(session, typed, rename);
    QApplication::restoreOverrideCursor();
    // The main window is refreshed after every attempt, because a refused add may still have moved
    // the grid to the existing workstation.
    m_main->refreshData();
    if (result.ok()) {
        QDialog::accept();
        return;
    }
    // Changed means the stored row no longer matches what the dialog was opened on, so the dialog
    // closes instead of retrying.
    if (result.outcome == RegisterResult::Outcome::Changed) {
        ModMsg::ShowError(result.message);
        QDialog::reject();
        return;
    }
    // Other refusals keep the dialog open with the typed values so they can be corrected; a
    // duplicate puts the cursor back on the number.
    ModMsg::ShowPlain(result.message, MsgIcon::Warning);
    if (result.outcome == RegisterResult::Outcome::Duplicate) {
        m_numP->setFocus();
    }
}

void showFormAnyadir(MainWindowAccess* main)
{
    FormWorkstation dialog(FormWorkstation::Mode::Add, main);
    dialog.exec();
}

void showFormModificar(MainWindowAccess* main)
{
    // Adding needs no current row, so only Modify checks for an empty file.
    if (main->session().Workstations.recordCount() == 0) {
        ModMsg::ShowError(QStringLiteral("No hay ningún registro en el archivo"));
        return;
    }
    FormWorkstation dialog(FormWorkstation::Mode::Modify, main);
    dialog.exec();
}

} // namespace desklab
