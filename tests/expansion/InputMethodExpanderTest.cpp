#include "expansion/InputMethodExpander.h"
#include "EngineDoubles.h"
#include "expansion/Typewriter.h"
#include "expansion/TypewriterPlan.h"
#include "platform/SessionRoute.h"
#include "support/FakeInputMethodEngine.h"
#include "support/FakePasteboard.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

class InputMethodExpanderTest : public ::testing::Test
{
protected:
    InputMethodExpanderTest()
    {
        snippets.list = {plainSnippet(QStringLiteral(";hi"), QStringLiteral("Hello")),
                         plainSnippet(QStringLiteral(";sig"), QStringLiteral("Kind regards,\nAnna")),
                         plainSnippet(QStringLiteral(";cur"), QStringLiteral("<b>{cursor}</b>")),
                         plainSnippet(QStringLiteral(";clip"), QStringLiteral("[{clipboard}]")),
                         plainSnippet(QStringLiteral("😀x"), QStringLiteral("smile"))};
        pasteboard.copyTextFromElsewhere(QStringLiteral("copied"));
        keyTap.trusted = false;
        EXPECT_TRUE(expander.start());
    }

    int expansions = 0;
    std::optional<bool> typewriter; // the typewriter port's answer
    FakeInputMethodEngine engine;
    ManualScheduler scheduler;
    FakeSnippetSource snippets;
    FakePasteboard pasteboard;
    GateDoubles doubles;
    // An X11 server without RECORD (set in the constructor): the engine is the route until the key tap can run.
    FakeAccessibility keyTap;
    SessionRoute route {SessionType::X11, keyTap, &engine};
    InputMethodExpander expander {
        {engine, scheduler, snippets, pasteboard, fakeExpansion(), doubles.gate, nullptr, &route},
        {[this] { ++expansions; }, [this] { return typewriter; }, {}, {}}};
};

