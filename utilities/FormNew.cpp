/*
 * Builds the change-password dialog for an answers file that is not open: the file's path with a
 * browse button and its current password, then the new password twice. On OK, the four texts go as
 * typed to PasswordChange::run under a progress window. A successful change is confirmed and
 * closes the dialog. On failure, each message is shown in turn and the dialog stays open.
 * showFormNew refuses to open the dialog while the main window has a file open.
 */
#include "utilities/FormNew.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/Paths.h"
#include "utilities/Confirmation.h"
#include "utilities/PasswordChange.h"
#include "utilities/UtilityProgress.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace desklab {

namespace {

// Each password row puts its caption in column 0 and its box across columns 1 and 2, and the
// caption becomes the box's buddy for keyboard access.
QLineEdit* passwordRow(QGridLayout* grid, int row, const QString& caption, const QString& name,
                       QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    DialogKit::makePasswordBox(box);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1, 1, 2);
    return box;
}

} // namespace

FormNew::FormNew(MainWindowAccess* main) : QDialog(main->ownerWidget()), m_main(main)
{
    setObjectName(QStringLiteral("FormNew"));
    setWindowTitle(QStringLiteral("Cambiar contraseña"));

    auto* fileFrame = new QGroupBox(QStringLiteral(" Archivo:"), this);
    auto* fileGrid = new QGridLayout(fileFrame);
    m_file = new QLabel(fileFrame);
    m_file->setObjectName(QStringLiteral("lblFile"));
    m_file->setFrameShape(QFrame::Panel);
    m_file->setFrameShadow(QFrame::Sunken);
    m_file->setMinimumWidth(340);
    m_file->setMinimumHeight(22);
    auto* browse = new QToolButton(fileFrame);
    browse->setObjectName(QStringLiteral("CmdFile"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Elegir el archivo"));
    connect(browse, &QToolButton::clicked, this, &FormNew::chooseFile);
    fileGrid->addWidget(m_file, 0, 0, 1, 2);
    fileGrid->addWidget(browse, 0, 2);
    m_current = passwordRow(fileGrid, 1, QStringLiteral("Contraseña "), QStringLiteral("TxtClave"),
                            fileFrame);

    auto* newFrame = new QGroupBox(this);
    auto* newGrid = new QGridLayout(newFrame);
    m_new = passwordRow(newGrid, 0, QStringLiteral("Nueva Contraseña "), QStringLiteral("TxtNew"),
                        newFrame);
    m_confirmation = passwordRow(newGrid, 1, QStringLiteral("Confirmación de la contraseña"),
                                 QStringLiteral("TxtConf"), newFrame);

    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &FormNew::accept);
    connect(cancel, &QPushButton::clicked, this, &FormNew::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileFrame);
    layout->addWidget(newFrame);
    layout->addLayout(buttons);
    DialogKit::makeDataEntry(this);
    // Focus starts on the browse button, since no file is shown when the dialog opens.
    browse->setFocus();
}

void FormNew::chooseFile()
{
    // The filter names both cases of the extension: file names are case-sensitive here.
    const QString path = DialogService::fileName(
        this, DialogService::FileMode::Open, QStringLiteral("Archivo a cambiar contraseña"),
        JoinPath(programFolder(), QStringLiteral("*.pue")),
        QStringLiteral("Archivo DESKLAB (.PUE) |*.PUE *.pue|"));
    if (!path.isEmpty()) {
        m_file->setText(QFileInfo(path).absoluteFilePath());
    }
}

void FormNew::accept()
{
    // With no file chosen, the click does nothing.
    if (m_file->text().isEmpty()) {
        return;
    }
    // The dialog itself never compares the new password with its confirmation. All four texts go
    // untrimmed in the request.
    const PasswordChange::Request request{m_file->text(), m_current->text(), m_new->text(),
                                          m_confirmation->text()};
    PasswordChange::Result result;
    {
        // The progress object lives only inside these braces, so it is gone before the
        // confirmation or the errors are shown.
        UtilityProgress progress(this,
                                 QStringLiteral("Cambiando la contraseña de %1").arg(request.path));
        result = PasswordChange::run(request, progress.callback());
    }
    if (result.changed) {
        ModMsg::ShowInfo(Confirmation::passwordChanged(request.path));
        // QDialog::accept closes the dialog. This class's own accept would run the change again.
        QDialog::accept();
        return;
    }
    // Every failure leaves the dialog open with what was typed.
    for (const QString& message : result.messages) {
        ModMsg::ShowError(message);
    }
}

void showFormNew(MainWindowAccess* main)
{
    // With any file open, the dialog does not appear, and the user is asked to close the current
    // file first.
    if (!main->session().CurrentFile.isEmpty()) {
        ModMsg::ShowError(QStringLiteral("Por favor, cierre el archivo actual"));
        return;
    }
    FormNew dialog(main);
    dialog.exec();
}

} // namespace desklab
