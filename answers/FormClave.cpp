#include "answers/FormClave.h"

#include "answers/KeyFile.h"

#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/DialogKit.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace desklab {

FormClave::FormClave(AnswersSession* session, const QString& fileName, QString* tag,
                     QWidget* parent)
    : QDialog(parent), m_session(session), m_fileName(fileName), m_tag(tag)
{
    setObjectName(QStringLiteral("FormClave"));
    setWindowTitle(QStringLiteral("Crear Base de Datos de DESKLAB"));
    auto* frame = new QGroupBox(QStringLiteral("Establecer contraseña para la base de datos"), this);
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("TxtClave"));
    m_confirmation = new QLineEdit(frame);
    m_confirmation->setObjectName(QStringLiteral("TxtConfirma"));
    DialogKit::makePasswordBox(m_password);
    DialogKit::makePasswordBox(m_confirmation);
    auto* passwordLabel = new QLabel(QStringLiteral("Contraseña "), frame);
    passwordLabel->setBuddy(m_password);
    auto* confirmationLabel = new QLabel(QStringLiteral("Confirmación de la contraseña"), frame);
    confirmationLabel->setBuddy(m_confirmation);
    auto* frameGrid = new QGridLayout(frame);
    frameGrid->addWidget(passwordLabel, 0, 0);
    frameGrid->addWidget(m_password, 0, 1);
    frameGrid->addWidget(confirmationLabel, 1, 0);
    frameGrid->addWidget(m_confirmation, 1, 1);

    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &FormClave::accept);
    connect(cancel, &QPushButton::clicked, this, &FormClave::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(frame, 0, 0);
    layout->addLayout(buttons, 1, 0);
    setMinimumWidth(420);
    DialogKit::makeDataEntry(this);
}

void FormClave::accept()
{
    // The password exactly as typed: what the key file holds is what opens the file, so a
    // password with blanks around it is refused rather than trimmed silently.
    const QString password = m_password->text();
    if (m_confirmation->text() != password) {
        ModMsg::ShowInfo(QStringLiteral("Clave incorrecta vuelva a teclearla"));
        m_password->setFocus();
        return;
    }
    if (MODKEY::hasEdgeBlank(password)) {
        ModMsg::ShowInfo(MODKEY::edgeBlankMessage());
        m_password->setFocus();
        return;
    }
    // A file without a password is neither encrypted nor protected: only on purpose.
    if (password.isEmpty() &&
        !ModMsg::AskYesNo(QStringLiteral("El archivo no tendrá contraseña y sus datos no "
                                         "estarán cifrados. ¿Continuar?"),
                          MsgAnswer::No)) {
        m_password->setFocus();
        return;
    }
    DbError error;
    const CreateResult result =
        CrearX(password, m_fileName, QFileInfo(m_fileName).fileName(), m_tag, &error);
    if (result == CreateResult::KeyNotWritten) {
        // Nothing was created, so the file cannot be reached either; a key file left from an
        // earlier file of that name must not let the dialog go on to open a database that
        // does not exist.
        ModMsg::ShowError(QStringLiteral("No se puede registrar la clave"));
        keyUnreadable();
        return;
    }
    if (result == CreateResult::DatabaseFailed) {
        ModMsg::ShowError(QStringLiteral("No se puede crear la base de datos:\r\n") +
                          error.description);
        return;
    }
    if (!m_session->readKey(m_fileName, password)) {
        keyUnreadable();
        return;
    }
    *m_tag = QStringLiteral("3");
    m_created = true;
    QDialog::accept();
}

// The key file gives no password: the dialog stays open.
void FormClave::keyUnreadable()
{
    ModMsg::ShowError(QStringLiteral("Error de acceso a la base de datos"));
    *m_tag = QStringLiteral("1");
}

void FormClave::done(int result)
{
    if (!m_created) {
        *m_tag = QStringLiteral("2");
    }
    QDialog::done(result);
}

} // namespace desklab
