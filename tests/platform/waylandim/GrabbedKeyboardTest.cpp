#include "platform/waylandim/GrabbedKeyboard.h"
#include "platform/KeyCodes.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace zv::test {
namespace {

// evdev codes of the US keyboard.
constexpr quint32 keyA = 30, keyE = 18, keyO = 24, keyC = 46, keyX = 45, keyApostrophe = 40, keyRightAlt = 100,
                  keyBackSpace = 14;
constexpr quint32 shiftMask = 1; // Shift is the first modifier of every XKB keymap

QByteArray keymapText(const char* layout, const char* variant, const char* options)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names {"evdev", "pc105", layout, variant, options};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    const QByteArray result(text);
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return result;
}

// The keyboard with the compositor's side and the handler recorded: what went out to the field ("down 30",
// "up 30", "mods 1", "commit é") and what the handler was asked ("A shift").
struct Rig
{
    QStringList out;
    QStringList asked;
    QSet<QString> used; // the texts the handler keeps from the field
    QList<InputMethodKey> keptKeys;
    std::unique_ptr<GrabbedKeyboard> keyboard;
    InputMethodEngine::Handler handler = [this](const InputMethodEvent& event) {
        const InputMethodKey& key = event.key;
        asked.append(key.text + (key.flags & keys::ShiftFlag ? QStringLiteral(" shift") : QString()) +
                     (key.flags & keys::CtrlFlag ? QStringLiteral(" ctrl") : QString()));
        if (!used.contains(key.text))
            return false;
        keptKeys.append(key);
        return true;
    };

    explicit Rig(const char* variant = "", const char* options = "")
    {
        keyboard = std::make_unique<GrabbedKeyboard>(
            GrabbedKeyboard::Ports {
                [this](quint32, quint32 key, bool pressed) {
                    out.append(QStringLiteral("%1 %2").arg(pressed ? "down" : "up").arg(key));
                },
                [this](const GrabbedKeyboard::Modifiers& m) { out.append(QStringLiteral("mods %1").arg(m.depressed)); },
                [this](const QString& text) { out.append(QStringLiteral("commit ") + text); },
            },
            QByteArrayLiteral("en_US.UTF-8"));
        EXPECT_TRUE(keyboard->setKeymap(keymapText("us", variant, options)));
    }

    void tap(quint32 key)
    {
        keyboard->key(0, key, true, handler);
        keyboard->key(0, key, false, handler);
    }
    void shift(bool down) { keyboard->setModifiers({down ? shiftMask : 0, 0, 0, 0}); }
};

