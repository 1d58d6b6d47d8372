#pragma once

#include <QDialog>

class QComboBox;

namespace desklab {

class MainWindowAccess;

// Asks for one group or for all workstations; the answer goes to the main window's Tag.
class FormGrupo : public QDialog
{
    Q_OBJECT
public:
    explicit FormGrupo(MainWindowAccess* main);

private:
    void accept() override;

    MainWindowAccess* m_main;
    QComboBox* m_groups;
};

} // namespace desklab
