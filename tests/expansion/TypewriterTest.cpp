#include "expansion/Typewriter.h"
#include "expansion/TextInserter.h"

#include "EngineRig.h"
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zv;
using namespace zv::test;
using Posted = FakeKeyPoster::Posted;
using Key = TypewriterPlan::Key;

namespace {

TypewriterPlan planFor(const QString& text, bool across = true)
{
    return TypewriterPlan::make(text, Typewriter::mostCharacters, across, Typewriter::duration,
                                Typewriter::framesPerSecond);
}

QString typedText(const TypewriterPlan& plan)
{
    QString all;
    for (const auto& step : plan.steps)
        all += step.text;
    return all;
}

// What the posted keys put into a document, with line breaks and tabs as characters.
QString typedText(const QList<Posted>& posted)
{
    QString all;
    for (const Posted& p : posted) {
        if (p.kind == Posted::Kind::Text)
            all += p.text;
        else if (p == FakeKeyPoster::key(keys::Return, keys::ShiftFlag))
            all += '\n';
        else if (p == FakeKeyPoster::key(keys::Tab))
            all += '\t';
    }
    return all;
}

} // namespace

TEST(TypewriterPlan, PacesTenCharactersSlowFastSlow)
{
    const TypewriterPlan plan = planFor("abcdefghij");
    const int frames[] = {11, 16, 20, 24, 27, 31, 35, 39, 44, 54};
    ASSERT_EQ(plan.steps.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_DOUBLE_EQ(plan.steps[i].time, frames[i] / 54.0 * 0.9);
        EXPECT_EQ(plan.steps[i].text, QString(QChar(u'a' + int(i))));
    }
    EXPECT_EQ(plan.rest, "");

    const TypewriterPlan one = planFor("x");
    ASSERT_EQ(one.steps.size(), 1u);
    EXPECT_DOUBLE_EQ(one.steps[0].time, 0.9);
}

TEST(TypewriterPlan, LimitsAndLineBreaks)
{
    const QString long450 = QString("0123456789").repeated(45);
    const TypewriterPlan plan = planFor(long450);
    EXPECT_EQ(typedText(plan), long450.left(300));
    EXPECT_EQ(plan.rest, long450.mid(300));
    EXPECT_DOUBLE_EQ(plan.steps.back().time, 0.9);

    EXPECT_EQ(typedText(planFor("Hello\nWorld", true)), "Hello\nWorld");
    const TypewriterPlan stops = planFor("Hello\r\nWorld", false);
    EXPECT_EQ(typedText(stops), "Hello");
    EXPECT_EQ(stops.rest, "\r\nWorld");

    EXPECT_EQ(planFor(""), TypewriterPlan {});
    const TypewriterPlan breakFirst = planFor("\nx", false);
    EXPECT_TRUE(breakFirst.steps.empty());
    EXPECT_EQ(breakFirst.rest, "\nx");
}

TEST(TypewriterPlan, Keys)
{
    const QString letters = QString("abcde").repeated(5);
    EXPECT_EQ(TypewriterPlan::keys(letters),
              (std::vector<Key> {{Key::Kind::Text, letters.left(20)}, {Key::Kind::Text, letters.mid(20)}}));
    EXPECT_EQ(TypewriterPlan::keys("ab\tcd\r\n"),
              (std::vector<Key> {
                  {Key::Kind::Text, "ab"}, {Key::Kind::Tab, {}}, {Key::Kind::Text, "cd"}, {Key::Kind::Newline, {}}}));
    // A character is never split across two chunks.
    const QString emoji = QString::fromUtf8("👍🏽");
    const QString almostFull = QString("x").repeated(18);
    EXPECT_EQ(TypewriterPlan::keys(almostFull + emoji),
              (std::vector<Key> {{Key::Kind::Text, almostFull}, {Key::Kind::Text, emoji}}));
}

namespace {

struct TypewriterTest : ::testing::Test, EngineRig
{
};

} // namespace

