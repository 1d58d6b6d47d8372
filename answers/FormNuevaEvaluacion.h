#pragma once

// Layer: answers/ — gui. The dialog that starts a new visit of the current workstation.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace desklab {

class MainWindowAccess;

// "Nueva evaluación": the reason of the visit, who evaluates (remembered for the file while the
// program runs) and whether the questionnaire starts on the previous answers or blank. On
// Aceptar the current evaluation moves into the history in one transaction.
class FormNuevaEvaluacion : public QDialog
{
    Q_OBJECT
public:
    explicit FormNuevaEvaluacion(MainWindowAccess* main);
    void accept() override;

private:
    MainWindowAccess* m_main;
    QComboBox* m_reason;
    QLineEdit* m_evaluator;
    QRadioButton* m_previous;
};

// Starts a new visit of the current workstation: refuses one without a stored, dated
// evaluation, asks the reason and the rest, moves the evaluation into the history. True when
// the visit started (the questionnaire should open next).
bool startNewVisit(MainWindowAccess* main);

// Before the questionnaire dates answers today: when the workstation holds a dated evaluation
// of another day, asks whether this is a new visit and starts one when it is. False when the
// user cancelled and the questionnaire must not open.
bool offerNewVisit(MainWindowAccess* main);

} // namespace desklab