TEST(GrabbedKeyboardTest, KeysTheHandlerDoesNotUsePassUntouchedAndUsedOnesStayWithTheirRelease)
{
    struct Case
    {
        const char* name;
        const char* variant;
        const char* options;
        bool active;
        QSet<QString> used;
        std::function<void(Rig&)> typing;
        QStringList out;
        QStringList asked;
    };
    const QList<Case> cases {
        {"no field: every key passes, none is asked about",
         "",
         "",
         false,
         {"a"},
         [](Rig& r) { r.tap(keyA); },
         {"down 30", "up 30"},
         {}},
        {"an unused key passes", "", "", true, {}, [](Rig& r) { r.tap(keyA); }, {"down 30", "up 30"}, {"a"}},
        {"a used key stays, its release too",
         "",
         "",
         true,
         {"x"},
         [](Rig& r) {
             r.tap(keyA);
             r.tap(keyX);
         },
         {"down 30", "up 30"},
         {"a", "x"}},
        {"Shift: the layout's capital, the modifiers passed",
         "",
         "",
         true,
         {},
         [](Rig& r) {
             r.shift(true);
             r.tap(keyA);
             r.shift(false);
         },
         {"mods 1", "down 30", "up 30", "mods 0"},
         {"A shift"}},
        {"a key held over the field's arrival: its release still passes",
         "",
         "",
         false,
         {},
         [](Rig& r) {
             r.keyboard->key(0, keyA, true, r.handler);
             r.keyboard->setActive(true);
             r.keyboard->key(0, keyA, false, r.handler);
         },
         {"down 30", "up 30"},
         {}},
        {"dead key: the composed character is asked about and committed",
         "intl",
         "",
         true,
         {},
         [](Rig& r) {
             r.tap(keyApostrophe);
             r.tap(keyE);
         },
         {"commit é"},
         {"é"}},
        {"dead key completing a used text: nothing goes out",
         "intl",
         "",
         true,
         {"é"},
         [](Rig& r) {
             r.tap(keyApostrophe);
             r.tap(keyE);
         },
         {},
         {"é"}},
        {"Compose sequence",
         "",
         "compose:ralt",
         true,
         {},
         [](Rig& r) {
             r.tap(keyRightAlt);
             r.tap(keyO);
             r.tap(keyC);
         },
         {"commit ©"},
         {"©"}},
        {"no field: the dead key is the toolkit's",
         "intl",
         "",
         false,
         {},
         [](Rig& r) {
             r.tap(keyApostrophe);
             r.tap(keyE);
         },
         {"down 40", "up 40", "down 18", "up 18"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.variant, c.options);
        rig.used = c.used;
        rig.keyboard->setActive(c.active);
        c.typing(rig);
        EXPECT_EQ(rig.out, c.out);
        EXPECT_EQ(rig.asked, c.asked);
    }
}

// A key kept back while Shift was down goes out later with Shift, whatever the user holds by then; the engine's
// own keys carry the modifiers they are posted with.
TEST(GrabbedKeyboardTest, KeysKeptBackAndPostedGoOutWithTheirOwnModifiers)
{
    Rig rig;
    rig.keyboard->setActive(true);
    rig.used = {"A"};
    rig.shift(true);
    rig.tap(keyA);
    rig.shift(false);
    ASSERT_EQ(rig.keptKeys.size(), 1);
    rig.out.clear();
    rig.keyboard->replay(rig.keptKeys.first());
    rig.keyboard->post(keyBackSpace, 0);
    rig.keyboard->post(keyA, keys::ShiftFlag);
    EXPECT_EQ(rig.out,
              (QStringList {"mods 1", "down 30", "up 30", "mods 0", "down 14", "up 14", "mods 1", "down 30", "up 30",
                            "mods 0"}));
}

// The keys after which a field reports a change of its own: everything but typing a character and the modifiers.
TEST(GrabbedKeyboardTest, TellsTheKeysThatMoveTheCaretOrChangeTheTextBeyondTyping)
{
    constexpr quint32 keyLeftShift = 42, keyLeft = 105;
    const struct
    {
        const char* name;
        quint32 key;
        quint32 depressed;
        bool moves;
    } cases[] = {
        {"a letter", keyA, 0, false},
        {"a capital", keyA, shiftMask, false},
        {"Shift itself", keyLeftShift, 0, false},
        {"BackSpace", keyBackSpace, 0, true},
        {"an arrow", keyLeft, 0, true},
        {"Ctrl+A", keyA, 1u << 2, true}, // Control is the third modifier of every XKB keymap
    };
    Rig rig;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.keyboard->setModifiers({c.depressed, 0, 0, 0});
        EXPECT_EQ(rig.keyboard->movesCaretOrText(c.key), c.moves);
    }
}

// A kept-back composed character goes in as text: no key of the keymap types it.
TEST(GrabbedKeyboardTest, AKeptBackComposedCharacterIsReplayedAsText)
{
    Rig rig("intl");
    rig.keyboard->setActive(true);
    rig.used = {"é"};
    rig.tap(keyApostrophe);
    rig.tap(keyE);
    ASSERT_EQ(rig.keptKeys.size(), 1);
    rig.keyboard->replay(rig.keptKeys.first());
    EXPECT_EQ(rig.out, QStringList {"commit é"});
}

} // namespace
} // namespace zv::test
