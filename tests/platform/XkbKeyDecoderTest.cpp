#include "platform/x11/XkbKeyDecoder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using namespace zv;

namespace {

// X key codes of the evdev keymaps (the kernel's code plus 8) and the core state bits.
constexpr int Apostrophe = 48, E = 26, A = 38, U = 30, Q = 24, Space = 65, LeftShift = 50, RightAlt = 108;
constexpr unsigned ShiftState = 0x1;

struct Press
{
    int key;
    unsigned state = 0;
};

struct KeymapDeleter
{
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapDeleter>;

struct ContextDeleter
{
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};

// Keymaps compiled from names, as the server's would be for `setxkbmap LAYOUT VARIANT -option OPTIONS`.
class XkbKeyDecoderTest : public ::testing::Test
{
protected:
    Keymap keymap(const char* layout, const char* variant = "", const char* options = "")
    {
        const xkb_rule_names names {"evdev", "pc105", layout, variant, options};
        return Keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    static QStringList type(XkbKeyDecoder& decoder, xkb_keymap* map, const QList<Press>& presses)
    {
        QStringList texts;
        for (const Press& press : presses)
            texts.append(decoder.textForPress(map, press.key, press.state));
        return texts;
    }

    std::unique_ptr<xkb_context, ContextDeleter> context {xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
};

TEST_F(XkbKeyDecoderTest, DeadKeysAndComposeSequencesGiveTheComposedText)
{
    const struct
    {
        const char* name;
        const char* layout;
        const char* variant;
        const char* options;
        QList<Press> presses;
        QStringList texts;
    } cases[] = {
        {"dead acute then e", "us", "intl", "", {{Apostrophe}, {E}}, {"", "é"}},
        {"dead acute then Shift-E", "us", "intl", "", {{Apostrophe}, {E, ShiftState}}, {"", "É"}},
        {"Shift pressed inside the sequence",
         "us",
         "intl",
         "",
         {{Apostrophe}, {LeftShift}, {E, ShiftState}},
         {"", "", "É"}},
        {"dead diaeresis then u", "us", "intl", "", {{Apostrophe, ShiftState}, {U}}, {"", "ü"}},
        {"dead acute then space types the apostrophe", "us", "intl", "", {{Apostrophe}, {Space}}, {"", "'"}},
        {"a key outside the sequence drops both", "us", "intl", "", {{Apostrophe}, {Q}, {A}}, {"", "", "a"}},
        {"Spanish dead acute then a", "es", "", "", {{Apostrophe}, {A}}, {"", "á"}},
        {"Compose key, apostrophe, e", "us", "", "compose:ralt", {{RightAlt}, {Apostrophe}, {E}}, {"", "", "é"}},
        {"plain keys", "us", "intl", "", {{A}, {E, ShiftState}, {Space}}, {"a", "E", " "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Keymap map = keymap(c.layout, c.variant, c.options);
        ASSERT_TRUE(map);
        XkbKeyDecoder decoder(context.get(), "en_US.UTF-8");
        ASSERT_TRUE(decoder.hasComposeTable());
        EXPECT_EQ(type(decoder, map.get(), c.presses), c.texts);
    }
}

// An unfinished sequence shows nothing in an application, yet a Delete press goes to it: whoever counts the
// characters to delete must know it is there, and whether a Space press would finish it with one character.
TEST_F(XkbKeyDecoderTest, EachPressTellsWhatItLeavesOfASequence)
{
    using Sequence = TapEvent::Sequence;
    constexpr int GermanDeadAcute = 21; // the key right of ß
    const struct
    {
        const char* name;
        const char* layout;
        const char* variant;
        const char* options;
        QList<Press> presses;
        QList<Sequence> sequences;
    } cases[] = {
        {"German dead acute, then e", "de", "", "", {{GermanDeadAcute}, {E}}, {Sequence::Pending, Sequence::Clear}},
        {"German dead grave with Shift, then a",
         "de",
         "",
         "",
         {{GermanDeadAcute, ShiftState}, {A}},
         {Sequence::Pending, Sequence::Clear}},
        {"Shift inside the sequence leaves it",
         "us",
         "intl",
         "",
         {{Apostrophe}, {LeftShift}, {E, ShiftState}},
         {Sequence::Pending, Sequence::Unchanged, Sequence::Clear}},
        {"a key that breaks it", "us", "intl", "", {{Apostrophe}, {Q}}, {Sequence::Pending, Sequence::Clear}},
        {"Compose key: Space does not finish the sequence",
         "us",
         "",
         "compose:ralt",
         {{RightAlt}, {Apostrophe}, {E}},
         {Sequence::Open, Sequence::Open, Sequence::Clear}},
        {"plain keys and a modifier outside any sequence",
         "de",
         "",
         "",
         {{A}, {LeftShift}, {E, ShiftState}},
         {Sequence::Clear, Sequence::Clear, Sequence::Clear}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Keymap map = keymap(c.layout, c.variant, c.options);
        ASSERT_TRUE(map);
        XkbKeyDecoder decoder(context.get(), "en_US.UTF-8");
        QList<Sequence> sequences;
        for (const Press& press : c.presses) {
            decoder.textForPress(map.get(), press.key, press.state);
            sequences.append(decoder.lastSequence());
        }
        EXPECT_EQ(sequences, c.sequences);
    }
    // A reset forgets the sequence.
    const Keymap german = keymap("de");
    XkbKeyDecoder decoder(context.get(), "en_US.UTF-8");
    decoder.textForPress(german.get(), GermanDeadAcute, 0);
    decoder.reset();
    EXPECT_EQ(decoder.lastSequence(), Sequence::Clear);
}

TEST_F(XkbKeyDecoderTest, TheTableOfTheCLocaleComposesToo)
{
    // The table of an unset locale is written in Latin-1 escapes, unlike the UTF-8 locales' tables.
    const Keymap intl = keymap("us", "intl");
    XkbKeyDecoder decoder(context.get(), "C");
    ASSERT_TRUE(decoder.hasComposeTable());
    EXPECT_EQ(type(decoder, intl.get(), {{Apostrophe}, {E}}), (QStringList {"", "é"}));
}

TEST_F(XkbKeyDecoderTest, ResetAndANewKeymapDropAHalfTypedSequence)
{
    const Keymap intl = keymap("us", "intl");
    const Keymap spanish = keymap("es");
    XkbKeyDecoder decoder(context.get(), "en_US.UTF-8");

    EXPECT_EQ(type(decoder, intl.get(), {{Apostrophe}}), QStringList {""});
    decoder.reset();
    EXPECT_EQ(type(decoder, intl.get(), {{E}}), QStringList {"e"});

    EXPECT_EQ(type(decoder, intl.get(), {{Apostrophe}}), QStringList {""});
    EXPECT_EQ(type(decoder, spanish.get(), {{A}}), QStringList {"a"});
}

TEST_F(XkbKeyDecoderTest, WithoutAComposeTableEveryKeyTypesItsOwnCharacter)
{
    const Keymap intl = keymap("us", "intl");
    XkbKeyDecoder decoder(context.get(), "xx_NOWHERE.UTF-8");
    EXPECT_FALSE(decoder.hasComposeTable());
    EXPECT_EQ(type(decoder, intl.get(), {{Apostrophe}, {E}}), (QStringList {"", "e"}));
    EXPECT_EQ(XkbKeyDecoder::plainText(intl.get(), E, ShiftState), "E");
}

TEST(XkbKeyDecoder, ComposeLocaleIsReadAsTheCLibraryReadsLC_CTYPE)
{
    const struct
    {
        const char* all;
        const char* ctype;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8"},
        {"", "fr_FR.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8"},
        {"", "", "es_ES.UTF-8", "es_ES.UTF-8"},
        {"", "", "", "C"},
    };
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_CTYPE"), qgetenv("LANG")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        qputenv("LC_ALL", c.all);
        qputenv("LC_CTYPE", c.ctype);
        qputenv("LANG", c.lang);
        EXPECT_EQ(XkbKeyDecoder::composeLocale(), c.expected);
    }
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_CTYPE", saved[1]);
    qputenv("LANG", saved[2]);
}

} // namespace
