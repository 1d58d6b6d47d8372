#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace desklab {

class MainWindowAccess;

// Merges another answers file into the open one: the source is chosen in a file dialog that
// opens before this dialog is shown, and its password is typed here.
class FormComb : public QDialog
{
    Q_OBJECT
public:
    explicit FormComb(MainWindowAccess* main);

    // The file dialog (also the small button beside the path); a cancel changes nothing.
    void chooseSource();
    bool noFileChosen() const { return m_noFileChosen; }

private:
    void accept() override;

    MainWindowAccess* m_main;
    QLabel* m_source;
    QLineEdit* m_password;
    bool m_noFileChosen = true;
};

// The "Combinar" command: the file dialog first; the dialog closes at once when it is
// cancelled, and with no answers file open says so and closes.
void showFormComb(MainWindowAccess* main);

} // namespace desklab
