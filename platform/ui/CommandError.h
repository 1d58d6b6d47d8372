#pragma once

#include <QString>

namespace desklab {

// A run-time error that a command does not handle itself. It travels up to the command
// dispatcher, which reports its number and description.
struct CommandError
{
    static constexpr int IgnoredNoValue = 19;      // continued silently
    static constexpr int IgnoredNoObject = 91;     // continued silently
    static constexpr int DialogCancelled = 32755;  // ends the command without a message
    static constexpr int Internal = 51;

    int number = Internal;
    QString description;
};

} // namespace desklab
