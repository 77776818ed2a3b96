#include "preferences/KeyShortcut.h"
#include "support/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

constexpr quint64 shift = KeyShortcut::shift, control = KeyShortcut::control, option = KeyShortcut::option,
                  command = KeyShortcut::command;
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
        {49, option, QStringLiteral("⌥Space"), QStringLiteral(" ")},
        {49, option | shift, QStringLiteral("⌥⇧Space"), QStringLiteral(" ")},
        {40, command | shift, QStringLiteral("⇧⌘K"), QStringLiteral("k")},
        // The symbols keep their fixed order whatever bits are set.
        {36, command | shift | option | control, QStringLiteral("⌃⌥⇧⌘↩"), QStringLiteral("\r")},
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
        {49, option, QStringLiteral("Alt+Space")},
        {49, option | shift, QStringLiteral("Alt+Shift+Space")},
        // Command is the Ctrl key and Control the Super key; the order is the desktop's whatever bits are set.
        {49, command | shift, QStringLiteral("Ctrl+Shift+Space")},
        {36, control | shift | option | command, QStringLiteral("Ctrl+Alt+Shift+Super+Return")},
        {40, command, QStringLiteral("Ctrl+K")},
        {49, capsLock | functionKeyBit, QStringLiteral("Space")},
        {122, 0, QStringLiteral("F1")},
        {53, control, QStringLiteral("Super+Esc")},
        {51, option, QStringLiteral("Alt+Backspace")},
        {117, 0, QStringLiteral("Del")},
        {116, shift, QStringLiteral("Shift+PgUp")},
        {123, command, QStringLiteral("Ctrl+Left")},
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

TEST(KeyShortcut, CarbonModifiers)
{
    EXPECT_EQ(KeyShortcut::carbonModifiers(command | option), 0x900u);
    EXPECT_EQ(KeyShortcut::carbonModifiers(control | shift), 0x1200u);
    EXPECT_EQ(KeyShortcut::carbonModifiers(capsLock | functionKeyBit), 0u);
    EXPECT_EQ(KeyShortcut::carbonModifiers(control | option | shift | command | capsLock), 0x1B00u);
}

TEST(KeyShortcut, JsonForm)
{
    const KeyShortcut optionSpace {49, option};
    EXPECT_EQ(optionSpace.toJson(), QByteArray(R"({"keyCode":49,"modifiers":524288})"));
    EXPECT_EQ(KeyShortcut::fromJson(optionSpace.toJson()), optionSpace);

    struct Case
    {
        const char* json;
        std::optional<KeyShortcut> expected;
    };
    const Case cases[] = {
        {R"({"keyCode":49,"modifiers":524288,"extra":"x"})", optionSpace},
        {R"({"modifiers":524288,"keyCode":40.0})", KeyShortcut {40, option}},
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
