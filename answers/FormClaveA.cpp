/*
 * Asks for the password of an existing answers file and passes it to the session, which reads the
 * key file beside the file; when that fails, the user is told why the key file gave nothing. The
 * caller's tag string reports the outcome: "0" while the prompt is shown, "1" after a failed read,
 * and "2" when the dialog closes without a successful accept. m_cancelled starts true and only a
 * successful accept clears it; done checks it however the dialog closes.
 */
#include "answers/FormClaveA.h"

#include "answers/AnswersSession.h"
#include "answers/KeyFile.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ModMsg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace desklab {

namespace {

// Why the key file beside the answers file gave no password, in the user's words.
QString keyFileProblem(const QString& keyPath)
{
    const QString shown = QDir::toNativeSeparators(keyPath);
    QString reason;
    if (!QFileInfo::exists(keyPath)) {
        reason = QStringLiteral("El archivo no existe.");
    } else if (QFile file(keyPath); QFileInfo(keyPath).isDir() || !file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("El archivo no se puede abrir.");
    } else {
        reason = QStringLiteral("El archivo está dañado o no es un archivo de claves de DESKLAB.");
    }
    return QStringLiteral("No se puede leer el archivo de claves ") + shown + QStringLiteral("\n") +
           reason;
}

} // namespace

FormClaveA::FormClaveA(AnswersSession* session, const QString& fileName, QString* tag,
                       QWidget* parent)
    : QDialog(parent), m_session(session), m_fileName(fileName), m_tag(tag)
{
    setObjectName(QStringLiteral("FormClaveA"));
    setWindowTitle(QStringLiteral("Abrir archivo"));
    auto* label = new QLabel(QStringLiteral("Contraseña "), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("TxtClave"));
    DialogKit::makePasswordBox(m_password);
    label->setBuddy(m_password);
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &FormClaveA::accept);
    // Cancel sets "2" here as well, because m_cancelled is still true when done runs.
    connect(cancel, &QPushButton::clicked, this, [this] {
        *m_tag = QStringLiteral("2");
        reject();
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_password, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    setMinimumWidth(340);
    DialogKit::makeDataEntry(this);
    *m_tag = QStringLiteral("0");
}

void FormClaveA::accept()
{
    // Only readKey's result decides whether the dialog closes, and the typed text is passed to it
    // untrimmed.
    if (!m_session->readKey(m_fileName, m_password->text())) {
        // A missing or corrupt key file keeps the prompt open, so the user can put the key
        // file back and try again, or cancel.
        *m_tag = QStringLiteral("1");
        ModMsg::ShowError(keyFileProblem(MODKEY::keyFilePath(m_fileName)));
        m_password->setFocus();
        return;
    }
    m_cancelled = false;
    QDialog::accept();
}

void FormClaveA::done(int result)
{
    // This also covers Escape and the window's close button, because they reach done through
    // reject without passing through accept.
    if (m_cancelled) {
        *m_tag = QStringLiteral("2");
    }
    QDialog::done(result);
}

} // namespace desklab
