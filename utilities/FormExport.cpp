/*
 * Adds the password and confirmation boxes to the shared export frame. On accept it checks them,
 * picks the format from the chosen path and hands ExportForm::runExport a writer. That writer
 * reads the question catalogue, then writes either a workbook or an SQLite database. The password
 * goes only to the database export, and a workbook is refused when a password was typed.
 */
#include "utilities/FormExport.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ModMsg.h"
#include "questionnaire/Catalogue.h"
#include "utilities/Export.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace desklab {

const QString FormExport::Filter =
    QStringLiteral("Base de datos SQLite|*.db|Libro de Excel|*.xlsx");
const QString FormExport::WorkbookPasswordMessage =
    QStringLiteral("Un libro de Excel no puede llevar contraseña. Deje la contraseña en blanco "
                   "o elija una base de datos SQLite (.db).");

FormExport::FormExport(MainWindowAccess* main, QWidget* parent)
    : ExportForm(main, QStringLiteral("Exportar a base de datos (SQLite) o libro de Excel"), Filter,
                 QStringLiteral("*.db"), parent)
{
    setObjectName(QStringLiteral("FormExport"));
    m_password = new QLineEdit(frame());
    m_password->setObjectName(QStringLiteral("TxtClave"));
    m_confirmation = new QLineEdit(frame());
    m_confirmation->setObjectName(QStringLiteral("TxtConf"));
    DialogKit::makePasswordBox(m_password);
    DialogKit::makePasswordBox(m_confirmation);
    auto* passwordLabel = new QLabel(QStringLiteral("Contraseña "), frame());
    passwordLabel->setBuddy(m_password);
    auto* confirmationLabel = new QLabel(QStringLiteral("Confirmación de la contraseña"), frame());
    confirmationLabel->setBuddy(m_confirmation);
    frameGrid()->addWidget(passwordLabel, 1, 0);
    frameGrid()->addWidget(m_password, 1, 1);
    frameGrid()->addWidget(confirmationLabel, 2, 0);
    frameGrid()->addWidget(m_confirmation, 2, 1);
    finishLayout();
}

void FormExport::onAccept()
{
    const QString password = m_password->text().trimmed();
    // Both boxes are compared trimmed, so "abc " and "abc" match. The trimmed text is what the
    // database export receives.
    if (m_confirmation->text().trimmed() != password) {
        ModMsg::ShowInfo(QStringLiteral("Clave incorrecta vuelva a teclearla"));
        m_password->setFocus();
        return;
    }
    // The format follows the chosen path, as Export::formatOf reads it; the dialog has no separate
    // format choice.
    const bool workbook = Export::formatOf(chosenPath()) == Export::Format::Workbook;
    if (workbook && !password.isEmpty()) {
        ModMsg::ShowInfo(WorkbookPasswordMessage);
        m_password->setFocus();
        return;
    }
    const Recordset& rows = main()->session().Workstations;
    // The catalogue is read inside the writer, so a read failure comes back as a failed Outcome.
    // runExport then shows it and keeps the window open.
    const bool done = runExport([&](const Progress& progress) {
        QVector<CatalogueItem> catalogue;
        DbError error;
        if (!Catalogue::readAll(&catalogue, &error)) {
            return Outcome::failed(QStringLiteral("No se puede leer el catálogo de preguntas: ") +
                                   error.description);
        }
        AnswersSession& session = main()->session();
        return workbook ? Export::ExportToWorkbook(rows, catalogue, chosenPath(), progress,
                                                   &session.store(), session.restrictedUser())
                        : Export::ExportToAccess(rows, catalogue, chosenPath(), fileTitle(),
                                                 password, progress, &session.store(),
                                                 session.restrictedUser());
    });
    // runExport answers true only when the window may close. Otherwise the typed passwords stay
    // for another try.
    if (done) {
        accept();
    }
}

void showFormExport(MainWindowAccess* main)
{
    FormExport form(main, main->ownerWidget());
    form.exec();
}

} // namespace desklab
