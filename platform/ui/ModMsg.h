#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace desklab {

// Every message box of the program goes through this seam. In the running program it opens
// a real QMessageBox; a test switches on scripted mode, queues the answers of the next
// questions and reads back what was shown, so no test ever waits on a modal window.
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, RetryCancel, YesNo };
enum class MsgAnswer { Ok, Retry, Cancel, Yes, No };

struct ShownMessage
{
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // The button that Enter presses: No for a question whose Yes destroys or risks data.
    MsgAnswer defaultAnswer = MsgAnswer::Ok;
};

class MessageSeam
{
public:
    static MsgAnswer show(const ShownMessage& message);

    // Scripted mode: OK-only messages are recorded and answered at once; a question takes the
    // next queued answer, and a question without one aborts the test run with its text.
    static void setScripted(bool scripted);
    static bool isScripted();
    static void queueAnswer(MsgAnswer answer);
    static int pendingAnswers();
    static QList<ShownMessage> shown();
    static QStringList shownTexts();
    static void clear();

    // The window that message boxes are centred on.
    static void setParentWindow(QWidget* parent);
};

namespace ModMsg {
void ShowError(const QString& text);
void ShowInfo(const QString& text);
void ShowAlert(const QString& text);
bool AskRetry(const QString& text);
bool AskRetryError(const QString& text);
// A question whose Yes deletes, overwrites or leaves data unprotected passes MsgAnswer::No,
// so that Enter pressed without thought keeps things as they are.
bool AskYesNo(const QString& text, MsgAnswer defaultAnswer = MsgAnswer::Yes);
// The plain box: OK button, the given icon (or none) and the application title "DESKLAB".
void ShowPlain(const QString& text, MsgIcon icon = MsgIcon::None);
// The one message of every command that needs a printer when none is installed: the first
// line, then the reason on a second line.
extern const QString NoPrinterTitle;
extern const QString NoPrinterReason;
void ShowNoPrinter();
} // namespace ModMsg

} // namespace desklab
