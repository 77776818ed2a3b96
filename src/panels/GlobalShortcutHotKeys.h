#pragma once

#include "core/Scheduler.h"
#include "platform/GlobalShortcuts.h"
#include "platform/HotKeys.h"

#include <QObject>

#include <map>
#include <optional>

namespace zv {

// The panels' two hot keys bound by the desktop (a Wayland desktop's global shortcuts) instead of grabbed: each
// registration becomes the preferred combination of "Search Zivadari" or "Show Clipboard History", and the
// desktop's activation runs the hot key's handler. Changes made together are bound together, once the current
// turn of the event loop ends; a combination given back only stops its presses, so that a shortcut recording,
// which gives both back for a moment, does not make the desktop ask the user again.
class GlobalShortcutHotKeys final : public QObject, public HotKeys
{
    Q_OBJECT
public:
    GlobalShortcutHotKeys(GlobalShortcuts& shortcuts, Scheduler& scheduler, QObject* parent = nullptr);
    ~GlobalShortcutHotKeys() override;

    // Always true: whether the desktop takes the combination is known only later, from GlobalShortcuts.
    bool registerHotKey(int id, int keyCode, quint64 flags) override;
    void unregisterHotKey(int id) override;
    void setHandler(Handler handler) override { m_handler = std::move(handler); }

    // The desktop's names of the two shortcuts.
    static const QString searchId;
    static const QString clipboardId;

private:
    struct Combination
    {
        int keyCode = 0;
        quint64 flags = 0;
        friend bool operator==(const Combination&, const Combination&) = default;
    };
    void scheduleBinding();
    void bindIfChanged();
    void activated(const QString& shortcutId);

    GlobalShortcuts& m_shortcuts;
    Scheduler& m_scheduler;
    Handler m_handler;
    std::map<int, Combination> m_registered; // hot-key number → its combination
    std::map<QString, Combination> m_bound; // what the desktop was last asked to bind
    Scheduler::TimerId m_pending = 0;
};

} // namespace zv
