#pragma once

#include <QDialog>

class QLineEdit;

namespace desklab {

class MainWindowAccess;
struct WorkstationFields;

// The add and modify dialogs: workstation number and name above, group number and name
// below, typed in four boxes with the input limits of the file's fields.
class FormWorkstation : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Add,
        Modify
    };
    FormWorkstation(Mode mode, MainWindowAccess* main);

private:
    void accept() override;
    WorkstationFields fields() const;
    // Once the group number is typed, the name of that group where it already exists.
    void proposeGroupName();
    // A name other than the group's asks whether to rename the group on all its rows (true in
    // *rename) or to keep the group's name for this workstation.
    void chooseGroupName(WorkstationFields* f, bool* rename);

    Mode m_mode;
    MainWindowAccess* m_main;
    QLineEdit* m_numP;
    QLineEdit* m_puesto;
    QLineEdit* m_grupo;
    QLineEdit* m_entidad;
    QString m_groupSeen;    // the group number the name was last proposed for
    QString m_nameProposed; // the name last put in the box, replaced by the next proposal
};

// "Añadir" and "Modificar" of the main window (also a double-click on the grid).
void showFormAnyadir(MainWindowAccess* main);
void showFormModificar(MainWindowAccess* main);

} // namespace desklab
