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

    Mode m_mode;
    MainWindowAccess* m_main;
    QLineEdit* m_numP;
    QLineEdit* m_puesto;
    QLineEdit* m_grupo;
    QLineEdit* m_entidad;
};

// "Añadir" and "Modificar" of the main window (also a double-click on the grid).
void showFormAnyadir(MainWindowAccess* main);
void showFormModificar(MainWindowAccess* main);

} // namespace desklab
