#pragma once

#include <QtGlobal>

#include <functional>
#include <map>

namespace zv {

// The user's desktop-wide preferences that change how the application looks and moves.
class DesktopSettings
{
public:
    using ObserverId = quint64; // 0 is never a valid id

    virtual ~DesktopSettings() = default;
    // The desktop asks applications for a dark look.
    virtual bool prefersDark() const = 0;
    // The desktop asks applications to keep animations to a minimum.
    virtual bool reduceMotion() const = 0;

    // `observer` runs on the main thread after an answer above changed, until it is removed. Observing changes
    // no answer, so a reader that holds the settings read-only may observe them too.
    ObserverId addChangeObserver(std::function<void()> observer) const
    {
        m_observers[++m_lastObserver] = std::move(observer);
        return m_lastObserver;
    }
    void removeChangeObserver(ObserverId id) const { m_observers.erase(id); }

protected:
    // The implementation's notice that an answer changed.
    void notifyChanged() const
    {
        const auto observers = m_observers; // an observer may remove itself
        for (const auto& [id, observer] : observers)
            observer();
    }

private:
    mutable std::map<ObserverId, std::function<void()>> m_observers;
    mutable ObserverId m_lastObserver = 0;
};

} // namespace zv
