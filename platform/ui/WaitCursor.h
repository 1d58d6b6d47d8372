#pragma once

#include <QApplication>

namespace desklab {

// The hourglass while an object of this class lives: long work in a window shows it, and it
// goes back however the work ends (an exception included).
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace desklab
