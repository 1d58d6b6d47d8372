#pragma once

#include "utilities/Progress.h"

#include <QString>

class QProgressDialog;
class QWidget;

namespace desklab {

// The hourglass and a progress dialog with a Cancel button for a long export or import. The
// dialog appears only when the work lasts long enough to need it; the normal pointer comes
// back when the task ends, however it ends.
class LongTask
{
public:
    LongTask(QWidget* parent, const QString& label);
    ~LongTask();
    LongTask(const LongTask&) = delete;
    LongTask& operator=(const LongTask&) = delete;

    // The callback the core reports to; it answers false once Cancel was pressed.
    Progress progress();

private:
    QProgressDialog* m_dialog;
};

} // namespace desklab
