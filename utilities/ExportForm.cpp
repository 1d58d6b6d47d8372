/*
 * Base dialog for the export windows. The constructor builds a bold "destination file" frame
 * holding a path label and a browse button in row 0 of m_frameGrid. finishLayout must be called
 * afterwards to add the OK/Cancel row and the outer layout; OK does nothing while no path is set.
 * On first show the file dialog opens at once, and the window closes if no file is chosen.
 * runExport refuses the open answers file and its key file, asks before replacing an existing
 * file, runs the writer under a LongTask and reports the outcome.
 */
#include "utilities/ExportForm.h"

#include "answers/AnswersSession.h"
#include "answers/KeyFile.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/Paths.h"
#include "platform/db/SafeFile.h"
#include "utilities/Confirmation.h"
#include "utilities/LongTask.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace desklab {

ExportForm::ExportForm(MainWindowAccess* main, const QString& caption, const QString& filter,
                       const QString& proposedName, QWidget* parent)
    : QDialog(parent), m_main(main), m_filter(filter), m_proposedName(proposedName)
{
    setWindowTitle(caption);
    m_frame = new QGroupBox(QStringLiteral(" Archivo de destino: "), this);
    QFont bold = m_frame->font();
    bold.setBold(true);
    m_frame->setFont(bold);
    m_pathLabel = new QLabel(m_frame);
    m_pathLabel->setObjectName(QStringLiteral("lblArchivo"));
    m_pathLabel->setFrameShape(QFrame::Panel);
    m_pathLabel->setFrameShadow(QFrame::Sunken);
    m_pathLabel->setAutoFillBackground(true);
    m_pathLabel->setBackgroundRole(QPalette::Window);
    m_pathLabel->setMinimumWidth(360);
    // The label would inherit the frame's bold font, so it is set back to normal.
    QFont normal = m_pathLabel->font();
    normal.setBold(false);
    m_pathLabel->setFont(normal);
    auto* browse = new QToolButton(m_frame);
    browse->setObjectName(QStringLiteral("CmdArchivo"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(QStringLiteral("Elegir el archivo de destino"));
    browse->setFocusPolicy(Qt::StrongFocus);
    connect(browse, &QToolButton::clicked, this, &ExportForm::chooseFile);
    m_frameGrid = new QGridLayout(m_frame);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pathLabel, 1);
    pathRow->addWidget(browse);
    // The path row spans both columns of row 0.
    m_frameGrid->addLayout(pathRow, 0, 0, 1, 2);
}

void ExportForm::finishLayout()
{
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    ok->setObjectName(QStringLiteral("CmdExport"));
    cancel->setObjectName(QStringLiteral("CmdExport2"));
    // A click with a blank path is ignored, so the window stays open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!m_path.trimmed().isEmpty()) {
            onAccept();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &ExportForm::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_frame, 0, 0);
    layout->addLayout(buttons, 1, 0);
    DialogKit::makeDataEntry(this);
}

void ExportForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_shown limits the automatic file dialog to the first show.
    if (m_shown) {
        return;
    }
    m_shown = true;
    // The file dialog follows the window's appearance; when it is cancelled the window has
    // nothing to do and closes at once.
    QTimer::singleShot(0, this, [this] {
        chooseFile();
        // chooseFile clears m_noFileChosen only when a file is picked, so a cancelled dialog
        // closes the window.
        if (m_noFileChosen) {
            reject();
        }
    });
}

// The first time, the answers file's folder and its name with the export's extension; later
// the file chosen before.
QString ExportForm::proposedPath() const
{
    // Once a file has been chosen, it is proposed again.
    if (!m_path.isEmpty()) {
        return m_path;
    }
    const QFileInfo answers(m_main->session().CurrentFile);
    // With no answers file open, or its folder gone, the proposal is the proposed name in the
    // program folder.
    if (m_main->session().CurrentFile.isEmpty() || !answers.absoluteDir().exists()) {
        return JoinPath(programFolder(), m_proposedName);
    }
    // The extension is the text after the proposed name's last dot: proposing "export.xlsx" with
    // answers file "C:/d/plan.mdb" gives "C:/d/plan.xlsx".
    const QString extension = m_proposedName.section(QLatin1Char('.'), -1);
    return JoinPath(answers.absolutePath(),
                    answers.completeBaseName() + QLatin1Char('.') + extension);
}

void ExportForm::chooseFile()
{
    // A save dialog: the window asks itself before an existing file is replaced.
    const QString path =
        DialogService::fileName(this, DialogService::FileMode::SaveAsked,
                                QStringLiteral("Archivo de destino"), proposedPath(), m_filter);
    // A cancelled dialog keeps the earlier path and flag.
    if (path.isEmpty()) {
        return;
    }
    m_path = QFileInfo(path).absoluteFilePath();
    m_fileTitle = QFileInfo(path).fileName();
    m_pathLabel->setText(m_path);
    m_noFileChosen = false;
}

bool ExportForm::isOpenFileOrKey(const QString& path) const
{
    const QString open = m_main->session().CurrentFile;
    // With no file open, nothing counts as open; otherwise both the file and its key file path are
    // compared.
    return !open.isEmpty() && (SafeFile::sameFile(path, open) ||
                               SafeFile::sameFile(path, MODKEY::keyFilePath(open)));
}

bool ExportForm::runExport(const std::function<Outcome(const Progress&)>& write)
{
    // The export is switched in over the destination: never over the open answers file or
    // its key file, whatever name the destination gives them.
    if (isOpenFileOrKey(m_path)) {
        ModMsg::ShowError(QStringLiteral("No se ha podido exportar el archivo:\r\n") +
                          QStringLiteral("%1 es el archivo de respuestas abierto o su archivo de "
                                         "claves; elija otro archivo de destino.")
                              .arg(m_path));
        return false;
    }
    // Declining to replace returns true, since nothing failed, and writes nothing.
    if (QFileInfo::exists(m_path) &&
        !ModMsg::AskYesNo(m_path + QStringLiteral(" ya existe. ¿Reemplazar Archivo?"))) {
        return true;
    }
    Outcome outcome;
    {
        // The task is scoped so it ends before any message box appears.
        LongTask task(this, QStringLiteral("Exportando los puestos..."));
        outcome = write(task.progress());
    }
    // A Failed outcome shows the error, an ok outcome shows the confirmation with the workstation
    // count and m_replaced, and any other kind shows nothing.
    if (outcome.kind == Outcome::Kind::Failed) {
        ModMsg::ShowError(QStringLiteral("No se ha podido exportar el archivo:\r\n") +
                          outcome.error);
    } else if (outcome.ok()) {
        ModMsg::ShowInfo(Confirmation::exported(m_main->session().Workstations.recordCount(),
                                                m_path, m_replaced));
    }
    return outcome.ok();
}

} // namespace desklab
