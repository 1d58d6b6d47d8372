#include "questionnaire/FormIra.h"

#include "platform/ui/ModMsg.h"
#include "platform/ui/DialogKit.h"
#include "questionnaire/Questionnaire.h"
#include "questionnaire/VariablesCuestionario.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace desklab {

FormIra::FormIra(VariablesCuestionario& variables, QWidget* parent)
    : QDialog(parent), m_vars(variables)
{
    setObjectName(QStringLiteral("FormIra"));
    setWindowTitle(QStringLiteral("Ir a la pregunta"));
    auto* prompt = new QLabel(QStringLiteral("Introduzca el nº de la pregunta"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    auto* range = new QLabel(Questionnaire::rangeText(m_vars.section), this);
    range->setObjectName(QStringLiteral("Label2"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Text1"));
    m_number->setMaxLength(3);
    m_number->setFixedWidth(60);
    prompt->setBuddy(m_number);

    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    ok->setObjectName(QStringLiteral("command1"));
    cancel->setObjectName(QStringLiteral("command2"));
    connect(ok, &QPushButton::clicked, this, &FormIra::aceptar);
    connect(cancel, &QPushButton::clicked, this, &FormIra::cancelar);

    auto* entry = new QHBoxLayout;
    entry->addWidget(m_number);
    entry->addWidget(range);
    entry->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    setTabOrder(m_number, ok);
    setTabOrder(ok, cancel);
    DialogKit::makeDataEntry(this);
    m_number->setFocus();
}

// A number outside the section's range keeps the dialog open with the text as typed.
void FormIra::aceptar()
{
    const QString typed = m_number->text();
    if (!Questionnaire::inRange(typed, m_vars.section)) {
        ModMsg::ShowPlain(Questionnaire::RangeMessage, MsgIcon::None);
        m_number->setFocus();
        return;
    }
    m_vars.goToResult = typed;
    accept();
}

void FormIra::cancelar()
{
    m_vars.goToResult = VariablesCuestionario::GoToCancelled;
    reject();
}

// Escape is the keyboard's Cancelar.
void FormIra::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelar();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace desklab
