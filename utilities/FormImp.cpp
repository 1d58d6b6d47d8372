/*
 * Builds the version-1 import dialog: the old file's path with a code-page choice and a five-name
 * preview, then the new file's path and the password typed twice. Choosing the old file or
 * changing the code page reruns updatePreview, which opens the file with PtoReader only to read
 * names. On OK, both paths and the two passwords are checked. The destination is refused when it
 * is the open answers file and must be confirmed when it exists. Import::ImportVersion1 then runs
 * under a LongTask, and its result is told in messages.
 */
#include "utilities/FormImp.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/Paths.h"
#include "utilities/Confirmation.h"
#include "utilities/Import.h"
#include "utilities/ImportCodePage.h"
#include "utilities/LongTask.h"
#include "utilities/PtoReader.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace desklab {

namespace {

QLabel* pathLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(360);
    QFont normal = label->font();
    normal.setBold(false);
    label->setFont(normal);
    return label;
}

QToolButton* browseButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QLabel* boldLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QString folderOf(const QLabel* label)
{
    // The browse dialogs start in the folder of the path already shown, or in the program folder
    // while the label is empty.
    return label->text().isEmpty() ? programFolder() : QFileInfo(label->text()).absolutePath();
}

} // namespace

// The new answers file: its name, its password and the password's confirmation.
QGroupBox* FormImp::newFileBox()
{
    auto* frame = new QGroupBox(QStringLiteral(" Archivo DESKLAB: "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    QFont bold = frame->font();
    bold.setBold(true);
    frame->setFont(bold);
    m_new = pathLabel(QStringLiteral("lblNew"), frame);
    auto* cmdNew = browseButton(QStringLiteral("CmdNew"), frame);
    cmdNew->setToolTip(QStringLiteral("Elegir el nuevo archivo de respuestas"));
    connect(cmdNew, &QToolButton::clicked, this, &FormImp::chooseNew);
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("TxtClave"));
    m_confirmation = new QLineEdit(frame);
    m_confirmation->setObjectName(QStringLiteral("TxtConf"));
    DialogKit::makePasswordBox(m_password);
    DialogKit::makePasswordBox(m_confirmation);
    auto* label5 = boldLabel(QStringLiteral("Contraseña "), QStringLiteral("Label5"), frame);
    label5->setBuddy(m_password);
    auto* label4 =
        boldLabel(QStringLiteral("Confirmación de la contraseña"), QStringLiteral("Label4"), frame);
    label4->setBuddy(m_confirmation);
    auto* frameGrid = new QGridLayout(frame);
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(m_new, 1);
    newRow->addWidget(cmdNew);
    frameGrid->addLayout(newRow, 0, 0, 1, 2);
    frameGrid->addWidget(label5, 1, 0);
    frameGrid->addWidget(m_password, 1, 1);
    frameGrid->addWidget(label4, 2, 0);
    frameGrid->addWidget(m_confirmation, 2, 1);
    return frame;
}

FormImp::FormImp(MainWindowAccess* main, QWidget* parent) : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("FormImp"));
    setWindowTitle(QStringLiteral("Importar archivo desklab"));
    auto* oldHeading =
        boldLabel(QStringLiteral("Archivo DESKLAB versión 1:"), QStringLiteral("Label1"), this);
    m_old = pathLabel(QStringLiteral("lblOld"), this);
    auto* cmdOld = browseButton(QStringLiteral("CmdOld"), this);
    cmdOld->setToolTip(QStringLiteral("Elegir el archivo de la versión 1"));
    connect(cmdOld, &QToolButton::clicked, this, &FormImp::chooseOld);

    QGroupBox* frame = newFileBox();

    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    ok->setObjectName(QStringLiteral("CmdOK"));
    connect(ok, &QPushButton::clicked, this, &FormImp::onAccept);
    connect(cancel, &QPushButton::clicked, this, &FormImp::reject);

    auto* layout = new QGridLayout(this);
    auto* oldRow = new QHBoxLayout;
    oldRow->addWidget(m_old, 1);
    oldRow->addWidget(cmdOld);
    layout->addWidget(oldHeading, 0, 0);
    layout->addLayout(oldRow, 1, 0);
    layout->addWidget(codePageBox(), 2, 0);
    layout->addWidget(frame, 3, 0);
    layout->addLayout(buttons, 4, 0);
    DialogKit::makeDataEntry(this);
}

