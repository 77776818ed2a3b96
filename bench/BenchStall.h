#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace zv::bench {

// The longest time this thread's event loop was busy without coming back to a timer of 1 ms: what the expansion
// waits at worst (on a loaded machine, the time the thread did not get a processor counts too). A beat rather than
// the dispatcher's awake and about-to-block signals, which GLib's dispatcher gives around its whole iteration and so
// hides the work done in it.
class StallWatch
{
public:
    StallWatch()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_beat.start();
    }
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // Read right after the loop that ran the work: the turn under way counts too.
    double longestMs() const { return double(std::max(m_longest, m_since.elapsed())); }

private:
    QTimer m_beat;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

} // namespace zv::bench
