#include "utilities/UtilityProgress.h"

#include <QApplication>
#include <QProgressDialog>

namespace desklab {

namespace {
constexpr int ShowAfterMs = 400;
}

UtilityProgress::UtilityProgress(QWidget* parent, const QString& text)
    : m_parent(parent), m_text(text)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
}

UtilityProgress::~UtilityProgress()
{
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

std::function<void(int, int)> UtilityProgress::callback()
{
    return [this](int done, int total) { show(done, total); };
}

void UtilityProgress::show(int done, int total)
{
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_text, QString(), 0, total, m_parent);
        m_dialog->setObjectName(QStringLiteral("Progreso"));
        m_dialog->setWindowTitle(QStringLiteral("DESKLAB"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setCancelButton(nullptr);
        m_dialog->setMinimumDuration(ShowAfterMs);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
    }
    m_dialog->setMaximum(total);
    m_dialog->setValue(done);
}

} // namespace desklab
