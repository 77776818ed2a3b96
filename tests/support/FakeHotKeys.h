#pragma once

#include "platform/HotKeys.h"

#include <QSet>

#include <map>
#include <utility>

namespace zv::test {

// Hot keys without a desktop: `taken` holds the combinations another application has, `press` is the user.
class FakeHotKeys final : public HotKeys
{
public:
    using Combination = std::pair<int, quint64>; // key code, flags

    bool registerHotKey(int id, int keyCode, quint64 flags) override
    {
        unregisterHotKey(id);
        ++registerCalls;
        if (taken.contains({keyCode, flags}))
            return false;
        registered[id] = {keyCode, flags};
        return true;
    }
    void unregisterHotKey(int id) override { registered.erase(id); }
    void setHandler(Handler handler) override { m_handler = std::move(handler); }

    // The user presses a combination: the handler runs when it is registered, as the desktop would do.
    void press(int keyCode, quint64 flags)
    {
        for (const auto& [id, combination] : registered) {
            if (combination == Combination {keyCode, flags} && m_handler) {
                m_handler(id);
                return;
            }
        }
    }
    bool hasHandler() const { return bool(m_handler); }

    std::map<int, Combination> registered;
    QSet<Combination> taken;
    int registerCalls = 0;

private:
    Handler m_handler;
};

} // namespace zv::test
