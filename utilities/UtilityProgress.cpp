/*
 * Shows a wait cursor from construction to destruction. The progress dialog is created only on the
 * first progress report, so work that reports nothing shows only the cursor.
 */
#include "utilities/UtilityProgress.h"

#include <QApplication>
#include <QProgressDialog>

namespace desklab {

namespace {
constexpr int ShowAfterMs = 400;
}

UtilityProgress::UtilityProgress(QWidget* parent, const QString& text, bool cancellable)
    : m_parent(parent), m_text(text), m_cancellable(cancellable)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the cursor change appear before the caller's work blocks the event loop.
    QApplication::processEvents();
}

UtilityProgress::~UtilityProgress()
{
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

std::function<void(int, int)> UtilityProgress::callback()
{
    // The lambdas capture this, so they must not be called after the object is gone.
    return [this](int done, int total) { show(done, total); };
}

std::function<bool()> UtilityProgress::cancelled()
{
    return [this] {
        // Pending events, and so a press of the button, are seen here too.
        QApplication::processEvents();
        return m_dialog && m_dialog->wasCanceled();
    };
}

void UtilityProgress::show(int done, int total)
{
    if (!m_dialog) {
        m_dialog = new QProgressDialog(
            m_text, m_cancellable ? QStringLiteral("&Cancelar") : QString(), 0, total, m_parent);
        m_dialog->setObjectName(QStringLiteral("Progreso"));
        m_dialog->setWindowTitle(QStringLiteral("DESKLAB"));
        m_dialog->setWindowModality(Qt::WindowModal);
        if (!m_cancellable) {
            m_dialog->setCancelButton(nullptr);
        }
        m_dialog->setMinimumDuration(ShowAfterMs);
        // Reaching the maximum neither hides nor resets the dialog; it stays until the destructor
        // deletes it.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        if (total >= ShowAtOnceRows) {
            m_dialog->show();
        }
    }
    m_dialog->setMaximum(total);
    m_dialog->setValue(done);
}

} // namespace desklab
