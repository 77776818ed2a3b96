#pragma once

#include "preferences/KeyShortcut.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zv {

class HotKeys;

// The two global shortcuts: the search shortcut toggles the search panel, the clipboard shortcut the history
// panel. Registers them, remembers for each whether the last registration failed (another application holds the
// combination), and turns a press into one of the two actions. Which shortcut is current is decided by the
// preferences; shortcut recorders suspend both while they record.
class SearchHotKey : public QObject
{
    Q_OBJECT
public:
    static constexpr int searchId = 1;
    static constexpr int clipboardId = 2;

    explicit SearchHotKey(HotKeys& hotKeys, QObject* parent = nullptr);

    bool hasConflict() const { return m_hasConflict; }
    bool clipboardHasConflict() const { return m_clipboardHasConflict; }
    std::optional<KeyShortcut> shortcut() const { return m_shortcut; }
    std::optional<KeyShortcut> clipboardShortcut() const { return m_clipboardShortcut; }
    int suspended() const { return m_suspended; }
    bool isHandlerInstalled() const { return m_handlerInstalled; }
    bool isSearchRegistered() const { return m_searchRegistered; }
    bool isClipboardRegistered() const { return m_clipboardRegistered; }

    // Makes `shortcut` the search hot key, or removes it when none is given. The shortcut is kept also when it
    // cannot be registered now; a failure shows only in hasConflict.
    void registerShortcut(const std::optional<KeyShortcut>& shortcut);
    // The same for the clipboard hot key, which registers nothing until the press handler is installed.
    void registerClipboard(const std::optional<KeyShortcut>& shortcut);
    // Start-up: from now on presses reach fire().
    void installHandler();
    // Announces the press of a hot-key number: 2 the clipboard's, any other the search's.
    void fire(int number);

    // A shortcut recording starts: both hot keys are given back, flags and stored shortcuts stay.
    void suspend();
    // A recording ends; after the last one both stored shortcuts are registered again and the flags set anew.
    void resume();

Q_SIGNALS:
    // The search hot key, and the clipboard history's, was pressed.
    void pressed();
    void clipboardPressed();
    void hasConflictChanged();
    void clipboardHasConflictChanged();

private:
    struct Slot
    {
        int id;
        std::optional<KeyShortcut>& shortcut;
        bool& registered;
        bool& conflict;
        void (SearchHotKey::*changed)();
    };
    Slot searchSlot();
    Slot clipboardSlot();
    void registerIn(Slot slot, const std::optional<KeyShortcut>& shortcut, bool mayRegister);
    void unregisterIn(Slot slot);
    void setConflict(Slot slot, bool value);

    HotKeys& m_hotKeys;
    bool m_hasConflict = false;
    bool m_clipboardHasConflict = false;
    std::optional<KeyShortcut> m_shortcut;
    std::optional<KeyShortcut> m_clipboardShortcut;
    bool m_searchRegistered = false;
    bool m_clipboardRegistered = false;
    bool m_handlerInstalled = false;
    int m_suspended = 0;
};

} // namespace zv
