/*
 * Sets a wait cursor for the task's lifetime and a window-modal progress dialog that shows only
 * after 700 ms; progress() returns the callback that updates it and reports Cancel.
 */
#include "utilities/LongTask.h"

#include <QApplication>
#include <QProgressDialog>

namespace desklab {

namespace {
constexpr int ShowAfterMs = 700;
}

LongTask::LongTask(QWidget* parent, const QString& label)
    : m_dialog(new QProgressDialog(label, QStringLiteral("&Cancelar"), 0, 0, parent))
{
    m_dialog->setObjectName(QStringLiteral("Progreso"));
    m_dialog->setWindowTitle(QStringLiteral("DESKLAB"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(ShowAfterMs);
    // Reaching the maximum neither resets nor hides the dialog.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

LongTask::~LongTask()
{
    QApplication::restoreOverrideCursor();
    delete m_dialog;
}

Progress LongTask::progress()
{
    // The callback captures this, so it must not be called after the LongTask is destroyed.
    return [this](qint64 done, qint64 total) {
        if (m_dialog->maximum() != int(total)) {
            // A total of 0 gives a maximum of 1, which keeps the bar out of Qt's busy mode.
            m_dialog->setMaximum(int(std::max<qint64>(total, 1)));
        }
        // A modal progress dialog lets pending events, and so the Cancel button, run here.
        m_dialog->setValue(int(std::min(done, total)));
        return !m_dialog->wasCanceled();
    };
}

} // namespace desklab
