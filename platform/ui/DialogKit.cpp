/*
 * Makes data-entry dialogs behave alike: Enter steps through the fields and finally presses the
 * accepting button, password boxes echo asterisks, and dialogs are sized, placed and given
 * OK/Cancel buttons. makeDataEntry installs one EnterAsTab filter, parented to the dialog, on the
 * dialog and each child present at the call, so widgets added later are not covered; each plain
 * Enter goes to enterPressed, which reads the focus chain through the helpers here.
 */
#include "platform/ui/DialogKit.h"

#include "platform/Pictures.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace desklab {

namespace {

class AsteriskStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

bool takesTabFocus(const QWidget* widget, const QWidget* dialog)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
           widget->isVisibleTo(dialog);
}

// A button that does something when pressed; check boxes and radio buttons are fields.
QAbstractButton* asButton(QWidget* widget)
{
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // Checkable buttons are excluded, so Enter on a check box or radio button moves on instead of
    // toggling it.
    return button && !button->isCheckable() ? button : nullptr;
}

// The controls after `focus` in the tab order, up to the end of the dialog's chain.
QList<QWidget*> controlsAfter(QWidget* focus, QWidget* dialog)
{
    QList<QWidget*> after;
    // The focus chain is circular; the walk stops when it comes back to the focus widget or
    // reaches the dialog, and skips disabled, hidden or non-tab controls.
    for (QWidget* next = focus->nextInFocusChain(); next && next != focus && next != dialog;
         next = next->nextInFocusChain()) {
        if (takesTabFocus(next, dialog)) {
            after << next;
        }
    }
    return after;
}

// The button that accepts the dialog: "Aceptar" where the dialog has one, else the first
// button after the field.
QPushButton* acceptButton(QWidget* dialog, const QList<QWidget*>& after)
{
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        // The name match ignores case and the button must be able to take focus, so a hidden or
        // disabled CmdOk leaves the first push button after the field.
        if (button->objectName().compare(QLatin1String("CmdOk"), Qt::CaseInsensitive) == 0 &&
            takesTabFocus(button, dialog)) {
            return button;
        }
    }
    for (QWidget* widget : after) {
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            return button;
        }
    }
    return nullptr;
}

void enterPressed(QWidget* dialog)
{
    QWidget* focus = dialog->focusWidget();
    if (!focus) {
        return;
    }
    if (QAbstractButton* button = asButton(focus)) {
        button->click();
        return;
    }
    const QList<QWidget*> after = controlsAfter(focus, dialog);
    // While any field follows, Enter moves to the next control, which may be a button placed
    // between fields; only when nothing but buttons remains is the accept button clicked. With
    // fields A and B and then Aceptar, Enter in A focuses B and Enter in B clicks Aceptar.
    if (std::any_of(after.begin(), after.end(), [](QWidget* w) { return !asButton(w); })) {
        after.first()->setFocus(Qt::TabFocusReason);
    } else if (QPushButton* button = acceptButton(dialog, after)) {
        button->click();
    }
}

} // namespace

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            if (auto* dialog = qobject_cast<QWidget*>(parent())) {
                enterPressed(dialog);
            }
            // A plain Enter is always consumed, even where it does nothing, so no widget reacts to
            // it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace DialogKit {

void makeDataEntry(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    dialog->setWindowIcon(windowIcon());
    dialog->setModal(true);
    auto* filter = new EnterAsTab(dialog);
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->installEventFilter(filter);
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            // With no default button, QDialog itself never presses a button on Enter; only
            // EnterAsTab decides.
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    }
    dialog->installEventFilter(filter);
    // Only a dialog with a layout is fixed at its size hint; one without keeps its size.
    dialog->layout() ? dialog->setFixedSize(dialog->sizeHint()) : void();
    centreOnScreen(dialog);
}

void makePasswordBox(QLineEdit* box)
{
    // One style object serves every password box made in the process.
    static AsteriskStyle* style = new AsteriskStyle();
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(14);
}

void centreOnScreen(QWidget* widget)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // With no frame size yet the size hint is used. Example: an available area of 1920×1040 at the
    // origin has centre (959, 519), so a 400×300 widget moves to (759, 369).
    const QSize size = widget->frameGeometry().size().isEmpty() ? widget->sizeHint()
                                                                : widget->frameGeometry().size();
    widget->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void showMaximizedInWorkArea(QWidget* window, const QRect& workArea)
{
    // The frame is known only once the window manager has framed the window: until then a
    // title bar and thin borders are assumed.
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = 4;
    // The geometry is the area inside the frame, so the inset leaves room for the assumed frame: a
    // 1920×1040 work area and a 30-pixel title bar give (4, 34) and 1912×1002.
    window->setGeometry(workArea.adjusted(border, title + border, -border, -border));
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel)
{
    *ok = new QPushButton(QStringLiteral("&Aceptar"), dialog);
    (*ok)->setObjectName(QStringLiteral("CmdOk"));
    *cancel = new QPushButton(QStringLiteral("&Cancelar"), dialog);
    (*cancel)->setObjectName(QStringLiteral("CmdCancel"));
    // The row has no parent; the caller adds it to a layout, and the stretch pushes the buttons
    // right.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

} // namespace DialogKit
} // namespace desklab
