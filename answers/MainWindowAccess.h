#pragma once

// Layer: gui interface, implemented by app/. May include answers/ core headers only.

#include <QRect>
#include <QString>

class QWidget;

namespace desklab {

class AnswersSession;

// What the dialogs and commands of the subsystems need of the main window, and no more: the
// open answers file, refreshing the grid after a change, the desktop's work area for report windows and the widget that owns modal windows.
// The main window implements it; a test can hand a dialog a small stand-in instead.
class MainWindowAccess
{
public:
    virtual ~MainWindowAccess() = default;

    virtual AnswersSession& session() = 0;

    // Re-shows the rows after the recordset changed and keeps its current row selected.
    virtual void refreshData() = 0;
    // Sets the grid caption directly (used when the last row was deleted).
    virtual void setGridCaption(const QString& caption) = 0;

    // The desktop without the task bar, where report and chart windows are placed.
    virtual QRect workArea() const = 0;
    // The parent of the modal windows that a command opens.
    virtual QWidget* ownerWidget() = 0;
};

} // namespace desklab
