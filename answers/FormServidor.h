#pragma once

#include <QDialog>

class QLineEdit;

namespace desklab {

class AnswersSession;

// "Abrir servidor": where the team's database is (server, port, database and user, or one
// connection address) and the user's password. The password is never kept; the rest is
// remembered for the next time. Aceptar connects: a refusal is shown and the dialog stays
// open to be corrected; on success the session holds the server's workstations.
class FormServidor : public QDialog
{
    Q_OBJECT
public:
    explicit FormServidor(AnswersSession* session, QWidget* parent = nullptr);

    // The address the fields give: the typed address when there is one, else one built from
    // the four fields, each value escaped. Empty with the reason when a field is missing.
    QString address(QString* why) const;

private:
    void accept() override;
    QLineEdit* addField(const QString& name, const QString& label, int row);
    void remember() const;

    AnswersSession* m_session;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_address;
};

} // namespace desklab