void FormImp::chooseOld()
{
    const QString path = DialogService::fileName(
        this, DialogService::FileMode::Open, QStringLiteral("Archivo DESKLAB versión anterior"),
        JoinPath(folderOf(m_old), QStringLiteral("*.PTO")),
        QStringLiteral("Archivo DESKLAB (.PTO)|*.PTO *.pto"));
    if (!path.isEmpty()) {
        m_old->setText(QFileInfo(path).absoluteFilePath());
        updatePreview();
    }
}

QWidget* FormImp::codePageBox()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    m_codePage = new QComboBox(box);
    m_codePage->setObjectName(QStringLiteral("cmbJuego"));
    // Each item keeps its code page as item data, and chosenCodePage reads that value back.
    // Automatic is therefore told apart by value, not by the text shown.
    for (int page : ImportCodePage::Choices) {
        m_codePage->addItem(page == ImportCodePage::Automatic ? QStringLiteral("Automático")
                                                              : QString::number(page),
                            page);
    }
    auto* label = boldLabel(QStringLiteral("&Juego de caracteres:"), QStringLiteral("Label6"), box);
    label->setBuddy(m_codePage);
    m_guess = new QLabel(box);
    m_guess->setObjectName(QStringLiteral("lblJuego"));
    m_preview = new QListWidget(box);
    m_preview->setObjectName(QStringLiteral("lstMuestra"));
    m_preview->setFocusPolicy(Qt::NoFocus);
    // Leaves room for five text lines, the five names updatePreview asks for, plus a small margin.
    m_preview->setFixedHeight(m_preview->fontMetrics().height() * 5 + 8);
    auto* previewLabel =
        boldLabel(QStringLiteral("Primeros puestos del archivo:"), QStringLiteral("Label7"), box);
    // What "Automático" chose goes under the choice, where a long reason has room.
    m_guess->setWordWrap(true);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_codePage, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(m_guess, 1, 0, 1, 3);
    grid->addWidget(previewLabel, 2, 0, 1, 3);
    grid->addWidget(m_preview, 3, 0, 1, 3);
    // The connection is made after the items are added, so filling the combo does not run
    // updatePreview during construction.
    connect(m_codePage, &QComboBox::currentIndexChanged, this, &FormImp::updatePreview);
    return box;
}

int FormImp::chosenCodePage() const
{
    return m_codePage->currentData().toInt();
}

void FormImp::updatePreview()
{
    m_preview->clear();
    m_guess->clear();
    PtoReader reader;
    QString why;
    // With no old file, why stays empty and the list shows one blank item. A failed open shows
    // whatever reason open wrote into why.
    if (m_old->text().isEmpty() || !reader.open(m_old->text(), &why)) {
        m_preview->addItem(why);
        return;
    }
    // Under Automatic, a code page named by the file itself is left as the reader has it.
    // Otherwise the guessed page is applied even when the guess is ambiguous, so the preview still
    // shows names read with it.
    if (chosenCodePage() == ImportCodePage::Automatic) {
        const ImportCodePage::Guess guess = ImportCodePage::guess(reader);
        if (reader.namesCodePage()) {
            m_guess->setText(
                QStringLiteral("Automático: el archivo indica %1.").arg(reader.codePage()));
        } else if (guess.ambiguous) {
            m_guess->setText(QStringLiteral("Automático: no se puede decidir; elija 850 o 1252."));
            reader.setCodePage(guess.codePage);
        } else {
            m_guess->setText(QStringLiteral("Automático: se usará %1.").arg(guess.codePage));
            reader.setCodePage(guess.codePage);
        }
    } else {
        reader.setCodePage(chosenCodePage());
    }
    m_preview->addItems(ImportCodePage::firstNames(reader, 5));
}

