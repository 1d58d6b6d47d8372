#pragma once

#include <QObject>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QLineEdit;
class QWidget;

namespace desklab {

// Enter moves the focus to the next control, as Tab does, while fields follow: the program's
// data-entry dialogs are filled in field after field from the keyboard. Enter in the last
// field presses "Aceptar", and Enter on a focused button presses that button.
class EnterAsTab : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace DialogKit {
// Fixed border, no minimise or maximise box, the program's icon, Enter as above, no default
// button; the dialog is centred on the screen when shown.
void makeDataEntry(QDialog* dialog);
// A password box: shows "*" for every character and takes at most 14 characters.
void makePasswordBox(QLineEdit* box);
void centreOnScreen(QWidget* widget);
// Shows a main-sized window maximised over the work area. Its size when un-maximised leaves
// room for the frame and title bar inside the work area, so the title never ends up above
// the screen; where no window manager honours the maximise request, that size is used.
void showMaximizedInWorkArea(QWidget* window, const QRect& workArea);
// The "&Aceptar" (CmdOk) and "&Cancelar" (CmdCancel) buttons of a dialog, right-aligned in a
// row; the buttons are handed back for connecting.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel);
} // namespace DialogKit

} // namespace desklab
