/*
 * Builds the merge dialog with a path label, a browse button and a password box, and runs
 * Merge::run on the chosen source when OK is pressed. showFormComb calls chooseSource before exec,
 * so the file dialog comes first, and noFileChosen decides whether this dialog appears at all.
 * Only a path picked in that file dialog sets noFileChosen to false. After every merge, whatever
 * its result, the main window's data is refreshed. Only a success closes the dialog, and it does
 * so after the confirmation.
 */
#include "utilities/FormComb.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/Paths.h"
#include "utilities/Confirmation.h"
#include "utilities/Merge.h"
#include "utilities/UtilityProgress.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace desklab {

namespace {

QLabel* boldLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

FormComb::FormComb(MainWindowAccess* main) : QDialog(main->ownerWidget()), m_main(main)
{
    setObjectName(QStringLiteral("FormComb"));
    setWindowTitle(QStringLiteral("Combinar archivos de Desklab"));
    m_source = new QLabel(this);
    m_source->setObjectName(QStringLiteral("lblComb"));
    m_source->setFrameShape(QFrame::Panel);
    m_source->setFrameShadow(QFrame::Sunken);
    m_source->setMinimumWidth(380);
    m_source->setMinimumHeight(22);
    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("CmdComb"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Elegir otro archivo"));
    connect(browse, &QToolButton::clicked, this, &FormComb::chooseSource);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("TxtClave"));
    DialogKit::makePasswordBox(m_password);
    QLabel* passwordLabel =
        boldLabel(QStringLiteral("Contraseña "), QStringLiteral("Label5"), this);
    passwordLabel->setBuddy(m_password);
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &FormComb::accept);
    connect(cancel, &QPushButton::clicked, this, &FormComb::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(
        boldLabel(QStringLiteral("Combinar con el archivo:"), QStringLiteral("lblMsg"), this), 0, 0,
        1, 3);
    grid->addWidget(m_source, 1, 0, 1, 2);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1, 1, 2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    DialogKit::makeDataEntry(this);
    m_password->setFocus();
}

void FormComb::chooseSource()
{
    const QString current = m_main->session().CurrentFile;
    // The file dialog starts in the open file's folder, or in the program folder when no file is
    // open.
    const QString folder = current.isEmpty() ? programFolder() : QFileInfo(current).absolutePath();
    const QString path = DialogService::fileName(
        this, DialogService::FileMode::Open, QStringLiteral("Archivo a combinar con ") + current,
        JoinPath(folder, QStringLiteral("*.pue")),
        QStringLiteral("Archivo DESKLAB (.pue) |*.pue|"));
    if (path.isEmpty()) {
        return;
    }
    m_source->setText(QFileInfo(path).absoluteFilePath());
    // Only a chosen path clears the flag. A later cancel keeps both the earlier path and the flag
    // as they were.
    m_noFileChosen = false;
}

void FormComb::accept()
{
    const QString source = m_source->text().trimmed();
    // With no source chosen, the click does nothing and the dialog stays open.
    if (source.isEmpty()) {
        return;
    }
    Merge::Result result;
    {
        UtilityProgress progress(this, QStringLiteral("Combinando el archivo %1").arg(source),
                                 true);
        result = Merge::run(m_main->session(), source, m_password->text(), progress.callback(),
                            progress.cancelled());
    }
    // The refresh comes before the result is judged, so the view is current after a cancellation
    // or a failure as well as after a success.
    m_main->refreshData();
    if (result.cancelled) {
        // All or none: the open file is as it was, and the dialog stays for another try.
        ModMsg::ShowInfo(QStringLiteral("Combinación cancelada: no se ha añadido ningún puesto."));
        return;
    }
    if (!result.ok) {
        // The dialog stays open: the password may be corrected or another file chosen.
        ModMsg::ShowError(result.message);
        return;
    }
    ModMsg::ShowInfo(Confirmation::merged(result.added, source));
    // QDialog::accept is what closes the dialog. Calling this class's own accept here would run
    // the merge again.
    QDialog::accept();
}

void showFormComb(MainWindowAccess* main)
{
    FormComb dialog(main);
    // The file dialog runs before the check for an open file. With no answers file open, the user
    // still picks a source before the error is shown.
    dialog.chooseSource();
    if (dialog.noFileChosen()) {
        return;
    }
    if (main->session().CurrentFile.trimmed().isEmpty()) {
        ModMsg::ShowError(QStringLiteral("No hay Archivos abiertos"));
        return;
    }
    dialog.exec();
}

} // namespace desklab