// In a field that reports its text, the key completing the abbreviation never reaches it; the rest goes with one
// request measured in code points, then the snippet, then the caret moves for "{cursor}".
TEST_F(InputMethodExpanderTest, FieldWithItsTextGetsOneDeletionAndTheCommit)
{
    const struct
    {
        const char* name;
        QString typed;
        QStringList edits;
    } cases[] = {
        {"plain", QStringLiteral("a;hi"), {QStringLiteral("delete 2"), QStringLiteral("commit Hello")}},
        {"two lines",
         QStringLiteral(";sig"),
         {QStringLiteral("delete 3"), QStringLiteral("commit Kind regards,\nAnna")}},
        {"cursor",
         QStringLiteral(";cur"),
         {QStringLiteral("delete 3"), QStringLiteral("commit <b></b>"), QStringLiteral("key 123"),
          QStringLiteral("key 123"), QStringLiteral("key 123"), QStringLiteral("key 123")}},
        {"clipboard", QStringLiteral(";clip"), {QStringLiteral("delete 4"), QStringLiteral("commit [copied]")}},
        // One character of two UTF-16 units is one code point to delete.
        {"emoji", QStringLiteral("😀x"), {QStringLiteral("delete 1"), QStringLiteral("commit smile")}},
        {"case differs", QStringLiteral(";HI"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.edits.clear();
        engine.press(keys::Return);
        const QStringList characters = text::graphemes(c.typed);
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const bool kept = engine.type(characters[i]);
            EXPECT_EQ(kept, i == characters.size() - 1 && !c.edits.isEmpty()) << "key " << i;
        }
        EXPECT_EQ(engine.edits, c.edits);
        EXPECT_FALSE(expander.isHolding());
    }
}

TEST_F(InputMethodExpanderTest, WhatKeepsAbbreviationsFromExpanding)
{
    const struct
    {
        const char* name;
        std::function<void()> between; // after ";h", before "i"
        bool expands;
    } cases[] = {
        {"nothing", [] {}, true},
        {"Shift", [this] { engine.press(keys::Shift, keys::ShiftFlag); }, true},
        {"a reset key", [this] { engine.press(keys::LeftArrow); }, false},
        {"a chord", [this] { engine.type(QStringLiteral("a"), keys::A, keys::CtrlFlag); }, false},
        {"focus out",
         [this] {
             engine.send({InputMethodEvent::Type::FocusOut, {}});
         },
         false},
        {"the toolkit's reset (a click)",
         [this] {
             engine.send({InputMethodEvent::Type::Reset, {}});
         },
         false},
        {"BackSpace and the same key again",
         [this] {
             engine.type(QStringLiteral("x"));
             engine.press(keys::Delete);
         },
         true},
        {"BackSpace alone", [this] { engine.press(keys::Delete); }, false},
        {"a password field", [this] { engine.currentField.secret = true; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.press(keys::Return);
        engine.edits.clear();
        engine.typeEach(QStringLiteral(";h"));
        c.between();
        engine.edits.clear();
        EXPECT_EQ(engine.type(QStringLiteral("i")), c.expands);
        EXPECT_EQ(engine.edits.contains(QStringLiteral("commit Hello")), c.expands);
        engine.currentField.secret = false;
    }
}

// The gate's refusal and a key tap that became the route both leave the key to the field and forget what was typed.
TEST_F(InputMethodExpanderTest, PausedOrWhereTheKeyTapIsTheRouteNothingExpandsAndTheTypedTextIsForgotten)
{
    const struct
    {
        const char* name;
        std::function<void()> refuse;
        std::function<void()> allow;
    } cases[] = {
        {"paused", [this] { doubles.gate.pause(0, true); }, [this] { doubles.gate.resume(); }},
        {"turned off", [this] { doubles.preferences.setExpansionEnabled(false); },
         [this] { doubles.preferences.setExpansionEnabled(true); }},
        {"the X11 key tap", [this] { keyTap.trusted = true; }, [this] { keyTap.trusted = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expansions = 0;
        engine.typeEach(QStringLiteral(";h"));
        c.refuse();
        EXPECT_FALSE(engine.type(QStringLiteral("i")));
        c.allow();
        EXPECT_FALSE(engine.type(QStringLiteral("i")));
        EXPECT_TRUE(engine.typeEach(QStringLiteral(";hi")));
        EXPECT_EQ(expansions, 1);
        engine.press(keys::Return);
    }
}

TEST_F(InputMethodExpanderTest, LibraryChangesAreTakenUpAtTheNextKey)
{
    snippets.list.push_back(plainSnippet(QStringLiteral("zz"), QStringLiteral("sleep")));
    ++snippets.changes;
    EXPECT_TRUE(engine.typeEach(QStringLiteral("zz")));
    EXPECT_EQ(engine.edits.last(), QStringLiteral("commit sleep"));
}

TEST_F(InputMethodExpanderTest, FormattedSnippetCommitsItsPlainText)
{
    snippets.list = {richSnippet(QStringLiteral(";r"), QStringLiteral("bold words"))};
    ++snippets.changes;
    engine.typeEach(QStringLiteral(";r"));
    EXPECT_EQ(engine.edits, (QStringList {QStringLiteral("delete 1"), QStringLiteral("commit bold words")}));
}

// The effect is drawn over the field before it changes: it is told the text going in and the abbreviation typed.
TEST_F(InputMethodExpanderTest, AnnouncesEachPlainExpansionForItsEffectBeforeTheFieldChanges)
{
    QStringList announced;
    InputMethodExpander::Ports ports;
    ports.expanding = [&](const QString& text, const QString& abbreviation) {
        announced.append(abbreviation + QStringLiteral(" → ") + text + QStringLiteral(" after ") +
                         QString::number(engine.edits.size()) + QStringLiteral(" edits"));
    };
    expander.stop();
    InputMethodExpander announcing({engine, scheduler, snippets, pasteboard, fakeExpansion(), doubles.gate}, ports);
    ASSERT_TRUE(announcing.start());
    engine.edits.clear();
    engine.typeEach(QStringLiteral("x ;cur"));
    engine.typeEach(QStringLiteral(" ;clip"));
    snippets.list = {richSnippet(QStringLiteral(";r"), QStringLiteral("bold words"))};
    ++snippets.changes;
    engine.typeEach(QStringLiteral(" ;r"));
    // The cursor mark is gone and the placeholders are filled in; a formatted snippet gets no effect.
    EXPECT_EQ(announced,
              (QStringList {QStringLiteral(";cur → <b></b> after 0 edits"),
                            QStringLiteral(";clip → [copied] after 6 edits")}));
}

// GTK hands the keys the engine passes on back to its own queue, so in a burst the field may not show them yet when
// the key completing the abbreviation comes: the text it reports with that key decides whether one deletion is
// exact, or whether BackSpaces must queue up behind the keys still on their way.
TEST_F(InputMethodExpanderTest, FieldWhoseTextLacksTheLastKeysGetsBackSpacesQueuedBehindThem)
{
    const QStringList deletion {QStringLiteral("delete 2"), QStringLiteral("commit Hello")};
    const QStringList backSpaces {QStringLiteral("key 51"), QStringLiteral("key 51"), QStringLiteral("landed?")};
    const struct
    {
        const char* name;
        std::optional<QString> reported;
        QStringList edits;
    } cases[] = {
        {"all typed keys shown", QStringLiteral("a;h"), deletion},
        {"the last key still on its way", QStringLiteral("a;"), backSpaces},
        {"two keys on their way", QStringLiteral("a"), backSpaces},
        // A field newly focused with the text it had reports nothing until that text changes.
        {"no report in this field yet", std::nullopt, backSpaces},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.edits.clear();
        engine.typeEach(QStringLiteral("a;h"));
        engine.currentField.textBeforeCaret = c.reported;
        engine.type(QStringLiteral("i"));
        EXPECT_EQ(engine.edits, c.edits);
        engine.currentField.textBeforeCaret.reset();
        if (expander.isHolding())
            engine.landed();
    }
}

class WithoutSurroundingText : public InputMethodExpanderTest
{
protected:
    WithoutSurroundingText() { engine.currentField.surroundingText = false; }
};

// BackSpaces first; the commit waits until the field has taken them, and the keys typed in between follow it.
TEST_F(WithoutSurroundingText, BackSpacesThenTheCommitOnceLandedThenTheKeysTypedMeanwhile)
{
    EXPECT_TRUE(engine.typeEach(QStringLiteral(";hi")));
    EXPECT_EQ(engine.edits,
              (QStringList {QStringLiteral("key 51"), QStringLiteral("key 51"), QStringLiteral("landed?")}));
    EXPECT_TRUE(expander.isHolding());
    EXPECT_TRUE(engine.type(QStringLiteral(" ")));
    EXPECT_TRUE(engine.press(keys::Return));
    EXPECT_TRUE(engine.type(QStringLiteral("x")));
    engine.edits.clear();
    engine.landed();
    EXPECT_EQ(engine.edits,
              (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay  "), QStringLiteral("replay 36"),
                            QStringLiteral("replay x")}));
    EXPECT_FALSE(expander.isHolding());
    EXPECT_EQ(expansions, 1);
}

// XIM clients never answer the request: the commit follows after the longest wait all the same.
TEST_F(WithoutSurroundingText, FieldThatNeverSaysItLandedGetsTheCommitAfterTheLongestWait)
{
    engine.saysWhenLanded = false;
    engine.typeEach(QStringLiteral(";hi"));
    engine.type(QStringLiteral("!"));
    scheduler.advance(InputMethodExpander::longestLandingWait - 0.001);
    EXPECT_TRUE(expander.isHolding());
    scheduler.advance(0.001);
    EXPECT_FALSE(expander.isHolding());
    EXPECT_EQ(engine.edits.mid(3), (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay !")}));
    engine.landed(); // late: changes nothing
    EXPECT_EQ(engine.edits.size(), 5);
}

// A busy toolkit takes the BackSpaces late, and a commit sent before it has would go in among them: a field that
// says when it has them gets the commit only then, past the short wait for one that cannot say.
TEST_F(WithoutSurroundingText, FieldThatSaysItLandedGetsTheCommitOnlyOnceItSaysSoHoweverLate)
{
    engine.typeEach(QStringLiteral(";hi"));
    engine.type(QStringLiteral("!"));
    scheduler.advance(InputMethodExpander::longestToldLandingWait - 0.001);
    EXPECT_TRUE(expander.isHolding());
    EXPECT_EQ(engine.edits.size(), 3);
    engine.landed();
    EXPECT_FALSE(expander.isHolding());
    EXPECT_EQ(engine.edits.mid(3), (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay !")}));
}

// A field that can say so but never does keeps nothing back for ever.
TEST_F(WithoutSurroundingText, FieldThatCouldSayItLandedButDoesNotGetsTheCommitAfterTheLongerWait)
{
    engine.typeEach(QStringLiteral(";hi"));
    engine.type(QStringLiteral("!"));
    scheduler.advance(InputMethodExpander::longestToldLandingWait - 0.001);
    EXPECT_TRUE(expander.isHolding());
    scheduler.advance(0.001);
    EXPECT_FALSE(expander.isHolding());
    EXPECT_EQ(engine.edits.mid(3), (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay !")}));
}

// A kept-back key may complete the next abbreviation: it expands in turn, and the keys after it wait for that.
TEST_F(WithoutSurroundingText, KeysKeptBackCanCompleteTheNextAbbreviation)
{
    engine.typeEach(QStringLiteral(";hi"));
    engine.typeEach(QStringLiteral(" ;hi."));
    engine.edits.clear();
    engine.landed();
    EXPECT_EQ(engine.edits,
              (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay  "), QStringLiteral("replay ;"),
                            QStringLiteral("replay h"), QStringLiteral("key 51"), QStringLiteral("key 51"),
                            QStringLiteral("landed?")}));
    engine.edits.clear();
    engine.landed();
    EXPECT_EQ(engine.edits, (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay .")}));
}

// The commits a typewriter makes of `text`: one per step of the key tap's typewriter plan, then the rest.
QStringList typedCommits(const QString& text, bool acrossLineBreaks)
{
    const TypewriterPlan plan = TypewriterPlan::make(text, Typewriter::mostCharacters, acrossLineBreaks,
                                                     Typewriter::duration, Typewriter::framesPerSecond);
    QStringList commits;
    for (const TypewriterPlan::Step& step : plan.steps)
        commits.append(QStringLiteral("commit ") + step.text);
    if (!plan.rest.isEmpty())
        commits.append(QStringLiteral("commit ") + plan.rest);
    return commits;
}

// With the typewriter effect each step of the key tap's typewriter plan is a commit of its own, at the plan's time;
// keys typed meanwhile follow the last step.
TEST_F(InputMethodExpanderTest, TypewriterCommitsTheTextStepByStepAndTheKeysTypedMeanwhileAfterIt)
{
    typewriter = true;
    engine.typeEach(QStringLiteral("a;hi"));
    EXPECT_EQ(engine.edits, QStringList {QStringLiteral("delete 2")});
    EXPECT_TRUE(engine.type(QStringLiteral("!")));
    const TypewriterPlan plan = TypewriterPlan::make(QStringLiteral("Hello"), Typewriter::mostCharacters, true,
                                                     Typewriter::duration, Typewriter::framesPerSecond);
    double now = 0;
    for (const TypewriterPlan::Step& step : plan.steps) {
        const qsizetype before = engine.edits.size();
        scheduler.advance(step.time - now - 0.001);
        EXPECT_EQ(engine.edits.size(), before) << "a step before its time";
        scheduler.advance(0.001);
        now = step.time;
        EXPECT_EQ(engine.edits.at(before), QStringLiteral("commit ") + step.text);
    }
    EXPECT_EQ(engine.edits,
              QStringList {QStringLiteral("delete 2")} + typedCommits(QStringLiteral("Hello"), true) +
                  QStringList {QStringLiteral("replay !")});
    EXPECT_FALSE(expander.isHolding());
    EXPECT_EQ(expansions, 1);
}

TEST_F(InputMethodExpanderTest, TypewriterStopsWhereItMustAndPutsTheRestInAtOnce)
{
    QStringList leftMidway {QStringLiteral("delete 2")};
    const TypewriterPlan hello = TypewriterPlan::make(QStringLiteral("Hello"), Typewriter::mostCharacters, true,
                                                      Typewriter::duration, Typewriter::framesPerSecond);
    leftMidway << QStringLiteral("commit ") + hello.steps[0].text
               << QStringLiteral("commit ") + QStringLiteral("Hello").mid(hello.steps[0].text.size());
    const QStringList caretBack(4, QStringLiteral("key 123"));
    const struct
    {
        const char* name;
        bool acrossLineBreaks;
        QString typed;
        double leaveAfter; // seconds after the key; 0: the field is not left
        QStringList edits;
    } cases[] = {
        {"the field is left after the first step", true, QStringLiteral(";hi"), hello.steps[0].time, leftMidway},
        {"typing stops at the first line break", false, QStringLiteral(";sig"), 0,
         QStringList {QStringLiteral("delete 3")} + typedCommits(QStringLiteral("Kind regards,\nAnna"), false)},
        {"the caret goes back after the last step", true, QStringLiteral(";cur"), 0,
         QStringList {QStringLiteral("delete 3")} + typedCommits(QStringLiteral("<b></b>"), true) + caretBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typewriter = c.acrossLineBreaks;
        engine.press(keys::Return);
        engine.edits.clear();
        engine.typeEach(c.typed);
        if (c.leaveAfter > 0) {
            scheduler.advance(c.leaveAfter);
            engine.send({InputMethodEvent::Type::FocusOut, {}});
        }
        scheduler.advance(Typewriter::duration);
        EXPECT_EQ(engine.edits, c.edits);
        EXPECT_FALSE(expander.isHolding());
    }
    EXPECT_EQ(typedCommits(QStringLiteral("Kind regards,\nAnna"), false).back(), QStringLiteral("commit \nAnna"));
}

// GTK's text view resets its input method for each BackSpace it takes: the engine's own BackSpaces landing one by
// one must not let the snippet in before the last of them.
TEST_F(WithoutSurroundingText, ResetsWhileTheBackSpacesLandKeepTheCommitBack)
{
    engine.typeEach(QStringLiteral(";hi"));
    engine.send({InputMethodEvent::Type::Reset, {}});
    engine.type(QStringLiteral("!"));
    engine.send({InputMethodEvent::Type::Reset, {}});
    EXPECT_TRUE(expander.isHolding());
    EXPECT_EQ(engine.edits.size(), 3);
    engine.landed();
    EXPECT_EQ(engine.edits.mid(3), (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay !")}));
}

TEST_F(WithoutSurroundingText, LeavingTheFieldOrStoppingFinishesAtOnce)
{
    engine.typeEach(QStringLiteral(";hia"));
    engine.send({InputMethodEvent::Type::FocusOut, {}});
    EXPECT_EQ(engine.edits.mid(3), (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay a")}));

    engine.edits.clear();
    engine.typeEach(QStringLiteral(";hib"));
    expander.stop();
    EXPECT_EQ(engine.edits.mid(3), (QStringList {QStringLiteral("commit Hello"), QStringLiteral("replay b")}));
    EXPECT_FALSE(engine.isRunning());
    EXPECT_FALSE(expander.isHolding());
}

} // namespace
} // namespace zv::test
