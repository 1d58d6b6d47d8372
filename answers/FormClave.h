#pragma once

#include <QDialog>

class QLineEdit;

namespace desklab {

class AnswersSession;

// Creates a new answers file: the password is typed twice, the key file is written beside
// the file and the database created; the creator starts with full access.
class FormClave : public QDialog
{
    Q_OBJECT
public:
    FormClave(AnswersSession* session, const QString& fileName, QString* tag,
              QWidget* parent = nullptr);

protected:
    void done(int result) override;

private:
    void accept() override;
    void keyUnreadable();

    AnswersSession* m_session;
    QString m_fileName;
    QString* m_tag;
    bool m_created = false;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
};

} // namespace desklab
