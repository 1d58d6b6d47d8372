#pragma once

#include <QQueue>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace desklab {

// The one way the program opens a common dialog (file, printer, help). In scripted mode, used
// by the tests, nothing opens: file dialogs take the next queued name (an empty name is a
// cancel), printer dialogs the next queued answer, and help requests are recorded.
class DialogService
{
public:
    // SaveAsked: a save dialog whose caller asks itself before replacing an existing file.
    // Folder: an existing folder is chosen instead of a file.
    enum class FileMode { OpenOrCreate, Open, Save, SaveAsked, Folder };

    struct HelpRequest
    {
        int command = 0; // 1: show the topic of a context number; 11: the topics finder
        int context = 0;
        QString searchKey;
    };

    static QString fileName(QWidget* parent, FileMode mode, const QString& caption,
                            const QString& initialPath, const QString& filter);
    // The folder last used for one purpose of the file dialogs ("respuestas", "pdf"), kept
    // between runs; empty when none was used or it no longer exists.
    // Several existing files at once; scripted, the next queued name holds them separated by
    // line ends.
    static QStringList existingFileNames(QWidget* parent, const QString& caption,
                                         const QString& initialPath, const QString& filter);
    static QString lastFolder(const QString& purpose);
    static void rememberFolder(const QString& purpose, const QString& chosenFile);
    // A text a dialog keeps between runs (a server's name, never a password); in scripted
    // mode kept in memory only.
    static QString lastText(const QString& key, const QString& fallback = {});
    static void rememberText(const QString& key, const QString& value);
    static bool printerSetup(QWidget* parent, QPrinter* printer);
    static bool printDialog(QWidget* parent, QPrinter* printer);
    static void showHelp(QWidget* parent, const HelpRequest& request);

    // The help window registers itself here; until then a help request says that help is
    // not available.
    using HelpHandler = std::function<void(QWidget*, const HelpRequest&)>;
    static void setHelpHandler(HelpHandler handler);

    static void setScripted(bool scripted);
    static bool isScripted();
    static void queueFileName(const QString& name);
    static int pendingFileNames();
    static void queuePrinterAnswer(bool accepted);
    static QList<HelpRequest> helpRequests();
    // The initial paths the file dialogs were opened with, in order.
    static QStringList initialPaths();
    static void clear();
};

} // namespace desklab
