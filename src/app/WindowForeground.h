#pragma once

#include "core/Scheduler.h"

#include <functional>
#include <memory>

class QWidget;

namespace zv {

// Counts the application's open windows and brings a window to the front reliably. Each owner calls
// enterForeground just before showing a hidden window and leaveForeground when it closes. The counter and the
// deferred check after the last close are kept from the original activation-policy steps (a menu-bar
// application gains a dock icon while a window is open); on Linux the policy has no visible effect.
class WindowForeground
{
public:
    enum class Policy { Accessory, Regular };

    // `activate` raises and activates a window; tests count the calls.
    WindowForeground(Scheduler& scheduler, std::function<void(QWidget*)> activate = {});

    static constexpr double ensureActiveDelay = 0.15;

    void enterForeground();
    void leaveForeground();
    // Shows and activates `window`, then once more on the next turn of the event loop and, when the window is
    // still not active but visible, a last time 0.15 s later (window managers refuse a first activation often).
    void showWindow(QWidget* window);

    int openWindowCount() const { return m_openWindowCount; }
    Policy policy() const { return m_policy; }

private:
    void activate(QWidget* window);

    Scheduler& m_scheduler;
    std::function<void(QWidget*)> m_activate;
    int m_openWindowCount = 0;
    Policy m_policy = Policy::Accessory;
    // The deferred steps hold this weakly: a step that runs after its owner is gone does nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace zv
