#pragma once

#include <QDialog>

namespace desklab {

class FormDesklab;

// Shows the current workstation read-only and deletes it after a confirmation.
class FormBorrar : public QDialog
{
    Q_OBJECT
public:
    explicit FormBorrar(FormDesklab* main);

private:
    void accept() override;
    FormDesklab* m_main;
};

void showFormBorrar(FormDesklab* main);

} // namespace desklab
