#include "WindowForeground.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace zv {

WindowForeground::WindowForeground(Scheduler& scheduler, std::function<void(QWidget*)> activate)
    : m_scheduler(scheduler)
    , m_activate(std::move(activate))
{ }

void WindowForeground::enterForeground()
{
    ++m_openWindowCount;
    m_policy = Policy::Regular;
}

void WindowForeground::leaveForeground()
{
    m_openWindowCount = std::max(m_openWindowCount - 1, 0);
    if (m_openWindowCount > 0)
        return;
    // Deferred, so that a window opened in the same turn keeps the policy regular.
    m_scheduler.after(0, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired() && m_openWindowCount == 0)
            m_policy = Policy::Accessory;
    });
}

void WindowForeground::showWindow(QWidget* window)
{
    if (!window)
        return;
    window->show();
    activate(window);
    QPointer<QWidget> guarded(window);
    std::weak_ptr<int> alive = m_alive;
    m_scheduler.after(0, [this, guarded, alive] {
        if (alive.expired() || !guarded)
            return;
        activate(guarded);
        m_scheduler.after(ensureActiveDelay, [this, guarded, alive] {
            if (!alive.expired() && guarded && guarded->isVisible() && !guarded->isActiveWindow())
                activate(guarded);
        });
    });
}

void WindowForeground::activate(QWidget* window)
{
    if (m_activate) {
        m_activate(window);
        return;
    }
    window->raise();
    window->activateWindow();
}

} // namespace zv
