#include "platform/desktop/InputMethodChoice.h"

#include "support/FakeInputMethodEngine.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// IBus where its daemon answers, else the compositor's own input method; the one that started gets the keys and the
// edits, and IBus stops watching for a daemon once the compositor's serves.
TEST(InputMethodChoiceTest, TakesIBusWhereItRunsElseTheCompositorsAndEditsGoToTheOneThatStarted)
{
    const struct
    {
        const char* name;
        bool ibusStarts;
        bool compositorOffered;
        bool compositorStarts;
        bool started;
        const char* serving; // "ibus", "compositor" or "" (none runs)
    } cases[] = {
        {"IBus runs", true, true, true, true, "ibus"},
        {"no IBus: the compositor's", false, true, true, true, "compositor"},
        {"no IBus, a compositor without the protocol", false, true, false, false, ""},
        {"no IBus, an X11 session", false, false, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInputMethodEngine ibus, compositor;
        ibus.canStart = c.ibusStarts;
        compositor.canStart = c.compositorStarts;
        InputMethodChoice choice(ibus, c.compositorOffered ? &compositor : nullptr);
        EXPECT_EQ(choice.start([](const InputMethodEvent&) { return true; }), c.started);
        EXPECT_EQ(ibus.isRunning(), QLatin1String(c.serving) == "ibus");
        EXPECT_EQ(compositor.isRunning(), QLatin1String(c.serving) == "compositor");
        EXPECT_EQ(choice.isRunning(), c.started);
        choice.commit(QStringLiteral("hi"));
        EXPECT_EQ(ibus.edits, QLatin1String(c.serving) == "compositor" ? QStringList {} : QStringList {"commit hi"});
        EXPECT_EQ(compositor.edits,
                  QLatin1String(c.serving) == "compositor" ? QStringList {"commit hi"} : QStringList {});
        choice.stop();
        EXPECT_FALSE(ibus.isRunning() || compositor.isRunning());
    }
}

// Whoever reads the choice's answers hears of the engine that serves, and of the switch from one to the other; an
// engine that does not serve says nothing through it.
TEST(InputMethodChoiceTest, SaysWhenTheServingEnginesAnswersMayChange)
{
    FakeInputMethodEngine ibus, compositor;
    ibus.canStart = false;
    InputMethodChoice choice(ibus, &compositor);
    QList<bool> chosenAtEachNotice;
    QObject::connect(&choice, &InputMethodEngine::changed, [&] { chosenAtEachNotice.append(choice.isChosen()); });

    ASSERT_TRUE(choice.start([](const InputMethodEvent&) { return true; }));
    EXPECT_EQ(chosenAtEachNotice, QList<bool> {true}) << "the compositor's serves";
    ibus.setListed(false);
    EXPECT_EQ(chosenAtEachNotice.size(), 1) << "IBus does not serve";
    compositor.setChosen(false);
    EXPECT_EQ(chosenAtEachNotice, (QList<bool> {true, false}));
    compositor.setChosen(true);
    choice.stop();
    EXPECT_EQ(chosenAtEachNotice.last(), false) << "nothing serves";

    chosenAtEachNotice.clear();
    ibus.canStart = true;
    ASSERT_TRUE(choice.start([](const InputMethodEvent&) { return true; }));
    EXPECT_EQ(chosenAtEachNotice, QList<bool> {true}) << "IBus serves";
    ibus.setChosen(false);
    EXPECT_EQ(chosenAtEachNotice, (QList<bool> {true, false}));
}

} // namespace
} // namespace zv::test