TEST_F(TypewriterTest, TypesOverTimeThenMovesTheCaret)
{
    typewriter.typeSnippet(plainSnippet("ab", "Hi\tthere\nfriend{cursor}!!!"), 2);
    EXPECT_EQ(poster.posted, QList<Posted>(2, FakeKeyPoster::key(keys::Delete)));

    scheduler.advance(0.45);
    const qsizetype midway = poster.posted.size();
    EXPECT_GT(midway, 2);
    EXPECT_TRUE(typewriter.isPlaying());

    scheduler.advance(0.46);
    EXPECT_FALSE(typewriter.isPlaying());
    EXPECT_EQ(typedText(poster.posted), "Hi\tthere\nfriend!!!");
    EXPECT_EQ(poster.posted.mid(poster.posted.size() - 3), QList<Posted>(3, FakeKeyPoster::key(keys::LeftArrow)));
    EXPECT_TRUE(pasteboard.writes.isEmpty()) << "nothing left to paste";
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(TypewriterTest, PastesWhatIsNotTyped)
{
    preferences.setTypedLineBreak(Preferences::TypedLineBreak::Return);
    pasteboard.deferTaken = true;
    typewriter.typeSnippet(plainSnippet("ab", "Hello\nWorld{cursor}."), 0);
    scheduler.advance(0.9);
    EXPECT_EQ(poster.posted.last(), FakeKeyPoster::paste()) << "the caret moves wait until the text is taken";
    pasteboard.takeContent();
    scheduler.advance(TextInserter::holdAfterTaken);

    const QList<Posted> tail = poster.posted.mid(poster.posted.size() - 2);
    EXPECT_EQ(tail, QList<Posted>({FakeKeyPoster::paste(), FakeKeyPoster::key(keys::LeftArrow)}));
    EXPECT_EQ(typedText(poster.posted), "Hello");
    ASSERT_EQ(pasteboard.writes.size(), 1);
    EXPECT_EQ(pasteboard.writes[0][0].value(pasteboard_type::PlainText), "\nWorld.");
    EXPECT_TRUE(pasteboard.writes[0][0].contains(pasteboard_type::Transient));
}

namespace {

// The front application's text field: the user's own keys and the posted ones, in the order they arrive.
struct Document
{
    QString text;
    qsizetype caret = 0;
    qsizetype applied = 0; // posted keys already taken in

    void insert(const QString& s)
    {
        text.insert(caret, s);
        caret += s.size();
    }
    void userTypes(const QString& s) { insert(s); }
    void takePosted(const QList<Posted>& posted, const FakePasteboard& pasteboard)
    {
        for (; applied < posted.size(); ++applied) {
            const Posted& p = posted[applied];
            if (p.kind == Posted::Kind::Text)
                insert(p.text);
            else if (p.kind == Posted::Kind::Paste)
                insert(pasteboard.string().value_or(QString()));
            else if (p.keyCode == keys::Delete && caret > 0)
                text.remove(--caret, 1);
            else if (p.keyCode == keys::LeftArrow && caret > 0)
                --caret;
            else if (p.keyCode == keys::Return)
                insert(QStringLiteral("\n"));
            else if (p.keyCode == keys::Tab)
                insert(QStringLiteral("\t"));
        }
    }
};

} // namespace

TEST_F(TypewriterTest, SecondSnippetStopsTheFirstWhereItIs)
{
    Document document;
    document.userTypes("ab");
    typewriter.typeSnippet(
        plainSnippet("ab", QString("0123456789ABCDEFGH") + QString("x").repeated(300) + "{cursor}yz"), 2);
    for (int frame = 0; frame < 54 && document.text != "0123456789"; ++frame) {
        scheduler.advance(Typewriter::tickInterval);
        document.takePosted(poster.posted, pasteboard);
    }
    ASSERT_EQ(document.text, "0123456789");

    // The user types the next abbreviation while the first snippet is still being typed.
    document.userTypes("cd");
    typewriter.typeSnippet(plainSnippet("cd", "second"), 2);
    scheduler.advance(2);
    document.takePosted(poster.posted, pasteboard);

    EXPECT_EQ(document.text, "0123456789second");
    EXPECT_EQ(document.caret, document.text.size()) << "the first snippet's caret moves are never made";
    EXPECT_TRUE(pasteboard.writes.isEmpty()) << "the first snippet's rest is never pasted";
    EXPECT_FALSE(typewriter.isPlaying());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(TypewriterTest, EmptyTextOnlyDeletes)
{
    typewriter.typeSnippet(plainSnippet("ab", ""), 2);
    EXPECT_EQ(poster.posted, QList<Posted>(2, FakeKeyPoster::key(keys::Delete)));
    EXPECT_FALSE(typewriter.isPlaying());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}
