#pragma once

#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace desklab {

// The hourglass and, for files large enough to take a while, a progress window while a merge
// or a password change runs. Both go when the object goes. A cancellable progress has a
// "Cancelar" button whose press the work asks about through cancelled().
class UtilityProgress
{
public:
    // Files of at least this many rows show the window at once; smaller ones only when the
    // work lasts.
    static constexpr int ShowAtOnceRows = 1000;

    UtilityProgress(QWidget* parent, const QString& text, bool cancellable = false);
    ~UtilityProgress();
    UtilityProgress(const UtilityProgress&) = delete;
    UtilityProgress& operator=(const UtilityProgress&) = delete;

    // What the core calls with the rows done and the rows in all.
    std::function<void(int, int)> callback();
    // What the core asks to know whether "Cancelar" was pressed.
    std::function<bool()> cancelled();

private:
    void show(int done, int total);

    QWidget* m_parent;
    QString m_text;
    bool m_cancellable;
    QProgressDialog* m_dialog = nullptr;
};

} // namespace desklab
