#pragma once

#include "platform/KeyEventTap.h"

#include <QByteArray>
#include <QString>

#include <vector>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace zv {

// The text that the user's key presses type, as an application's input method gives it: the keymap's character
// of each key, with dead keys and Compose sequences resolved through the compose table of the user's locale. A
// dead key or Compose key that starts or continues a sequence types nothing; the key that completes it types the
// composed text. Text from input method frameworks (IBus, Fcitx) never passes through here.
class XkbKeyDecoder
{
public:
    // `locale` picks the compose table (composeLocale() for the user's); without a table every key types its own
    // character.
    XkbKeyDecoder(xkb_context* context, const QByteArray& locale);
    ~XkbKeyDecoder();
    XkbKeyDecoder(const XkbKeyDecoder&) = delete;
    XkbKeyDecoder& operator=(const XkbKeyDecoder&) = delete;

    bool hasComposeTable() const { return m_compose != nullptr; }

    // The text of the user's press of `xKeyCode` with `eventState` (a core event's state: modifiers in bits 0-7,
    // the XKB group in bits 13-14), at most 8 UTF-16 units, going on with a sequence begun by earlier presses.
    QString textForPress(xkb_keymap* keymap, int xKeyCode, unsigned eventState);
    // What the last press given to textForPress did to a sequence.
    TapEvent::Sequence lastSequence() const { return m_lastSequence; }
    // Forgets a sequence begun but not finished (the user clicked elsewhere, the keymap changed).
    void reset();

    // What the key types by itself, ignoring any sequence: for keys that the user did not type.
    static QString plainText(xkb_keymap* keymap, int xKeyCode, unsigned eventState);
    // The locale whose compose table applies, in the order the C library reads it: LC_ALL, LC_CTYPE, LANG; "C"
    // when none is set.
    static QByteArray composeLocale();

private:
    void useKeymap(xkb_keymap* keymap);
    TapEvent::Sequence unfinishedSequence() const;

    xkb_compose_table* m_compose = nullptr;
    xkb_compose_state* m_sequence = nullptr;
    xkb_keymap* m_keymap = nullptr; // the keymap of the sequence begun, held so that a new one is told apart
    std::vector<xkb_keysym_t> m_unfinished; // the keysyms of the sequence begun
    TapEvent::Sequence m_lastSequence = TapEvent::Sequence::Clear;
};

} // namespace zv
