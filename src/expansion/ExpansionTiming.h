#pragma once

#include "core/Scheduler.h"

#include <QLoggingCategory>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace zv::log {
// Off by default; "QT_LOGGING_RULES=zv.expansion.timing.debug=true" turns it on.
Q_DECLARE_LOGGING_CATEGORY(expansionTiming)
} // namespace zv::log

namespace zv {

// How long one typed expansion took us: from the moment the key that completed the abbreviation reached this
// process to the request of the paste keystroke, less the deliberate wait before the insertion, and the steps on
// the way, all on the scheduler's monotonic clock. Logged as one line of numbers per pasted expansion: a log must
// never hold what was typed or a snippet's text.
class ExpansionTiming
{
public:
    // In the order they happen; each step ends at its mark. Prepare runs inside the wait, Wait ends with it.
    enum class Step {
        Match, // the tap's key handled and its snippet found
        Start, // the wait set
        Prepare, // the pasteboards read ahead and the effect started
        Wait, // the wait over
        Ready, // the pasteboard ready to be written
        Typed, // the keys typed meanwhile looked at
        Fill, // the placeholders filled in
        Clipboard, // the content written to the pasteboards
        Hold, // the user's keys held
        Recount, // the keys typed meanwhile counted for good
        Deletes, // the Delete presses posted
        Paste, // the paste keystroke requested
    };
    static constexpr int stepCount = int(Step::Paste) + 1;

    // Null while the log is off, so that nothing is measured then. `arrival` is the key's arrival on the
    // scheduler's clock, `wait` the deliberate wait in seconds; the Match step ends now.
    static std::shared_ptr<ExpansionTiming> startIfLogging(const Scheduler& scheduler, double arrival, double wait);

    ExpansionTiming(const Scheduler& scheduler, double arrival, double wait);

    void mark(Step step);
    // From the key's arrival to the paste keystroke's request, without the wait, in seconds.
    double ownSeconds() const;
    // "own=1.234 match=0.012 ...": milliseconds; `late` is how far the wait overran what was asked, from the arrival.
    QString line() const;
    void log() const;

private:
    double at(Step step) const;

    const Scheduler& m_scheduler;
    const double m_arrival;
    const double m_wait;
    std::array<std::optional<double>, stepCount> m_marks;
};

// Marks `step` when there is a timing to mark.
inline void markStep(ExpansionTiming* timing, ExpansionTiming::Step step)
{
    if (timing)
        timing->mark(step);
}

} // namespace zv
