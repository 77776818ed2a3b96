#include "ManualScheduler.h"

#include <algorithm>

namespace zv::test {

Scheduler::TimerId ManualScheduler::add(double due, double interval, std::function<void()> task)
{
    const TimerId id = m_nextId++;
    m_timers.emplace(std::make_pair(due, id), Timer {id, interval, std::move(task)});
    return id;
}

Scheduler::TimerId ManualScheduler::after(double delay, std::function<void()> task)
{
    return add(m_now + std::max(0.0, delay), 0, std::move(task));
}

Scheduler::TimerId ManualScheduler::every(double interval, std::function<void()> task)
{
    const double step = std::max(interval, 1e-6);
    return add(m_now + step, step, std::move(task));
}

void ManualScheduler::cancel(TimerId id)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.id == id) {
            m_timers.erase(it);
            return;
        }
    }
}

bool ManualScheduler::isPending(TimerId id) const
{
    return std::any_of(m_timers.begin(), m_timers.end(), [id](const auto& entry) { return entry.second.id == id; });
}

void ManualScheduler::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    // Small tolerance so that sums of decimal delays (0.1 + 0.2) reach a timer due at 0.3.
    const double epsilon = 1e-9;
    while (!m_timers.empty() && m_timers.begin()->first.first <= target + epsilon) {
        auto node = m_timers.extract(m_timers.begin());
        Timer timer = std::move(node.mapped());
        m_now = std::max(m_now, node.key().first);
        if (timer.interval > 0)
            m_timers.emplace(std::make_pair(m_now + timer.interval, timer.id),
                             Timer {timer.id, timer.interval, timer.task});
        timer.task();
    }
    m_now = std::max(m_now, target);
}

} // namespace zv::test
