#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace desklab {

class MainWindowAccess;

// Gives a closed answers file a new password: the file, its current password, the new one and
// its confirmation.
class FormNew : public QDialog
{
    Q_OBJECT
public:
    explicit FormNew(MainWindowAccess* main);

    void chooseFile();

private:
    void accept() override;

    MainWindowAccess* m_main;
    QLabel* m_file;
    QLineEdit* m_current;
    QLineEdit* m_new;
    QLineEdit* m_confirmation;
};

// The "Cambiar contraseña" command: only with no answers file open.
void showFormNew(MainWindowAccess* main);

} // namespace desklab
