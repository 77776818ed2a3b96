#include "BootTimeScheduler.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cmath>

namespace zv {

struct BootTimeScheduler::Timer
{
    int fd = -1;
    bool repeating = false;
    std::function<void()> task;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Timer()
    {
        // The notifier may be the one whose signal is being delivered: it goes later, switched off.
        if (notifier) {
            notifier->setEnabled(false);
            notifier->disconnect();
            notifier.release()->deleteLater();
        }
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

timespec toTimespec(double seconds)
{
    // A zero it_value disarms a timerfd, so the shortest wait is one nanosecond.
    const double s = std::max(seconds, 1e-9);
    timespec t {};
    t.tv_sec = time_t(std::floor(s));
    t.tv_nsec = long(std::lround((s - std::floor(s)) * 1e9));
    if (t.tv_nsec >= 1'000'000'000) {
        t.tv_sec += 1;
        t.tv_nsec -= 1'000'000'000;
    }
    if (t.tv_sec == 0 && t.tv_nsec == 0)
        t.tv_nsec = 1;
    return t;
}

} // namespace

BootTimeScheduler::BootTimeScheduler(QObject* parent)
    : QObject(parent)
{ }

BootTimeScheduler::~BootTimeScheduler() = default;

Scheduler::TimerId BootTimeScheduler::after(double delay, std::function<void()> task)
{
    return start(delay, false, std::move(task));
}

Scheduler::TimerId BootTimeScheduler::every(double interval, std::function<void()> task)
{
    return start(interval, true, std::move(task));
}

Scheduler::TimerId BootTimeScheduler::start(double seconds, bool repeating, std::function<void()> task)
{
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return 0;
    itimerspec spec {};
    spec.it_value = toTimespec(seconds);
    if (repeating)
        spec.it_interval = toTimespec(seconds);
    if (::timerfd_settime(fd, 0, &spec, nullptr) != 0) {
        ::close(fd);
        return 0;
    }
    const TimerId id = m_nextId++;
    auto timer = std::make_unique<Timer>();
    timer->fd = fd;
    timer->repeating = repeating;
    timer->task = std::move(task);
    timer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(timer->notifier.get(), &QSocketNotifier::activated, this, [this, id] { fire(id); });
    m_timers.emplace(id, std::move(timer));
    return id;
}

void BootTimeScheduler::fire(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    quint64 expirations = 0;
    if (::read(it->second->fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
        return;
    if (it->second->repeating) {
        // A copy: the task may cancel its own timer.
        auto task = it->second->task;
        task();
        return;
    }
    auto node = m_timers.extract(it);
    node.mapped()->task();
}

void BootTimeScheduler::cancel(TimerId id)
{
    m_timers.erase(id);
}

double BootTimeScheduler::elapsed() const
{
    timespec t {};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace zv
