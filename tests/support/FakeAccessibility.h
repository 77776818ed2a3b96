#pragma once

#include "platform/Accessibility.h"

#include <map>

namespace zv::test {

class FakeAccessibility final : public Accessibility
{
public:
    bool isTrusted() const override { return trusted; }
    bool isSecureInput() const override { return secureInput; }
    ObserverId addTrustObserver(std::function<void()> changed) const override
    {
        m_observers.emplace(++m_lastObserver, std::move(changed));
        return m_lastObserver;
    }
    void removeTrustObserver(ObserverId id) const override { m_observers.erase(id); }

    // A grant or a withdrawal, announced as the platform announces it.
    void setTrusted(bool on)
    {
        trusted = on;
        const auto observers = m_observers;
        for (const auto& [id, changed] : observers)
            changed();
    }

    bool trusted = true;
    bool secureInput = false;

private:
    mutable std::map<ObserverId, std::function<void()>> m_observers;
    mutable ObserverId m_lastObserver = 0;
};

} // namespace zv::test
