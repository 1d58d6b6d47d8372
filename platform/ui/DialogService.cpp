/*
 * Opens the program's file, folder, print and help dialogs and keeps its remembered folders and
 * texts, with a scripted mode for tests. All calls share one process-wide DialogState; when its
 * scripted flag is set, each dialog takes its answer from a queue filled beforehand by
 * queueFileName or queuePrinterAnswer, records what it was asked, such as initial paths and help
 * requests, and keeps settings in memory instead of QSettings.
 */
#include "platform/ui/DialogService.h"

#include "platform/ui/ModMsg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>

namespace desklab {

namespace {

struct DialogState
{
    bool scripted = false;
    QQueue<QString> fileNames;
    QQueue<bool> printerAnswers;
    QList<DialogService::HelpRequest> help;
    DialogService::HelpHandler handler;
    QStringList initialPaths;
    // Folder purposes are stored under their own name and remembered texts under "texto/" plus the
    // key, so both share this one map.
    QHash<QString, QString> folders; // scripted mode: the remembered folders and texts, in memory only
};

DialogState& state()
{
    // A function-local static is built on first use, so the state exists before any call whatever
    // the order of static initialisation.
    static DialogState s;
    return s;
}

QString takeFileName()
{
    if (state().fileNames.isEmpty()) {
        // qFatal ends the process, so a test whose script runs out fails at once rather than
        // waiting on a real modal dialog.
        qFatal("Unanswered file dialog in a test");
    }
    return state().fileNames.dequeue();
}

bool takePrinterAnswer()
{
    if (state().printerAnswers.isEmpty()) {
        qFatal("Unanswered printer dialog in a test");
    }
    // Scripted page-setup and print dialogs draw from this one queue in the order they open.
    return state().printerAnswers.dequeue();
}

// Qt's filter syntax is "Description (*.ext)"; the program's own filters are written
// "Description|*.ext".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    }
    return filters.isEmpty() ? filter : filters.join(QStringLiteral(";;"));
}

QString runFileDialog(QWidget* parent, DialogService::FileMode mode, const QString& caption,
                      const QString& initialPath, const QString& filter)
{
    QFileDialog dialog(parent, caption, initialPath, qtFilter(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    switch (mode) {
    case DialogService::FileMode::OpenOrCreate:
        // Any name may be typed: a new name leads to the creation of a file.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // An existing name is opened, not overwritten, so no overwrite question is asked.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    case DialogService::FileMode::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case DialogService::FileMode::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case DialogService::FileMode::SaveAsked:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Like Save, but without the dialog's overwrite question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    case DialogService::FileMode::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // The first filter's pattern gives the default suffix only when it is one plain extension:
    // "*.txt" splits into "*" and "txt" and gives "txt", while "*.*" and "*.tar.gz" give none.
    const QStringList suffixes = filter.section(QLatin1Char('|'), 1, 1).split(QLatin1Char('.'));
    if (suffixes.size() == 2 && !suffixes[1].contains(QLatin1Char('*'))) {
        dialog.setDefaultSuffix(suffixes[1]);
    }
    // With several filters, a name typed without extension takes the chosen filter's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        // The pattern is the text inside the last parentheses: "Texto (*.txt)" gives "*.txt" and
        // suffix "txt"; a list such as "*.jpg *.png" leaves the suffix as it was.
        const QString pattern = f.section(QLatin1Char('('), -1).section(QLatin1Char(')'), 0, 0);
        if (pattern.startsWith(QLatin1String("*.")) && !pattern.contains(QLatin1Char(' ')) &&
            !pattern.mid(2).contains(QLatin1Char('*'))) {
            dialog.setDefaultSuffix(pattern.mid(2));
        }
    });
    // Cancelling, or accepting with nothing chosen, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString DialogService::fileName(QWidget* parent, FileMode mode, const QString& caption,
                                const QString& initialPath, const QString& filter)
{
    if (state().scripted) {
        // The initial path is recorded so a test can check where the dialog would have opened.
        state().initialPaths << initialPath;
        return takeFileName();
    }
    return runFileDialog(parent, mode, caption, initialPath, filter);
}

QStringList DialogService::existingFileNames(QWidget* parent, const QString& caption,
                                            const QString& initialPath, const QString& filter)
{
    if (state().scripted) {
        state().initialPaths << initialPath;
        const QString names = takeFileName();
        // A scripted answer lists the names one per line; an empty answer counts as a cancelled
        // dialog.
        return names.isEmpty() ? QStringList() : names.split(QLatin1Char('\n'));
    }
    QFileDialog dialog(parent, caption, initialPath, qtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

namespace {
QString folderSetting(const QString& purpose)
{
    // Folder settings live under the "carpetas/" group, apart from remembered texts, which use
    // their key as given.
    return QStringLiteral("carpetas/") + purpose;
}
} // namespace

QString DialogService::lastFolder(const QString& purpose)
{
    const QString folder = state().scripted
                               ? state().folders.value(purpose)
                               : QSettings(QStringLiteral("desklab"), QStringLiteral("desklab"))
                                     .value(folderSetting(purpose))
                                     .toString();
    // A folder never saved or no longer present on disk gives an empty string, in scripted mode
    // too, since the directory is checked on disk either way.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void DialogService::rememberFolder(const QString& purpose, const QString& chosenFile)
{
    // The folder of the chosen file is kept, not the file itself.
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (state().scripted) {
        state().folders.insert(purpose, folder);
        return;
    }
    QSettings(QStringLiteral("desklab"), QStringLiteral("desklab"))
        .setValue(folderSetting(purpose), folder);
}

QString DialogService::lastText(const QString& key, const QString& fallback)
{
    if (state().scripted) {
        return state().folders.value(QStringLiteral("texto/") + key, fallback);
    }
    return QSettings(QStringLiteral("desklab"), QStringLiteral("desklab"))
        .value(key, fallback)
        .toString();
}

void DialogService::rememberText(const QString& key, const QString& value)
{
    if (state().scripted) {
        state().folders.insert(QStringLiteral("texto/") + key, value);
        return;
    }
    QSettings(QStringLiteral("desklab"), QStringLiteral("desklab")).setValue(key, value);
}

bool DialogService::printerSetup(QWidget* parent, QPrinter* printer)
{
    if (state().scripted) {
        return takePrinterAnswer();
    }
    QPageSetupDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool DialogService::printDialog(QWidget* parent, QPrinter* printer)
{
    if (state().scripted) {
        return takePrinterAnswer();
    }
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void DialogService::showHelp(QWidget* parent, const HelpRequest& request)
{
    if (state().scripted) {
        state().help.append(request);
        return;
    }
    // An installed handler takes the request; without one a plain message says help is
    // unavailable.
    if (state().handler) {
        state().handler(parent, request);
        return;
    }
    ModMsg::ShowPlain(QStringLiteral("La ayuda no está disponible."), MsgIcon::Information);
}

void DialogService::setHelpHandler(HelpHandler handler) { state().handler = std::move(handler); }
void DialogService::setScripted(bool scripted) { state().scripted = scripted; }
bool DialogService::isScripted() { return state().scripted; }
void DialogService::queueFileName(const QString& name) { state().fileNames.enqueue(name); }
int DialogService::pendingFileNames() { return int(state().fileNames.size()); }
void DialogService::queuePrinterAnswer(bool accepted) { state().printerAnswers.enqueue(accepted); }
QList<DialogService::HelpRequest> DialogService::helpRequests() { return state().help; }
QStringList DialogService::initialPaths()
{
    return state().initialPaths;
}

// Only the queues and records are emptied; the scripted flag and the help handler stay as they
// are.
void DialogService::clear()
{
    state().fileNames.clear();
    state().printerAnswers.clear();
    state().help.clear();
    state().initialPaths.clear();
    state().folders.clear();
}

} // namespace desklab
