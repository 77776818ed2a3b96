#pragma once

#include <QByteArray>
#include <QString>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace zv {

// Dead keys and Compose sequences over keysyms, through the compose table of the user's locale, as an input
// method engine must resolve them itself: the engine takes the place of the toolkit's own simple input method.
class KeysymCompose
{
public:
    enum class Step {
        // The key is no part of a sequence: it types its own character.
        Plain,
        // The key begins or continues a sequence and types nothing yet.
        Composing,
        // The key completes a sequence: text() is what it types.
        Composed,
        // The key broke a sequence; it is dropped with it, as the X input method does.
        Cancelled,
    };

    // `locale` picks the table (composeLocale() for the user's); without a table every key is Plain.
    explicit KeysymCompose(const QByteArray& locale);
    ~KeysymCompose();
    KeysymCompose(const KeysymCompose&) = delete;
    KeysymCompose& operator=(const KeysymCompose&) = delete;

    Step feed(xkb_keysym_t keysym);
    QString text() const { return m_text; }
    bool isComposing() const;
    void reset();

    // The locale whose compose table applies, in the order the C library reads it: LC_ALL, LC_CTYPE, LANG; "C"
    // when none is set.
    static QByteArray composeLocale();

private:
    xkb_context* m_context = nullptr;
    xkb_compose_table* m_table = nullptr;
    xkb_compose_state* m_state = nullptr;
    QString m_text;
};

} // namespace zv
