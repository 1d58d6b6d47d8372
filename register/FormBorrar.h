#pragma once

#include <QDialog>

namespace desklab {

class MainWindowAccess;

// Shows the current workstation read-only and deletes it after a confirmation.
class FormBorrar : public QDialog
{
    Q_OBJECT
public:
    explicit FormBorrar(MainWindowAccess* main);

private:
    void accept() override;
    MainWindowAccess* m_main;
};

void showFormBorrar(MainWindowAccess* main);

} // namespace desklab
