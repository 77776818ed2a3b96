#include "expansion/ExpansionPipeline.h"

#include "EngineRig.h"
#include "platform/KeyCodes.h"
#include "support/FakeKeyboardHold.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;
using Posted = FakeKeyPoster::Posted;

namespace {

struct Overlay
{
    ExpansionEffect effect;
    QString text;
    QString abbreviation;
    bool operator==(const Overlay&) const = default;
};

struct Engine : EngineRig
{
    Engine()
        : EngineRig({.showOverlay =
                         [this](ExpansionEffect e, const QString& t, const QString& a) {
                             overlays.append({e, t, a});
                         },
                     .reduceMotion = [this] { return reduceMotion; }})
    { }

    bool pasted() const { return poster.posted.contains(FakeKeyPoster::paste()); }
    bool typed() const
    {
        return std::any_of(poster.posted.begin(), poster.posted.end(),
                           [](const Posted& p) { return p.kind == Posted::Kind::Text; });
    }

    QList<Overlay> overlays;
    bool reduceMotion = false;
};

} // namespace

TEST(ExpansionPipeline, ChoosesTheEffect)
{
    struct Case
    {
        const char* name;
        ExpansionEffect chosen;
        bool rich, reduceMotion, secure, trusted;
        bool overlay, typed;
    };
    const Case cases[] = {
        {"glide draws and pastes", ExpansionEffect::Glide, false, false, false, true, true, false},
        {"rich never draws", ExpansionEffect::Glide, true, false, false, true, false, false},
        {"reduce motion turns glide off", ExpansionEffect::Glide, false, true, false, true, false, false},
        {"reduce motion keeps the typewriter", ExpansionEffect::Typewriter, false, true, false, true, false, true},
        {"secret input turns everything off", ExpansionEffect::Pop, false, false, true, true, false, false},
        {"secret input refuses the typewriter", ExpansionEffect::Typewriter, false, false, true, true, false, false},
        {"rich is pasted, not typed", ExpansionEffect::Typewriter, true, false, false, true, false, false},
        {"no permission, no typing", ExpansionEffect::Typewriter, false, false, false, false, false, false},
        {"off pastes", ExpansionEffect::Off, false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        Engine e;
        e.preferences.setExpansionAnimation(c.chosen);
        e.reduceMotion = c.reduceMotion;
        e.accessibility.secureInput = c.secure;
        e.accessibility.trusted = c.trusted;
        const Snippet snippet = c.rich ? richSnippet("ab", "Hello") : plainSnippet("ab", "Hel{cursor}lo");
        int completions = 0;

        e.pipeline.performExpansion(
            snippet, "ab", [&] { ++completions; }, ExpansionPipeline::typedAbbreviationDelay);

        EXPECT_EQ(e.overlays.isEmpty(), !c.overlay) << c.name;
        if (c.overlay) {
            EXPECT_EQ(e.overlays.value(0), (Overlay {c.chosen, "Hello", "ab"})) << c.name;
        }
        EXPECT_TRUE(e.poster.posted.isEmpty()) << c.name;
        e.scheduler.advance(0.03);
        EXPECT_EQ(completions, 1) << c.name;
        EXPECT_EQ(e.poster.posted.mid(0, 2), QList<Posted>(2, FakeKeyPoster::key(keys::Delete))) << c.name;
        e.scheduler.advance(1);
        EXPECT_EQ(e.typed(), c.typed) << c.name;
        EXPECT_EQ(e.pasted(), !c.typed) << c.name;
    }
}

TEST(ExpansionPipeline, SearchPanelInsertionDeletesNothing)
{
    Engine e;
    e.pipeline.insertSnippetWithEffect(plainSnippet("ab", "Hello"));
    e.scheduler.advance(0.079);
    EXPECT_TRUE(e.poster.posted.isEmpty());
    e.scheduler.advance(0.001);
    EXPECT_EQ(e.poster.posted, QList<Posted> {FakeKeyPoster::paste()});
}

TEST(ExpansionPipeline, DeletesOnePressPerCharacter)
{
    Engine e;
    e.pipeline.performExpansion(plainSnippet("", "x"), QString::fromUtf8(";👍🏽x"), {}, 0.03);
    e.scheduler.advance(0.03);
    EXPECT_EQ(e.poster.posted.mid(0, 4),
              QList<Posted>({FakeKeyPoster::key(keys::Delete), FakeKeyPoster::key(keys::Delete),
                             FakeKeyPoster::key(keys::Delete), FakeKeyPoster::paste()}));
}

TEST(ExpansionPipeline, SettingsChangedDuringTheDelayDoNotTouchAStartedExpansion)
{
    Engine e;
    e.preferences.setExpansionAnimation(ExpansionEffect::Typewriter);
    e.pipeline.performExpansion(plainSnippet("ab", "Hi"), "ab", {}, 0.03);
    e.preferences.setExpansionAnimation(ExpansionEffect::Off);
    e.scheduler.advance(1);
    EXPECT_TRUE(e.typed());
    EXPECT_FALSE(e.pasted());
}

TEST(ExpansionPipeline, ThePasteboardIsReadDuringTheWaitNotAfterIt)
{
    Engine e;
    e.pasteboard.copyTextFromElsewhere("mine");
    e.pipeline.performExpansion(plainSnippet("ab", "[{clipboard}]"), "ab", {}, 0.03);
    const int readsDuringTheWait = e.pasteboard.itemReads + e.pasteboard.stringReads;
    EXPECT_GT(readsDuringTheWait, 0);
    e.scheduler.advance(0.03);
    EXPECT_TRUE(e.pasted());
    EXPECT_EQ(e.pasteboard.itemReads + e.pasteboard.stringReads, readsDuringTheWait);
    EXPECT_EQ(e.pasteboard.writes.value(0).value(0).value(pasteboard_type::PlainText), QByteArray("[mine]"));
}

TEST(ExpansionPipeline, ThePasteWaitsUntilThePasteboardIsReadyToWriteButNotForever)
{
    const struct
    {
        const char* name;
        double readyAfter; // < 0: never
        double pastedAt;
    } cases[] = {
        {"ready when the wait ends", 0, 0.03},
        {"ready a little later: the next check pastes", 0.0125, 0.043},
        {"never ready: pasted after the last check", -1,
         0.03 + ExpansionPipeline::maxReadyChecks * ExpansionPipeline::readyCheckInterval},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        e.pasteboard.readyToWrite = c.readyAfter == 0;
        e.pipeline.performExpansion(plainSnippet("ab", "Hi"), "ab", {}, 0.03);
        if (c.readyAfter > 0) {
            e.scheduler.advance(0.03 + c.readyAfter);
            e.pasteboard.readyToWrite = true;
        }
        const double soFar = c.readyAfter > 0 ? 0.03 + c.readyAfter : 0;
        e.scheduler.advance(c.pastedAt - soFar - 0.0001);
        EXPECT_FALSE(e.pasted());
        e.scheduler.advance(0.0002);
        EXPECT_TRUE(e.pasted());
    }
}

// The content goes to the pasteboard during the wait, so that the insertion has only its keys to post; whatever
// happens to the pasteboard meanwhile, the right content is pasted and the user's copy comes back.
TEST(ExpansionPipeline, TheContentIsWrittenDuringTheWait)
{
    const struct
    {
        const char* name;
        bool readyDuringTheWait;
        const char* copiedDuringTheWait;
        qsizetype writesDuringTheWait, writesAtTheInsertion;
        const char* pasted;
        const char* restored;
    } cases[] = {
        {"nothing happens: the insertion writes nothing", true, nullptr, 1, 0, "[mine]", "mine"},
        {"the user copies: written again with the copy, which comes back", true, "newer", 1, 1, "[newer]", "newer"},
        {"not ready during the wait: written at the insertion", false, nullptr, 0, 1, "[mine]", "mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        e.pasteboard.copyTextFromElsewhere("mine");
        e.pasteboard.readyToWrite = c.readyDuringTheWait;
        e.pipeline.performExpansion(plainSnippet("ab", "[{clipboard}]"), "ab", {}, 0.03);
        e.scheduler.advance(0.01);
        if (c.copiedDuringTheWait)
            e.pasteboard.copyTextFromElsewhere(c.copiedDuringTheWait);
        e.scheduler.advance(0.019);
        EXPECT_EQ(e.pasteboard.writes.size(), c.writesDuringTheWait);
        e.pasteboard.readyToWrite = true;
        e.scheduler.advance(0.001);
        ASSERT_TRUE(e.pasted());
        EXPECT_EQ(e.pasteboard.writes.size(), c.writesDuringTheWait + c.writesAtTheInsertion);
        EXPECT_EQ(e.pasteboard.writes.last().value(0).value(pasteboard_type::PlainText), QByteArray(c.pasted));
        e.scheduler.advance(1);
        EXPECT_EQ(e.pasteboard.string(), c.restored);
    }
}

TEST(ExpansionPipeline, ContentWrittenAheadIsNotLeftBehind)
{
    // An expansion interrupted during the wait pastes nothing, and the user's copy comes back.
    Engine e;
    e.pasteboard.copyTextFromElsewhere("mine");
    e.pipeline.performExpansion(plainSnippet("ab", "Hi"), "ab", {}, 0.03, [] { return TypedAfter {{}, true, {}}; });
    e.scheduler.advance(0.01);
    ASSERT_EQ(e.pasteboard.writes.size(), 1);
    e.scheduler.advance(1);
    EXPECT_FALSE(e.pasted());
    EXPECT_EQ(e.pasteboard.string(), "mine");

    // The content of a paste the application has not taken yet stays until the next insertion itself.
    e.pasteboard.deferTaken = true;
    e.pipeline.performExpansion(plainSnippet("ab", "First"), "ab", {}, 0.03);
    e.scheduler.advance(0.03);
    const qsizetype writes = e.pasteboard.writes.size();
    e.pipeline.performExpansion(plainSnippet("cd", "Second"), "cd", {}, 0.03);
    e.scheduler.advance(0.029);
    EXPECT_EQ(e.pasteboard.writes.size(), writes);
    EXPECT_EQ(e.pasteboard.string(), "First");
    e.scheduler.advance(0.001);
    EXPECT_EQ(e.pasteboard.string(), "Second");
    e.pasteboard.takeContent();
    e.scheduler.advance(1);
    EXPECT_EQ(e.pasteboard.string(), "mine");
}

// Taking the user's keys can outlast the wait on a busy machine: they are asked for when the expansion starts, and
// the insertion waits for them rather than go on while a key typed meanwhile could land inside the snippet.
TEST(ExpansionPipeline, TheUsersKeysAreAskedForAtTheStartAndTheInsertionWaitsForThem)
{
    const double neverInPlace = 1e6;
    const struct
    {
        const char* name;
        double grabDelay;
        double pastedAt;
        bool heldWhenCounted;
    } cases[] = {
        {"in place before the wait ends", 0.02, 0.03, true},
        {"in place after the wait: the insertion waits", 0.2, 0.2, true},
        {"never in place: the insertion goes on after the longest wait", neverInPlace,
         0.03 + ExpansionPipeline::longestHoldWait, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualScheduler scheduler;
        FakeKeyboardHold hold(scheduler, c.grabDelay);
        EngineRig e(scheduler, hold);
        std::optional<bool> heldWhenCounted;
        e.pipeline.performExpansion(plainSnippet("ab", "Hi"), "ab", {}, 0.03, [&] {
            heldWhenCounted = hold.holding;
            return TypedAfter {};
        });
        scheduler.advance(c.pastedAt - 0.0005);
        EXPECT_TRUE(e.poster.posted.isEmpty());
        scheduler.advance(0.002);
        ASSERT_TRUE(heldWhenCounted.has_value());
        EXPECT_EQ(*heldWhenCounted, c.heldWhenCounted);
        EXPECT_TRUE(e.poster.posted.contains(FakeKeyPoster::paste()));
        scheduler.advance(1);
        EXPECT_FALSE(hold.holding);
    }
}
