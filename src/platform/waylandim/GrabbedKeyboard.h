#pragma once

#include "platform/InputMethodEngine.h"
#include "platform/compose/KeysymCompose.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>

#include <xkbcommon/xkbcommon.h>

namespace zv {

// The keyboard an input method grabs from the compositor, turned into the keys of InputMethodEngine: the raw key
// codes become keysyms and text through the user's own keymap (the one the compositor hands over with the grab),
// dead keys and Compose sequences are resolved here, and every key the handler does not use goes back out to the
// field untouched, its release with it. Knows nothing of Wayland: the protocol side feeds it and sends what it
// hands out.
class GrabbedKeyboard
{
public:
    // The modifier state as the compositor reports it.
    struct Modifiers
    {
        quint32 depressed = 0;
        quint32 latched = 0;
        quint32 locked = 0;
        quint32 group = 0;

        bool operator==(const Modifiers&) const = default;
    };

    struct Ports
    {
        // A key for the field as the compositor gave it (evdev code, pressed or released). Required.
        std::function<void(quint32 time, quint32 key, bool pressed)> passKey;
        // The modifier state for the field. Required.
        std::function<void(const Modifiers&)> passModifiers;
        // Text a key typed that no single key of the keymap types (a composed character). Required.
        std::function<void(const QString&)> commitText;
    };

    // `composeLocale` picks the compose table (KeysymCompose::composeLocale() for the user's).
    GrabbedKeyboard(Ports ports, const QByteArray& composeLocale);
    ~GrabbedKeyboard();
    GrabbedKeyboard(const GrabbedKeyboard&) = delete;
    GrabbedKeyboard& operator=(const GrabbedKeyboard&) = delete;

    // The keymap in XKB's text form; false when it does not compile, and keys then pass untouched.
    bool setKeymap(const QByteArray& keymap);
    void setModifiers(const Modifiers& modifiers);
    // Whether a text field wants the input method now: without one every key passes untouched, and the field's
    // toolkit resolves dead keys itself.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Ends a dead key or Compose sequence begun (the field changed, or its text was reset by the user).
    void resetCompose();

    // Whether the key, with the modifiers now held, does more than type a character or change the modifiers: a
    // field's toolkit treats it as a change of its own (BackSpace, arrows, Ctrl+A).
    bool movesCaretOrText(quint32 key) const;

    // A key from the compositor. `handler` answers keys in a field; a key it uses, and its release, stay here.
    void key(quint32 time, quint32 key, bool pressed, const InputMethodEngine::Handler& handler);

    // A key kept back before, sent to the field now with the modifiers it was typed with.
    void replay(const InputMethodKey& key);
    // A key of the engine's own (BackSpace, Left) with the modifiers of `flags`, pressed and released.
    void post(quint32 evdevKey, quint64 flags);

private:
    bool handleKey(quint32 time, quint32 key, const InputMethodEngine::Handler& handler);
    Modifiers modifiersFor(quint64 flags) const;
    void pressAndRelease(quint32 key, const Modifiers& modifiers);

    Ports m_ports;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    KeysymCompose m_compose;
    Modifiers m_modifiers;
    bool m_active = false;
    // Keys whose press stayed here: their release stays too.
    QSet<quint32> m_kept;
    quint32 m_lastTime = 0;
};

} // namespace zv
