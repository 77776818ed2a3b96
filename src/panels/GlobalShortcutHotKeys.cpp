#include "GlobalShortcutHotKeys.h"

#include "SearchHotKey.h"

#include <QCoreApplication>

namespace zv {

const QString GlobalShortcutHotKeys::searchId = QStringLiteral("search");
const QString GlobalShortcutHotKeys::clipboardId = QStringLiteral("clipboard-history");

namespace {

// The hot-key numbers of SearchHotKey: the clipboard's (2, or 12 while it changes), every other the search's.
QString shortcutIdOf(int hotKeyId)
{
    return hotKeyId % SearchHotKey::changeOffset == SearchHotKey::clipboardId ? GlobalShortcutHotKeys::clipboardId
                                                                              : GlobalShortcutHotKeys::searchId;
}

QString descriptionOf(const QString& shortcutId)
{
    return shortcutId == GlobalShortcutHotKeys::clipboardId
        ? QCoreApplication::translate("GlobalShortcutHotKeys", "Show Clipboard History")
        : QCoreApplication::translate("GlobalShortcutHotKeys", "Search Zivadari");
}

} // namespace

GlobalShortcutHotKeys::GlobalShortcutHotKeys(GlobalShortcuts& shortcuts, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_shortcuts(shortcuts)
    , m_scheduler(scheduler)
{
    connect(&m_shortcuts, &GlobalShortcuts::activated, this, &GlobalShortcutHotKeys::activated);
}

GlobalShortcutHotKeys::~GlobalShortcutHotKeys()
{
    m_scheduler.cancel(m_pending);
}

bool GlobalShortcutHotKeys::registerHotKey(int id, int keyCode, quint64 flags)
{
    m_registered[id] = {keyCode, flags};
    scheduleBinding();
    return true;
}

void GlobalShortcutHotKeys::unregisterHotKey(int id)
{
    m_registered.erase(id);
}

void GlobalShortcutHotKeys::scheduleBinding()
{
    if (m_pending == 0)
        m_pending = m_scheduler.after(0, [this] {
            m_pending = 0;
            bindIfChanged();
        });
}

// Only a combination the desktop was not asked for yet makes a new binding: a session binds once, and on some
// desktops each binding shows a dialog.
void GlobalShortcutHotKeys::bindIfChanged()
{
    std::map<QString, Combination> wanted = m_bound;
    bool changed = false;
    for (const auto& [id, combination] : m_registered) {
        const QString shortcutId = shortcutIdOf(id);
        const auto bound = m_bound.find(shortcutId);
        changed = changed || bound == m_bound.end() || !(bound->second == combination);
        wanted[shortcutId] = combination;
    }
    if (!changed)
        return;
    m_bound = wanted;
    QList<GlobalShortcuts::Shortcut> shortcuts;
    for (const auto& [shortcutId, combination] : m_bound)
        shortcuts.append({shortcutId, descriptionOf(shortcutId), combination.keyCode, combination.flags});
    m_shortcuts.bind(shortcuts);
}

void GlobalShortcutHotKeys::activated(const QString& shortcutId)
{
    if (!m_handler)
        return;
    for (const auto& [id, combination] : m_registered) {
        if (shortcutIdOf(id) == shortcutId) {
            m_handler(id);
            return;
        }
    }
}

} // namespace zv
