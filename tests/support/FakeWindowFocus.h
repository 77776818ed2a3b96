#pragma once

#include "platform/WindowFocus.h"

#include <functional>
#include <vector>

namespace zv::test {

// The desktop's keyboard focus without a desktop: `active` is the window that has the keyboard.
class FakeWindowFocus final : public WindowFocus
{
public:
    std::optional<WindowId> activeWindow() const override { return active; }
    std::optional<QRect> windowGeometry(WindowId window) const override
    {
        return window == active ? activeGeometry : std::nullopt;
    }
    void activate(WindowId window) override
    {
        activated.push_back(window);
        active = window;
    }
    void showOnAllDesktops(WindowId window) override
    {
        onAllDesktops.push_back(window);
        if (askedForAllDesktops)
            askedForAllDesktops(window);
    }

    std::optional<WindowId> active = WindowId(0x2a00005);
    std::optional<QRect> activeGeometry; // where the active window lies, in device pixels
    std::vector<WindowId> activated;
    std::vector<WindowId> onAllDesktops;
    std::function<void(WindowId)> askedForAllDesktops; // sees the window's state at the request
};

} // namespace zv::test
