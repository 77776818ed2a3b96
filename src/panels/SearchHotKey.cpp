#include "SearchHotKey.h"

#include "platform/HotKeys.h"

#include <algorithm>

namespace zv {

SearchHotKey::SearchHotKey(HotKeys& hotKeys, QObject* parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
{ }

SearchHotKey::Slot SearchHotKey::searchSlot()
{
    return {searchId, m_shortcut, m_searchRegistered, m_hasConflict, &SearchHotKey::hasConflictChanged};
}

SearchHotKey::Slot SearchHotKey::clipboardSlot()
{
    return {clipboardId, m_clipboardShortcut, m_clipboardRegistered, m_clipboardHasConflict,
            &SearchHotKey::clipboardHasConflictChanged};
}

void SearchHotKey::registerShortcut(const std::optional<KeyShortcut>& shortcut)
{
    registerIn(searchSlot(), shortcut, true);
}

void SearchHotKey::registerClipboard(const std::optional<KeyShortcut>& shortcut)
{
    registerIn(clipboardSlot(), shortcut, m_handlerInstalled);
}

void SearchHotKey::registerIn(Slot slot, const std::optional<KeyShortcut>& shortcut, bool mayRegister)
{
    slot.shortcut = shortcut;
    if (m_suspended != 0)
        return;
    unregisterIn(slot);
    setConflict(slot, false);
    if (!shortcut || !mayRegister)
        return;
    // Only the four modifiers take part in a global shortcut; Caps Lock and the like never do.
    const quint64 flags = shortcut->modifiers & keys::ModifierFlags;
    if (m_hotKeys.registerHotKey(slot.id, int(shortcut->keyCode), flags))
        slot.registered = true;
    else
        setConflict(slot, true);
}

void SearchHotKey::unregisterIn(Slot slot)
{
    if (!slot.registered)
        return;
    m_hotKeys.unregisterHotKey(slot.id);
    slot.registered = false;
}

void SearchHotKey::setConflict(Slot slot, bool value)
{
    if (slot.conflict == value)
        return;
    slot.conflict = value;
    Q_EMIT(this->*slot.changed)();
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
    if (number == clipboardId)
        Q_EMIT clipboardPressed();
    else
        Q_EMIT pressed();
}

void SearchHotKey::suspend()
{
    ++m_suspended;
    unregisterIn(searchSlot());
    unregisterIn(clipboardSlot());
}

void SearchHotKey::resume()
{
    m_suspended = std::max(m_suspended - 1, 0);
    if (m_suspended != 0)
        return;
    registerShortcut(m_shortcut);
    registerClipboard(m_clipboardShortcut);
}

} // namespace zv
