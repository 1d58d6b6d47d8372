/*
 * Routes every message box through one function that either opens a QMessageBox or, in scripted
 * mode, records the message and answers it from a queue. The mode, the queued answers, the record
 * and the parent window live in one function-local static, so they persist across calls. The
 * ModMsg helpers fix each message's title, icon and buttons, and the question helpers reduce the
 * answer to a bool.
 */
#include "platform/ui/ModMsg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>

namespace desklab {

namespace {

// The QPointer becomes null when the registered window is destroyed, so a destroyed parent is
// never used.
struct SeamState
{
    bool scripted = false;
    QQueue<MsgAnswer> answers;
    QList<ShownMessage> shown;
    QPointer<QWidget> parent;
};

SeamState& state()
{
    static SeamState s;
    return s;
}

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

MsgAnswer runBox(const ShownMessage& m)
{
    // Falls back to the active window when no parent was registered or the registered one has been
    // destroyed.
    QWidget* parent = state().parent ? state().parent.data() : QApplication::activeWindow();
    QMessageBox box(boxIcon(m.icon), m.title, m.text, QMessageBox::NoButton, parent);
    QPushButton* retry = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (m.buttons) {
    case MsgButtons::Ok:
        box.addButton(QMessageBox::Ok);
        break;
    case MsgButtons::RetryCancel:
        retry = box.addButton(QStringLiteral("&Reintentar"), QMessageBox::AcceptRole);
        box.setEscapeButton(box.addButton(QStringLiteral("&Cancelar"), QMessageBox::RejectRole));
        break;
    case MsgButtons::YesNo:
        yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        // Enter presses No only when the caller asked for No; any other default answer makes Yes
        // the default button.
        box.setDefaultButton(m.defaultAnswer == MsgAnswer::No ? no : yes);
        break;
    }
    // A box narrower than its title would have the title cut short: room for the whole
    // title, its icon and the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        // For example, a title 200 pixels wide in the bold application font gives a spacer 320
        // pixels wide in a new bottom row spanning every column; if the layout is not a grid, the
        // box keeps its own width.
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(m.title) + 120;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // An OK box answers Ok however it was closed, Escape included.
    if (m.buttons == MsgButtons::Ok) {
        return MsgAnswer::Ok;
    }
    if (clicked && clicked == retry) {
        return MsgAnswer::Retry;
    }
    if (clicked && clicked == yes) {
        return MsgAnswer::Yes;
    }
    // Escape, the close button or the other button end here: No for a Yes/No box, Cancel for a
    // Retry/Cancel box.
    return m.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
}

} // namespace

// Scripted, every message is recorded, questions included, and only questions consume a queued
// answer. It is returned exactly as queued, even when it is not one of the box's buttons, so a
// queued Yes makes AskRetry return false.
MsgAnswer MessageSeam::show(const ShownMessage& message)
{
    SeamState& s = state();
    if (!s.scripted) {
        return runBox(message);
    }
    s.shown.append(message);
    if (message.buttons == MsgButtons::Ok) {
        return MsgAnswer::Ok;
    }
    if (s.answers.isEmpty()) {
        // qFatal ends the process, so a test that forgets to queue an answer stops with the
        // question's text instead of hanging.
        qFatal("Unanswered question in a test: %s", qPrintable(message.text));
    }
    return s.answers.dequeue();
}

void MessageSeam::setScripted(bool scripted) { state().scripted = scripted; }
bool MessageSeam::isScripted() { return state().scripted; }
void MessageSeam::queueAnswer(MsgAnswer answer) { state().answers.enqueue(answer); }
int MessageSeam::pendingAnswers() { return state().answers.size(); }
QList<ShownMessage> MessageSeam::shown() { return state().shown; }

QStringList MessageSeam::shownTexts()
{
    QStringList texts;
    for (const ShownMessage& m : state().shown) {
        texts << m.text;
    }
    return texts;
}

// Leaves scripted mode and the parent window as they are.
void MessageSeam::clear()
{
    state().answers.clear();
    state().shown.clear();
}

void MessageSeam::setParentWindow(QWidget* parent) { state().parent = parent; }

namespace ModMsg {

namespace {
MsgAnswer ask(const QString& title, const QString& text, MsgIcon icon, MsgButtons buttons,
              MsgAnswer defaultAnswer = MsgAnswer::Ok)
{
    // The default answer matters only for Yes/No boxes; runBox ignores it for the other button
    // sets.
    return MessageSeam::show({title, text, icon, buttons, defaultAnswer});
}
} // namespace

void ShowError(const QString& text)
{
    ask(QStringLiteral("Error"), text, MsgIcon::Error, MsgButtons::Ok);
}

void ShowInfo(const QString& text)
{
    ask(QStringLiteral("Información"), text, MsgIcon::Information, MsgButtons::Ok);
}

void ShowAlert(const QString& text)
{
    ask(QStringLiteral("Alerta"), text, MsgIcon::Warning, MsgButtons::Ok);
}

bool AskRetry(const QString& text)
{
    return ask(QStringLiteral("Por favor, seleccione:"), text, MsgIcon::Question,
               MsgButtons::RetryCancel) == MsgAnswer::Retry;
}

// True only when Retry is chosen; Cancel, Escape or closing the box all give false.
bool AskRetryError(const QString& text)
{
    return ask(QStringLiteral("Error, por favor, seleccione:"), text, MsgIcon::Error,
               MsgButtons::RetryCancel) == MsgAnswer::Retry;
}

bool AskYesNo(const QString& text, MsgAnswer defaultAnswer)
{
    return ask(QStringLiteral("Por favor, seleccione:"), text, MsgIcon::Question, MsgButtons::YesNo,
               defaultAnswer) == MsgAnswer::Yes;
}

void ShowPlain(const QString& text, MsgIcon icon)
{
    ask(QStringLiteral("DESKLAB"), text, icon, MsgButtons::Ok);
}

const QString NoPrinterTitle = QStringLiteral("Opción no disponible");
const QString NoPrinterReason = QStringLiteral("No hay ninguna impresora instalada.");

void ShowNoPrinter()
{
    ShowInfo(NoPrinterTitle + QLatin1Char('\n') + NoPrinterReason);
}

} // namespace ModMsg

} // namespace desklab