void FormImp::chooseNew()
{
    const QString path = DialogService::fileName(this, DialogService::FileMode::OpenOrCreate,
                                                 QStringLiteral("Archivo DESKLAB DESTINO"),
                                                 JoinPath(folderOf(m_new), QStringLiteral("*.pue")),
                                                 QStringLiteral("Archivo DESKLAB (.pue)|*.pue"));
    if (!path.isEmpty()) {
        m_new->setText(QFileInfo(path).absoluteFilePath());
    }
}

void FormImp::onAccept()
{
    // With either path missing, the click does nothing and no message is shown.
    if (m_old->text().trimmed().isEmpty() || m_new->text().trimmed().isEmpty()) {
        return;
    }
    // The check trims both boxes, but the import receives the untrimmed text. Typing "abc " and
    // then "abc" passes the check, and the import uses "abc ".
    if (m_confirmation->text().trimmed() != m_password->text().trimmed()) {
        ModMsg::ShowInfo(QStringLiteral("Clave incorrecta vuelva a teclearla"));
        m_password->setFocus();
        return;
    }
    // The password as typed, blanks kept: it becomes the new file's password and every
    // row's user.
    if (runImport(m_password->text())) {
        accept();
    }
}

bool FormImp::runImport(const QString& password)
{
    const QString newPath = m_new->text();
    const bool exists = QFileInfo::exists(newPath);
    // Comparing QFileInfo objects rather than strings lets a different spelling of the open file's
    // path still match. The check runs only when the destination exists.
    if (exists && QFileInfo(newPath) == QFileInfo(m_main->session().CurrentFile)) {
        ModMsg::ShowError(QStringLiteral("No se ha podido Importar Archivo:\r\n") +
                          QStringLiteral("%1 es el archivo abierto; ciérrelo antes de "
                                         "reemplazarlo.")
                              .arg(newPath));
        return false;
    }
    // Answering No keeps the dialog open with everything that was typed.
    if (exists && !ModMsg::AskYesNo(newPath + QStringLiteral(" ya existe. ¿Reemplazar Archivo?"))) {
        return false;
    }
    // Pending events, such as repainting after the question box closes, are handled before the
    // task takes over.
    QApplication::processEvents();
    Outcome outcome;
    QString note; // what the import changed in the records, told after it
    int imported = 0;
    {
        LongTask task(this, QStringLiteral("Importando los puestos..."));
        outcome = Import::ImportVersion1(m_old->text(), newPath, password, exists, task.progress(),
                                         &imported, &note, chosenCodePage());
    }
    // A failure is shown, and the ambiguous code-page message also moves the focus to the
    // code-page box so another page can be chosen. A success is confirmed with the count imported.
    // Any other outcome, such as a cancellation, shows nothing.
    if (outcome.kind == Outcome::Kind::Failed) {
        ModMsg::ShowError(QStringLiteral("No se ha podido Importar Archivo:\r\n") + outcome.error);
        if (outcome.error == ImportCodePage::ambiguousMessage()) {
            m_codePage->setFocus();
        }
    } else if (outcome.ok()) {
        ModMsg::ShowInfo(Confirmation::imported(imported, m_old->text(), newPath));
    }
    // The note about changed records comes only on success, after the confirmation.
    if (outcome.ok() && !note.isEmpty()) {
        ModMsg::ShowInfo(note);
    }
    // True makes onAccept close the dialog; a failure or a cancellation keeps it open.
    return outcome.ok();
}

// Only the label is set here. The preview is filled when updatePreview next runs, on a file or
// code-page choice.
void FormImp::setOldFile(const QString& path) { m_old->setText(QFileInfo(path).absoluteFilePath()); }

void showFormImp(MainWindowAccess* main, const QString& oldFile)
{
    FormImp form(main, main->ownerWidget());
    // An empty oldFile leaves the label blank, to be filled with its button.
    if (!oldFile.isEmpty()) {
        form.setOldFile(oldFile);
    }
    form.exec();
}

} // namespace desklab
