/*
 * Collects the location of a PostgreSQL database and the user's password, builds a connection
 * address and asks the session to open it. The constructor refills every field except the password
 * from values stored through DialogService under "servidor/" keys. accept builds the address and
 * opens it under a wait cursor; only after a successful open does it store the fields again and
 * clear the password box. A full address typed in its own field takes precedence over the separate
 * fields.
 */
#include "answers/FormServidor.h"

#include "answers/AnswersSession.h"
#include "platform/db/ServerConnection.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/WaitCursor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace desklab {

namespace {

// What is remembered of each field, under "servidor/<name>".
QString setting(const QString& name)
{
    // Example: "puerto" becomes "servidor/puerto".
    return QStringLiteral("servidor/") + name;
}

QString escaped(const QString& value)
{
    // Trims the value, then percent-encodes every character outside the unreserved URL set. A
    // value holding '&', '=' or a space therefore cannot split or add query parameters; for
    // example, "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(value.trimmed()));
}

} // namespace

FormServidor::FormServidor(AnswersSession* session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FormServidor"));
    setWindowTitle(QStringLiteral("Abrir servidor"));
    // The grid must be installed on the dialog before the first addField call, because addField
    // finds it through layout().
    auto* grid = new QGridLayout(this);
    m_host = addField(QStringLiteral("TxtServidor"), QStringLiteral("&Servidor"), 0);
    m_port = addField(QStringLiteral("TxtPuerto"), QStringLiteral("&Puerto"), 1);
    m_database = addField(QStringLiteral("TxtBase"), QStringLiteral("&Base de datos"), 2);
    m_user = addField(QStringLiteral("TxtUsuario"), QStringLiteral("&Usuario"), 3);
    m_password = addField(QStringLiteral("TxtClave"), QStringLiteral("&Contraseña"), 4);
    m_password->setEchoMode(QLineEdit::Password);
    auto* note = new QLabel(QStringLiteral("O bien, la dirección completa (postgresql://…), "
                                           "sin la contraseña:"),
                            this);
    grid->addWidget(note, 5, 0, 1, 2);
    m_address = addField(QStringLiteral("TxtDireccion"), QStringLiteral("&Dirección"), 6);
    m_host->setText(DialogService::lastText(setting(QStringLiteral("servidor")),
                                            QStringLiteral("localhost")));
    m_port->setText(DialogService::lastText(setting(QStringLiteral("puerto")),
                                            QStringLiteral("5432")));
    m_database->setText(DialogService::lastText(setting(QStringLiteral("base"))));
    m_user->setText(DialogService::lastText(setting(QStringLiteral("usuario"))));
    m_address->setText(DialogService::lastText(setting(QStringLiteral("direccion"))));
    QPushButton* ok;
    QPushButton* cancel;
    grid->addLayout(DialogKit::okCancelRow(this, &ok, &cancel), 7, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &FormServidor::accept);
    connect(cancel, &QPushButton::clicked, this, &FormServidor::reject);
    setMinimumWidth(460);
    DialogKit::makeDataEntry(this);
    // The password is what is still missing when the rest is remembered.
    (m_user->text().isEmpty() && m_address->text().isEmpty() ? m_database : m_password)->setFocus();
}

QLineEdit* FormServidor::addField(const QString& name, const QString& label, int row)
{
    // The cast holds because the constructor installs a QGridLayout before any field is added.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* caption = new QLabel(label, this);
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    caption->setBuddy(box);
    grid->addWidget(caption, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

QString FormServidor::address(QString* why) const
{
    const QString typed = m_address->text().trimmed();
    // A typed address is returned after trimming only, without checking or escaping, and the
    // separate fields, including the port, are not read.
    if (!typed.isEmpty()) {
        return typed;
    }
    bool numeric = false;
    // toInt leaves numeric false for empty or non-digit text. The missing-field test comes first,
    // so an empty host with a bad port reports the missing fields.
    const int port = m_port->text().trimmed().toInt(&numeric);
    if (m_host->text().trimmed().isEmpty() || m_database->text().trimmed().isEmpty() ||
        m_user->text().trimmed().isEmpty()) {
        *why = QStringLiteral("Escriba el servidor, la base de datos y el usuario, o la "
                              "dirección completa.");
        return {};
    }
    // Example: "0", "70000" or "54x" are refused; "5432" passes.
    if (!numeric || port < 1 || port > 65535) {
        *why = QStringLiteral("El puerto debe ser un número entre 1 y 65535.");
        return {};
    }
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
        .arg(escaped(m_database->text()), escaped(m_host->text()), QString::number(port),
             escaped(m_user->text()));
}

void FormServidor::remember() const
{
    DialogService::rememberText(setting(QStringLiteral("servidor")), m_host->text().trimmed());
    DialogService::rememberText(setting(QStringLiteral("puerto")), m_port->text().trimmed());
    DialogService::rememberText(setting(QStringLiteral("base")), m_database->text().trimmed());
    DialogService::rememberText(setting(QStringLiteral("usuario")), m_user->text().trimmed());
    // All fields are stored as typed, even when the address field was the one used, so both forms
    // come back next time.
    DialogService::rememberText(setting(QStringLiteral("direccion")), m_address->text().trimmed());
}

void FormServidor::accept()
{
    QString why;
    const QString target = address(&why);
    if (target.isEmpty()) {
        ModMsg::ShowError(why);
        return;
    }
    DbError error;
    bool opened = false;
    {
        // The wait cursor is scoped to the open call, so it is gone before any message box
        // appears.
        WaitCursor wait;
        opened = m_session->openServer(target, m_password->text(), &error);
    }
    // On failure nothing is remembered, and the password stays in its box to be corrected.
    if (!opened) {
        ModMsg::ShowError(QStringLiteral("No se puede abrir la base de datos del servidor\n") +
                          error.description);
        m_password->setFocus();
        return;
    }
    // Fields are stored only after a successful connection, so a mistyped server does not replace
    // the previous values. The password box is cleared before the dialog closes, so the password
    // does not stay in the dialog.
    remember();
    m_password->clear();
    QDialog::accept();
}

} // namespace desklab
