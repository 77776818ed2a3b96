#pragma once

#include "platform/Workspace.h"

#include <map>
#include <vector>

namespace zv::test {

class FakeWorkspace final : public Workspace
{
public:
    std::optional<RunningApplication> frontApplication() const override { return front; }
    ObserverId addActivationObserver(std::function<void()> handler) override
    {
        m_observers[m_nextId] = std::move(handler);
        return m_nextId++;
    }
    void removeActivationObserver(ObserverId id) override { m_observers.erase(id); }
    void revealFile(const QString& path) override { revealed.push_back(path); }

    // Brings `app` to the front and tells the observers, as the desktop does.
    void activate(std::optional<RunningApplication> app)
    {
        front = std::move(app);
        auto observers = m_observers;
        for (auto& [id, handler] : observers)
            handler();
    }
    int observerCount() const { return int(m_observers.size()); }

    std::vector<QString> revealed;
    std::optional<RunningApplication> front = RunningApplication {4242, QStringLiteral("mousepad"), {}};

private:
    std::map<ObserverId, std::function<void()>> m_observers;
    ObserverId m_nextId = 1;
};

} // namespace zv::test
