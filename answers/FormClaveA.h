#pragma once

#include <QDialog>

class QLineEdit;

namespace desklab {

class AnswersSession;

// The password prompt of an existing answers file. What is typed decides the access: the
// exact database password gives full access, any other text acts as a user key.
class FormClaveA : public QDialog
{
    Q_OBJECT
public:
    FormClaveA(AnswersSession* session, const QString& fileName, QString* tag,
               QWidget* parent = nullptr);

protected:
    void done(int result) override;

private:
    void accept() override;

    AnswersSession* m_session;
    QString m_fileName;
    QString* m_tag;
    bool m_cancelled = true;
    QLineEdit* m_password;
};

} // namespace desklab
