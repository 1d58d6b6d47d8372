#pragma once

#include <QDialog>

class QLineEdit;

namespace desklab {

class VariablesCuestionario;

// The go-to dialog of the questionnaire: the evaluator types the number of an item of the
// section shown. An accepted number, exactly as typed, or the cancel mark "999" becomes the
// go-to result of the shared questionnaire state; closing the dialog from its title bar
// leaves the result of its previous use.
class FormIra : public QDialog
{
    Q_OBJECT
public:
    explicit FormIra(VariablesCuestionario& variables, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void aceptar();
    void cancelar();

    VariablesCuestionario& m_vars;
    QLineEdit* m_number;
};

} // namespace desklab
