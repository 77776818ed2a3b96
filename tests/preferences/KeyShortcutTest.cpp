#include "preferences/KeyShortcut.h"
#include "support/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

constexpr quint64 shift = KeyShortcut::shift, super = KeyShortcut::super, alt = KeyShortcut::alt,
                  ctrl = KeyShortcut::ctrl;
constexpr quint64 capsLock = 0x10000, functionKeyBit = 0x800000;

test::FakeKeyboardLayout usLayout()
{
    test::FakeKeyboardLayout layout;
    layout.characters = {{40, QStringLiteral("k")}, {9, QStringLiteral("v")}, {50, QString()}};
    return layout;
}

} // namespace

TEST(KeyShortcut, DisplayTextAndKeyEquivalent)
{
    struct Case
    {
        quint32 keyCode;
        quint64 modifiers;
        QString display;
        QString keyEquivalent;
    };
    const Case cases[] = {
        {49, alt, QStringLiteral("⌥Space"), QStringLiteral(" ")},
        {49, alt | shift, QStringLiteral("⌥⇧Space"), QStringLiteral(" ")},
        {40, ctrl | shift, QStringLiteral("⇧⌘K"), QStringLiteral("k")},
        // The symbols keep their fixed order whatever bits are set.
        {36, ctrl | shift | alt | super, QStringLiteral("⌃⌥⇧⌘↩"), QStringLiteral("\r")},
        {49, capsLock | functionKeyBit, QStringLiteral("Space"), QStringLiteral(" ")},
        {122, 0, QStringLiteral("F1"), QString(QChar(0xF704))},
        {111, 0, QStringLiteral("F12"), QString(QChar(0xF70F))},
        {105, 0, QStringLiteral("F13"), QStringLiteral("f13")},
        {53, 0, QStringLiteral("⎋"), QStringLiteral("⎋")},
        {130, 0, QStringLiteral("#130"), QStringLiteral("#130")},
        {50, 0, QStringLiteral("#50"), QStringLiteral("#50")}, // the layout gives an empty text
        {70000, 0, QStringLiteral("#70000"), QStringLiteral("#70000")},
    };
    const test::FakeKeyboardLayout layout = usLayout();
    for (const Case& c : cases) {
        EXPECT_EQ(KeyShortcut({c.keyCode, c.modifiers}).displayText(&layout), c.display) << c.keyCode;
        EXPECT_EQ(KeyShortcut::keyEquivalent(c.keyCode, &layout), c.keyEquivalent) << c.keyCode;
    }
}

TEST(KeyShortcut, TextSpellsTheShortcutAsTheDesktopDoes)
{
    struct Case
    {
        quint32 keyCode;
        quint64 modifiers;
        QString text;
    };
    const Case cases[] = {
        {49, alt, QStringLiteral("Alt+Space")},
        {49, alt | shift, QStringLiteral("Alt+Shift+Space")},
        // The order is the desktop's whatever bits are set.
        {49, ctrl | shift, QStringLiteral("Ctrl+Shift+Space")},
        {36, super | shift | alt | ctrl, QStringLiteral("Ctrl+Alt+Shift+Super+Return")},
        {40, ctrl, QStringLiteral("Ctrl+K")},
        {49, capsLock | functionKeyBit, QStringLiteral("Space")},
        {122, 0, QStringLiteral("F1")},
        {53, super, QStringLiteral("Super+Esc")},
        {51, alt, QStringLiteral("Alt+Backspace")},
        {117, 0, QStringLiteral("Del")},
        {116, shift, QStringLiteral("Shift+PgUp")},
        {123, ctrl, QStringLiteral("Ctrl+Left")},
        {130, 0, QStringLiteral("#130")},
    };
    const test::FakeKeyboardLayout layout = usLayout();
    for (const Case& c : cases)
        EXPECT_EQ(KeyShortcut({c.keyCode, c.modifiers}).text(&layout), c.text) << c.keyCode;
}

TEST(KeyShortcut, LayoutIsAskedOnEveryCall)
{
    test::FakeKeyboardLayout layout = usLayout();
    EXPECT_EQ(KeyShortcut::keyName(40, &layout), QStringLiteral("K"));
    layout.characters[40] = QStringLiteral("л");
    EXPECT_EQ(KeyShortcut::keyName(40, &layout), QStringLiteral("Л"));
    EXPECT_FALSE(KeyShortcut::layoutCharacter(40, nullptr));
    EXPECT_FALSE(KeyShortcut::layoutCharacter(65536, &layout));
}

TEST(KeyShortcut, JsonForm)
{
    const KeyShortcut altSpace {49, alt};
    EXPECT_EQ(altSpace.toJson(), QByteArray(R"({"keyCode":49,"modifiers":524288})"));
    EXPECT_EQ(KeyShortcut::fromJson(altSpace.toJson()), altSpace);

    struct Case
    {
        const char* json;
        std::optional<KeyShortcut> expected;
    };
    const Case cases[] = {
        {R"({"keyCode":49,"modifiers":524288,"extra":"x"})", altSpace},
        {R"({"modifiers":524288,"keyCode":40.0})", KeyShortcut {40, alt}},
        {R"({"keyCode":49})", std::nullopt},
        {R"({"keyCode":-1,"modifiers":0})", std::nullopt},
        {R"({"keyCode":4294967296,"modifiers":0})", std::nullopt},
        {R"({"keyCode":49.5,"modifiers":0})", std::nullopt},
        {R"({"keyCode":"49","modifiers":0})", std::nullopt},
        {R"([49,524288])", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyShortcut::fromJson(c.json), c.expected) << c.json;
}
