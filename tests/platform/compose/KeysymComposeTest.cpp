#include "platform/compose/KeysymCompose.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::test {
namespace {

using Step = KeysymCompose::Step;

// One key of a sequence, what the composer says of it and, when it completes one, the text it types.
struct Fed
{
    xkb_keysym_t keysym;
    Step step;
    const char* text = "";
};

TEST(KeysymCompose, ResolvesDeadKeysAndComposeSequencesOfTheLocalesTable)
{
    const struct
    {
        const char* name;
        std::vector<Fed> keys;
    } cases[] = {
        {"a plain key", {{XKB_KEY_a, Step::Plain}}},
        {"dead key, then a letter", {{XKB_KEY_dead_acute, Step::Composing}, {XKB_KEY_e, Step::Composed, "é"}}},
        {"Compose sequence",
         {{XKB_KEY_Multi_key, Step::Composing}, {XKB_KEY_o, Step::Composing}, {XKB_KEY_c, Step::Composed, "©"}}},
        {"a modifier inside a sequence is no part of it",
         {{XKB_KEY_dead_acute, Step::Composing}, {XKB_KEY_Shift_L, Step::Plain}, {XKB_KEY_E, Step::Composed, "É"}}},
        {"a key outside the sequence breaks it",
         {{XKB_KEY_dead_acute, Step::Composing}, {XKB_KEY_q, Step::Cancelled}, {XKB_KEY_q, Step::Plain}}},
        {"after a composed character the next key is plain",
         {{XKB_KEY_dead_grave, Step::Composing}, {XKB_KEY_a, Step::Composed, "à"}, {XKB_KEY_a, Step::Plain}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeysymCompose compose(QByteArrayLiteral("en_US.UTF-8"));
        for (const Fed& key : c.keys) {
            EXPECT_EQ(compose.feed(key.keysym), key.step) << "keysym " << key.keysym;
            EXPECT_EQ(compose.text(), QString::fromUtf8(key.text));
        }
    }
}

TEST(KeysymCompose, AResetDropsTheSequenceUnderWay)
{
    KeysymCompose compose(QByteArrayLiteral("en_US.UTF-8"));
    ASSERT_EQ(compose.feed(XKB_KEY_dead_acute), Step::Composing);
    ASSERT_TRUE(compose.isComposing());
    compose.reset();
    EXPECT_FALSE(compose.isComposing());
    EXPECT_EQ(compose.feed(XKB_KEY_e), Step::Plain);
}

} // namespace
} // namespace zv::test
