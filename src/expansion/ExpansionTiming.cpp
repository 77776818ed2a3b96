#include "ExpansionTiming.h"

#include <cmath>

namespace zv::log {
Q_LOGGING_CATEGORY(expansionTiming, "zv.expansion.timing", QtInfoMsg)
} // namespace zv::log

namespace zv {

namespace {

using Step = ExpansionTiming::Step;

// One figure of the line: from the end of `from` (the key's arrival when none) to the end of `to`.
struct Span
{
    const char* name;
    std::optional<Step> from;
    Step to;
    bool lessWait = false;
};

// The wait counts from the key's arrival, and matching, starting and preparing run inside it: the wait's overrun
// (`late`) counts from the arrival, so the figures from `late` on add up to `own`.
constexpr Span spans[] = {
    {"match", std::nullopt, Step::Match},      {"start", Step::Match, Step::Start},
    {"prepare", Step::Start, Step::Prepare},   {"late", std::nullopt, Step::Wait, true},
    {"ready", Step::Wait, Step::Ready},        {"typed", Step::Ready, Step::Typed},
    {"fill", Step::Typed, Step::Fill},         {"clipboard", Step::Fill, Step::Clipboard},
    {"hold", Step::Clipboard, Step::Hold},     {"recount", Step::Hold, Step::Recount},
    {"deletes", Step::Recount, Step::Deletes}, {"paste", Step::Deletes, Step::Paste},
};

QString milliseconds(double seconds)
{
    const double ms = seconds * 1000;
    // A difference of a rounding error prints as 0.000, not -0.000.
    return QString::number(std::abs(ms) < 0.0005 ? 0.0 : ms, 'f', 3);
}

} // namespace

std::shared_ptr<ExpansionTiming> ExpansionTiming::startIfLogging(const Scheduler& scheduler, double arrival,
                                                                 double wait)
{
    if (!log::expansionTiming().isDebugEnabled())
        return nullptr;
    auto timing = std::make_shared<ExpansionTiming>(scheduler, arrival, wait);
    timing->mark(Step::Match);
    return timing;
}

ExpansionTiming::ExpansionTiming(const Scheduler& scheduler, double arrival, double wait)
    : m_scheduler(scheduler)
    , m_arrival(arrival)
    , m_wait(wait)
{ }

void ExpansionTiming::mark(Step step)
{
    m_marks[size_t(step)] = m_scheduler.elapsed();
}

// A step that did not happen on this expansion's way took no time: it ends where the step before it ended.
double ExpansionTiming::at(Step step) const
{
    for (int i = int(step); i >= 0; --i) {
        if (m_marks[size_t(i)])
            return *m_marks[size_t(i)];
    }
    return m_arrival;
}

double ExpansionTiming::ownSeconds() const
{
    return at(Step::Paste) - m_arrival - m_wait;
}

QString ExpansionTiming::line() const
{
    QString line = QStringLiteral("own=") + milliseconds(ownSeconds());
    for (const Span& span : spans) {
        const double from = span.from ? at(*span.from) : m_arrival;
        const double seconds = at(span.to) - from - (span.lessWait ? m_wait : 0);
        line += QLatin1Char(' ') + QLatin1String(span.name) + QLatin1Char('=') + milliseconds(seconds);
    }
    return line;
}

void ExpansionTiming::log() const
{
    qCDebug(log::expansionTiming).noquote() << line();
}

} // namespace zv
