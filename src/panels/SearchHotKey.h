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
// preferences; shortcut recorders suspend both while they record. A change registers the new combination before
// it gives the old one back, so that a combination another application holds leaves the old one working.
class SearchHotKey : public QObject
{
    Q_OBJECT
public:
    static constexpr int searchId = 1;
    static constexpr int clipboardId = 2;
    // While a change is made, the new combination is taken under the other number of its pair (11, 12), so the
    // two never share one number.
    static constexpr int changeOffset = 10;

    explicit SearchHotKey(HotKeys& hotKeys, QObject* parent = nullptr);

    bool hasConflict() const { return m_search.conflict; }
    bool clipboardHasConflict() const { return m_clipboard.conflict; }
    std::optional<KeyShortcut> shortcut() const { return m_search.shortcut; }
    std::optional<KeyShortcut> clipboardShortcut() const { return m_clipboard.shortcut; }
    int suspended() const { return m_suspended; }

    // Makes `shortcut` the search hot key, or removes it when none is given. The shortcut is kept also when it
    // cannot be registered now; a failure shows in hasConflict, and the combination registered before stays
    // registered until another one is.
    void registerShortcut(const std::optional<KeyShortcut>& shortcut);
    // The same for the clipboard hot key, which registers nothing until the press handler is installed.
    void registerClipboard(const std::optional<KeyShortcut>& shortcut);
    // Start-up: from now on presses reach fire().
    void installHandler();
    // Announces the press of a hot-key number: the clipboard's (2 or 12), any other the search's.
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
    // One of the two hot keys: the shortcut the preferences gave, and the combination registered for it, if any.
    struct Registration
    {
        Registration(int id, void (SearchHotKey::*changed)())
            : baseId(id)
            , conflictChanged(changed)
        { }

        int baseId;
        void (SearchHotKey::*conflictChanged)();
        std::optional<KeyShortcut> shortcut;
        std::optional<KeyShortcut> live; // the combination registered now
        int liveId = 0;
        std::optional<KeyShortcut> held; // the one registered when a recording suspended it

        bool conflict = false;
    };
    void registerIn(Registration& slot, const std::optional<KeyShortcut>& shortcut, bool mayRegister);
    void unregisterIn(Registration& slot);
    void restoreHeld(Registration& slot);
    void setConflict(Registration& slot, bool value);

    HotKeys& m_hotKeys;
    Registration m_search {searchId, &SearchHotKey::hasConflictChanged};
    Registration m_clipboard {clipboardId, &SearchHotKey::clipboardHasConflictChanged};
    bool m_handlerInstalled = false;
    int m_suspended = 0;
};

} // namespace zv
