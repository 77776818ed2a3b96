#include "SearchHotKey.h"

#include "platform/HotKeys.h"

#include <algorithm>

namespace zv {

SearchHotKey::SearchHotKey(HotKeys& hotKeys, QObject* parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
{ }

void SearchHotKey::registerShortcut(const std::optional<KeyShortcut>& shortcut)
{
    registerIn(m_search, shortcut, true);
}

void SearchHotKey::registerClipboard(const std::optional<KeyShortcut>& shortcut)
{
    registerIn(m_clipboard, shortcut, m_handlerInstalled);
}

void SearchHotKey::registerIn(Registration& slot, const std::optional<KeyShortcut>& shortcut, bool mayRegister)
{
    slot.shortcut = shortcut;
    if (m_suspended != 0)
        return;
    // Only the four modifiers take part in a global shortcut; Caps Lock and the like never do.
    std::optional<KeyShortcut> wanted = shortcut;
    if (wanted)
        wanted->modifiers &= keys::ModifierFlags;
    if (!wanted || !mayRegister) {
        unregisterIn(slot);
        setConflict(slot, false);
        return;
    }
    if (slot.live == wanted) {
        setConflict(slot, false);
        return;
    }
    // The new combination goes under the number the old one does not use; the old one is given back only once
    // the new one holds.
    const int id = slot.live && slot.liveId == slot.baseId ? slot.baseId + changeOffset : slot.baseId;
    if (!m_hotKeys.registerHotKey(id, int(wanted->keyCode), wanted->modifiers)) {
        restoreHeld(slot);
        setConflict(slot, true);
        return;
    }
    unregisterIn(slot);
    slot.live = wanted;
    slot.liveId = id;
    setConflict(slot, false);
}

void SearchHotKey::unregisterIn(Registration& slot)
{
    if (!slot.live)
        return;
    m_hotKeys.unregisterHotKey(slot.liveId);
    slot.live.reset();
}

// A recording gave the old combination back; when its result cannot be registered, the old one works again.
void SearchHotKey::restoreHeld(Registration& slot)
{
    if (slot.live || !slot.held)
        return;
    if (m_hotKeys.registerHotKey(slot.baseId, int(slot.held->keyCode), slot.held->modifiers)) {
        slot.live = slot.held;
        slot.liveId = slot.baseId;
    }
}

void SearchHotKey::setConflict(Registration& slot, bool value)
{
    if (slot.conflict == value)
        return;
    slot.conflict = value;
    Q_EMIT(this->*slot.conflictChanged)();
}

void SearchHotKey::installHandler()
{
    if (m_handlerInstalled)
        return;
    m_hotKeys.setHandler([this](int id) { fire(id); });
    m_handlerInstalled = true;
}

void SearchHotKey::fire(int number)
{
    if (number == clipboardId || number == clipboardId + changeOffset)
        Q_EMIT clipboardPressed();
    else
        Q_EMIT pressed();
}

void SearchHotKey::suspend()
{
    if (m_suspended++ != 0)
        return;
    for (Registration* slot : {&m_search, &m_clipboard}) {
        slot->held = slot->live;
        unregisterIn(*slot);
    }
}

void SearchHotKey::resume()
{
    m_suspended = std::max(m_suspended - 1, 0);
    if (m_suspended != 0)
        return;
    registerShortcut(m_search.shortcut);
    registerClipboard(m_clipboard.shortcut);
    m_search.held.reset();
    m_clipboard.held.reset();
}

} // namespace zv
