#pragma once

#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace desklab {

// The hourglass and, for files large enough to take a while, a progress window while a merge
// or a password change runs. Both go when the object goes.
class UtilityProgress
{
public:
    UtilityProgress(QWidget* parent, const QString& text);
    ~UtilityProgress();
    UtilityProgress(const UtilityProgress&) = delete;
    UtilityProgress& operator=(const UtilityProgress&) = delete;

    // What the core calls with the rows done and the rows in all.
    std::function<void(int, int)> callback();

private:
    void show(int done, int total);

    QWidget* m_parent;
    QString m_text;
    QProgressDialog* m_dialog = nullptr;
};

} // namespace desklab
