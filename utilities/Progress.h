#pragma once

#include <QString>

#include <functional>

namespace desklab {

// Told every few rows how many of the total are done; answering false cancels the work.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// How a long export or import ended.
struct Outcome
{
    enum class Kind
    {
        Done,
        Failed,
        Cancelled
    };
    Kind kind = Kind::Done;
    QString error; // the reason, for Failed

    bool ok() const { return kind == Kind::Done; }
    static Outcome done() { return {}; }
    static Outcome failed(const QString& reason) { return {Kind::Failed, reason}; }
    static Outcome cancelled() { return {Kind::Cancelled, {}}; }
};

} // namespace desklab
