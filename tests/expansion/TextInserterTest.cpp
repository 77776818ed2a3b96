#include "expansion/TextInserter.h"

#include "EngineDoubles.h"
#include "platform/KeyCodes.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeKeyboardHold.h"
#include "support/FakePasteboard.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;
using Posted = FakeKeyPoster::Posted;

namespace {

QList<Posted> repeated(const Posted& p, int n)
{
    return QList<Posted>(n, p);
}

PasteboardItem textItem(const QString& text)
{
    return {{pasteboard_type::PlainText, text.toUtf8()}};
}

PasteboardItem transient(PasteboardItem item)
{
    item.insert(pasteboard_type::Transient, QByteArray());
    return item;
}

struct TextInserterTest : ::testing::Test
{
    TextInserterTest()
    {
        QObject::connect(&inserter, &TextInserter::pasteboardWritten, &inserter,
                         [this](qint64 count) { reported.append(count); });
    }

    FakePasteboard pasteboard;
    FakeKeyPoster poster;
    ManualScheduler scheduler;
    TextInserter inserter {TextInserter::Deps {pasteboard, poster, scheduler, fakeExpansion(2)}};
    QList<qint64> reported;
};

} // namespace

TEST_F(TextInserterTest, PlainSnippetDeletesPastesAndMovesTheCaret)
{
    // Two items with several types, one of them unknown to us: all of it comes back as it was.
    const QList<PasteboardItem> before {{{pasteboard_type::PlainText, "one"}, {pasteboard_type::Html, "<i>one</i>"}},
                                        {{pasteboard_type::Png, "\x89PNG"}, {"com.example.private", "x"}}};
    pasteboard.copyFromElsewhere(before);

    inserter.insert(plainSnippet(";sg", "Kind regards,{cursor} Ada!"), 3);

    scheduler.advance(TextInserter::holdAfterTaken);
    EXPECT_EQ(poster.posted,
              repeated(FakeKeyPoster::key(keys::Delete), 3) + QList<Posted> {FakeKeyPoster::paste()} +
                  repeated(FakeKeyPoster::key(keys::LeftArrow), 5));
    ASSERT_EQ(pasteboard.writes.size(), 1);
    EXPECT_EQ(pasteboard.writes[0], QList<PasteboardItem> {transient(textItem("Kind regards, Ada!"))});
    EXPECT_TRUE(reported.isEmpty()) << "a snippet's own paste is covered by the transient marker";

    scheduler.advance(TextInserter::restoreDelay - TextInserter::holdAfterTaken - 0.01);
    EXPECT_EQ(pasteboard.items(), QList<PasteboardItem> {transient(textItem("Kind regards, Ada!"))});
    scheduler.advance(0.01);
    EXPECT_EQ(pasteboard.items(), before);
    EXPECT_EQ(reported, QList<qint64> {pasteboard.changeCount()});
    EXPECT_EQ(pasteboard.clears, 0) << "each write replaces the content; the clipboard is never empty in between";
}

TEST_F(TextInserterTest, CaretMovesWaitUntilTheApplicationTookThePastedContent)
{
    pasteboard.deferTaken = true;
    const QList<Posted> pasteOnly =
        repeated(FakeKeyPoster::key(keys::Delete), 2) + QList<Posted> {FakeKeyPoster::paste()};

    inserter.insert(plainSnippet("ab", "Dear {cursor}!"), 2);
    EXPECT_EQ(poster.posted, pasteOnly);
    pasteboard.takeContent();
    EXPECT_EQ(poster.posted, pasteOnly) << "the application puts the content in a moment after taking it";
    scheduler.advance(TextInserter::holdAfterTaken);
    EXPECT_EQ(poster.posted, pasteOnly + repeated(FakeKeyPoster::key(keys::LeftArrow), 1));
    scheduler.advance(1);
    EXPECT_EQ(poster.posted.size(), pasteOnly.size() + 1) << "the moves come once";

    // Nobody takes it: the moves follow at the latest with the restore.
    poster.posted.clear();
    inserter.insert(plainSnippet("ab", "Dear {cursor}!"), 2);
    scheduler.advance(TextInserter::longestRestoreWait - 0.01);
    EXPECT_EQ(poster.posted, pasteOnly);
    scheduler.advance(0.01);
    EXPECT_EQ(poster.posted, pasteOnly + repeated(FakeKeyPoster::key(keys::LeftArrow), 1));
    pasteboard.takeContent();
    scheduler.advance(1);
    EXPECT_EQ(poster.posted.size(), pasteOnly.size() + 1);

    // Taken after the usual restore time: the restore follows the take sooner than the settle ends, and the moves
    // still wait for the settle.
    poster.posted.clear();
    inserter.insert(plainSnippet("ab", "Dear {cursor}!"), 2);
    scheduler.advance(TextInserter::restoreDelay + 0.1);
    pasteboard.takeContent();
    scheduler.advance(TextInserter::restoreAfterTaken + 0.001);
    EXPECT_EQ(poster.posted, pasteOnly);
    scheduler.advance(TextInserter::holdAfterTaken - TextInserter::restoreAfterTaken);
    EXPECT_EQ(poster.posted, pasteOnly + repeated(FakeKeyPoster::key(keys::LeftArrow), 1));
}

// A picture is a caret step in the rich form and nothing in the plain text: the moves follow the form the
// application took.
TEST(TextInserterCaret, CaretMovesCountInTheFormTheApplicationTook)
{
    struct Case
    {
        const char* name;
        std::optional<QString> takenType; // none: nobody reads it
        int moves;
    };
    const Case cases[] = {
        {"a plain-text editor", pasteboard_type::PlainText, 1},
        {"a word processor", pasteboard_type::Html, 3},
        {"never read", std::nullopt, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasteboard pasteboard;
        pasteboard.deferTaken = true;
        FakeKeyPoster poster;
        ManualScheduler scheduler;
        TextInserter inserter {TextInserter::Deps {pasteboard, poster, scheduler, fakeExpansion(3, 1)}};

        inserter.insert(richSnippet("", "See you soon"), 0);
        if (c.takenType)
            pasteboard.takeContent(*c.takenType);
        scheduler.advance(TextInserter::longestRestoreWait + 1);
        EXPECT_EQ(poster.posted,
                  QList<Posted> {FakeKeyPoster::paste()} + repeated(FakeKeyPoster::key(keys::LeftArrow), c.moves));
    }
}

// On a busy machine the application may read the paste keystroke after the usual restore delay: what it pastes
// must still be the snippet, not what the user had copied.
TEST_F(TextInserterTest, TheRestoreWaitsForASlowApplicationToReadThePaste)
{
    struct Case
    {
        const char* name;
        std::optional<double> takenAt; // none: no application reads the content
        double restoredAt;
    };
    const Case cases[] = {
        {"read in time", 0.1, TextInserter::restoreDelay},
        {"read late", 0.9, 0.9 + TextInserter::restoreAfterTaken},
        {"never read", std::nullopt, TextInserter::longestRestoreWait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.deferTaken = true;
        pasteboard.copyTextFromElsewhere("mine");
        const double start = scheduler.elapsed();
        const auto at = [&](double t) { scheduler.advance(start + t - scheduler.elapsed()); };
        inserter.insert(plainSnippet("ab", "snippet"), 2);
        if (c.takenAt) {
            at(*c.takenAt);
            EXPECT_EQ(pasteboard.string(), "snippet") << "the application reads the snippet";
            pasteboard.takeContent();
        }
        at(c.restoredAt - 0.001);
        EXPECT_EQ(pasteboard.string(), "snippet");
        at(c.restoredAt + 1e-6);
        EXPECT_EQ(pasteboard.string(), "mine");
        at(TextInserter::longestRestoreWait + 1);
    }
}

TEST_F(TextInserterTest, RichSnippetPastesItsRichForm)
{
    inserter.insert(richSnippet("", "Bold"), 0);

    scheduler.advance(TextInserter::holdAfterTaken);
    EXPECT_EQ(poster.posted,
              QList<Posted>(
                  {FakeKeyPoster::paste(), FakeKeyPoster::key(keys::LeftArrow), FakeKeyPoster::key(keys::LeftArrow)}));
    EXPECT_EQ(pasteboard.writes.value(0),
              QList<PasteboardItem> {
                  transient({{pasteboard_type::PlainText, "Bold"}, {pasteboard_type::Html, "<b>Bold</b>"}})});
}

TEST_F(TextInserterTest, ClipboardPlaceholderSeesWhatTheUserCopied)
{
    pasteboard.copyTextFromElsewhere("copied");
    inserter.insert(plainSnippet("cc", "[{clipboard}]"), 2);
    EXPECT_EQ(pasteboard.writes.value(0), QList<PasteboardItem> {transient(textItem("[copied]"))});
}

TEST_F(TextInserterTest, RestoreRules)
{
    struct Case
    {
        const char* name;
        bool startEmpty;
        double copyAt; // when the user copies something after the paste; < 0 for never
        QList<PasteboardItem> expected;
        int reports;
    };
    const Case cases[] = {
        {"empty pasteboard is empty again", true, -1, {}, 1},
        {"earlier content comes back", false, -1, {textItem("mine")}, 1},
        {"a copy during the delay stays", false, 0.2, {textItem("new copy")}, 0},
    };
    for (const Case& c : cases) {
        FakePasteboard board;
        FakeKeyPoster keys;
        ManualScheduler clock;
        TextInserter ins(TextInserter::Deps {board, keys, clock, fakeExpansion()});
        int reports = 0;
        QObject::connect(&ins, &TextInserter::pasteboardWritten, &ins, [&](qint64) { ++reports; });
        if (!c.startEmpty)
            board.copyTextFromElsewhere("mine");
        ins.insert(plainSnippet("ab", "snippet"), 2);
        if (c.copyAt >= 0) {
            clock.advance(c.copyAt);
            board.copyTextFromElsewhere("new copy");
        }
        clock.advance(1);
        EXPECT_EQ(board.items(), c.expected) << c.name;
        EXPECT_EQ(reports, c.reports) << c.name;
    }
}

TEST_F(TextInserterTest, SecondInsertionDuringTheDelayKeepsTheUsersClipboard)
{
    pasteboard.copyTextFromElsewhere("mine");
    inserter.insert(plainSnippet("ab", "first"), 2);
    scheduler.advance(0.2);
    inserter.insert(plainSnippet("cd", "second"), 2);

    scheduler.advance(0.2); // the first paste's restore would have been due here
    EXPECT_EQ(pasteboard.items(), QList<PasteboardItem> {transient(textItem("second"))});
    scheduler.advance(0.2);
    EXPECT_EQ(pasteboard.items(), QList<PasteboardItem> {textItem("mine")});
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(TextInserterTest, CopyBetweenTwoInsertionsIsWhatComesBack)
{
    pasteboard.copyTextFromElsewhere("mine");
    inserter.insert(plainSnippet("ab", "first"), 2);
    scheduler.advance(0.1);
    pasteboard.copyTextFromElsewhere("newer");
    inserter.insert(plainSnippet("cd", "second"), 2);
    scheduler.advance(1);
    EXPECT_EQ(pasteboard.items(), QList<PasteboardItem> {textItem("newer")});
}

TEST_F(TextInserterTest, PasteItemsForClipboardHistory)
{
    pasteboard.copyTextFromElsewhere("mine");
    const QList<PasteboardItem> items {textItem("a"), {{pasteboard_type::Png, "png"}}};
    int pastes = 0;

    inserter.pasteItems(items, [&] { ++pastes; });

    EXPECT_EQ(pastes, 1);
    EXPECT_TRUE(poster.posted.isEmpty());
    EXPECT_EQ(pasteboard.items(), QList<PasteboardItem>({transient(items[0]), transient(items[1])}));
    EXPECT_EQ(reported, QList<qint64> {pasteboard.changeCount()});

    scheduler.advance(0.35);
    EXPECT_EQ(pasteboard.items(), QList<PasteboardItem> {textItem("mine")});
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(reported.last(), pasteboard.changeCount());

    // Without a poster of its own, the paste keystroke is posted.
    inserter.pasteItems(items);
    EXPECT_EQ(poster.posted, QList<Posted> {FakeKeyPoster::paste()});
}

TEST_F(TextInserterTest, PasteSelectionGetsTheContentTooAndComesBackByTheSameRules)
{
    struct Case
    {
        const char* name;
        bool selectedBefore;
        bool selectDuringDelay; // the user selects other text after the paste
        QList<PasteboardItem> expectedSelection;
    };
    const Case cases[] = {
        {"the selection comes back", true, false, {textItem("selected")}},
        {"an empty selection is empty again", false, false, {}},
        {"a new selection stays", true, true, {textItem("newly selected")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasteboard board;
        FakePasteboard selection;
        board.selection = &selection;
        FakeKeyPoster keys;
        ManualScheduler clock;
        TextInserter ins(TextInserter::Deps {board, keys, clock, fakeExpansion()});
        board.copyTextFromElsewhere("copied");
        if (c.selectedBefore)
            selection.copyTextFromElsewhere("selected");

        ins.insert(plainSnippet("ab", "snippet"), 2);
        EXPECT_EQ(selection.items(), QList<PasteboardItem> {transient(textItem("snippet"))});
        EXPECT_EQ(board.items(), QList<PasteboardItem> {transient(textItem("snippet"))});
        if (c.selectDuringDelay)
            selection.copyTextFromElsewhere("newly selected");
        clock.advance(TextInserter::restoreDelay);
        EXPECT_EQ(selection.items(), c.expectedSelection);
        EXPECT_EQ(board.items(), QList<PasteboardItem> {textItem("copied")});
    }

    // Two pastes in a row: the second takes over the first one's snapshot of the selection as well.
    FakePasteboard selection;
    pasteboard.selection = &selection;
    selection.copyTextFromElsewhere("selected");
    inserter.insert(plainSnippet("ab", "first"), 2);
    scheduler.advance(0.1);
    inserter.insert(plainSnippet("ab", "second"), 2);
    scheduler.advance(1);
    EXPECT_EQ(selection.items(), QList<PasteboardItem> {textItem("selected")});
}

TEST_F(TextInserterTest, KeysAfterThePasteWaitUntilTheSelectionOrTheClipboardIsTaken)
{
    FakePasteboard selection;
    pasteboard.selection = &selection;
    pasteboard.deferTaken = true;
    selection.deferTaken = true;
    const QList<Posted> pasteOnly =
        repeated(FakeKeyPoster::key(keys::Delete), 4) + QList<Posted> {FakeKeyPoster::paste()};
    const QList<Posted> followUp {FakeKeyPoster::key(keys::LeftArrow), FakeKeyPoster::text(" b")};
    // Asked right before the Delete presses: by then the pasteboard holds the snippet already.
    const TypedAfterQuery typedAfter = [&] {
        EXPECT_EQ(pasteboard.string(), "Dear !");
        return TypedAfter {" b", false, {}};
    };

    // A terminal pastes the selection.
    inserter.insert(plainSnippet("ab", "Dear {cursor}!"), 2, typedAfter);
    EXPECT_EQ(poster.posted, pasteOnly);
    selection.takeContent();
    scheduler.advance(TextInserter::holdAfterTaken);
    EXPECT_EQ(poster.posted, pasteOnly + followUp);
    pasteboard.takeContent();
    scheduler.advance(1);
    EXPECT_EQ(poster.posted, pasteOnly + followUp) << "the keys come once";

    // A second insertion before the first paste was taken posts the waiting keys first, in their place.
    poster.posted.clear();
    inserter.insert(plainSnippet("ab", "Dear {cursor}!"), 2, typedAfter);
    inserter.insert(plainSnippet("ab", "x"), 2);
    EXPECT_EQ(poster.posted,
              pasteOnly + followUp + repeated(FakeKeyPoster::key(keys::Delete), 2) +
                  QList<Posted> {FakeKeyPoster::paste()});
    scheduler.advance(1);
    EXPECT_EQ(poster.posted.size(), pasteOnly.size() + followUp.size() + 3);
}

TEST_F(TextInserterTest, InterruptedInsertionPostsNothingAndGivesThePasteboardBack)
{
    pasteboard.copyTextFromElsewhere("mine");
    EXPECT_FALSE(inserter.insert(plainSnippet("ab", "snippet"), 2, [] { return TypedAfter {"x", true, {}}; }));
    EXPECT_TRUE(poster.posted.isEmpty());
    scheduler.advance(TextInserter::restoreDelay);
    EXPECT_EQ(pasteboard.items(), QList<PasteboardItem> {textItem("mine")});
}

// What the wait before an insertion read of the pasteboards is used only while they are unchanged.
TEST_F(TextInserterTest, PreparedContentIsUsedOnlyWhileThePasteboardIsUnchanged)
{
    const struct
    {
        const char* name;
        const char* text;
        bool copyAfterPreparing;
        const char* pasted;
        const char* restored;
        int readsAtInsertion;
        bool asksForText;
    } cases[] = {
        {"unchanged: nothing is read again", "[{clipboard}]", false, "[mine]", "mine", 0, true},
        {"a copy meanwhile is read at insertion", "[{clipboard}]", true, "[newer]", "newer", 2, true},
        {"no placeholder: the text is never asked for", "plain", false, "plain", "mine", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasteboard board;
        FakeKeyPoster keys;
        ManualScheduler clock;
        TextInserter ins(TextInserter::Deps {board, keys, clock, fakeExpansion()});
        board.copyTextFromElsewhere("mine");
        const Snippet snippet = plainSnippet("ab", c.text);
        ins.prepare(snippet);
        if (c.copyAfterPreparing)
            board.copyTextFromElsewhere("newer");
        const int readsBefore = board.itemReads + board.stringReads;
        ins.insert(snippet, 2);
        EXPECT_EQ(board.itemReads + board.stringReads - readsBefore, c.readsAtInsertion);
        EXPECT_EQ(board.writes.value(0), QList<PasteboardItem> {transient(textItem(c.pasted))});
        clock.advance(1);
        EXPECT_EQ(board.items(), QList<PasteboardItem> {textItem(c.restored)});
        EXPECT_EQ(board.stringReads > 0, c.asksForText);
    }
}

// What the user types during an insertion waits from before the keys typed so far are counted until the application
// has put the snippet in, and a moment more; it comes after every key of ours and never waits long.
TEST_F(TextInserterTest, TheUserKeysWaitFromTheCountUntilThePastedContentIsIn)
{
    struct Case
    {
        const char* name;
        std::optional<double> takenAt; // none: no application reads the content
        double releasedAt;
    };
    const Case cases[] = {
        {"taken at once", 0.0, TextInserter::holdAfterTaken},
        {"taken late", 0.6, 0.6 + TextInserter::holdAfterTaken},
        {"never taken", std::nullopt, TextInserter::longestHold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboardHold hold;
        TextInserter held {TextInserter::Deps {pasteboard, poster, scheduler, fakeExpansion(2), &hold}};
        pasteboard.deferTaken = true;
        poster.posted.clear();
        qsizetype postedBeforeRelease = -1;
        hold.onChange = [&](bool holding) {
            if (!holding)
                postedBeforeRelease = poster.posted.size();
        };
        bool heldWhenCounted = false;
        const double start = scheduler.elapsed();
        const auto at = [&](double t) { scheduler.advance(start + t - scheduler.elapsed()); };

        held.insert(plainSnippet("ab", "Dear {cursor}!"), 2, [&] {
            heldWhenCounted = hold.holding;
            return TypedAfter {"x", false, {}};
        });
        EXPECT_TRUE(heldWhenCounted) << "a key between the count and the Delete presses would be deleted unseen";
        if (c.takenAt) {
            at(*c.takenAt);
            pasteboard.takeContent();
        }
        at(c.releasedAt - 0.001);
        EXPECT_TRUE(hold.holding);
        at(c.releasedAt);
        EXPECT_FALSE(hold.holding);
        // Three Delete presses, the paste, the caret move and the retyped "x".
        EXPECT_EQ(postedBeforeRelease, 6) << "the user's keys would overtake ours";
        at(TextInserter::longestRestoreWait + 1);
        EXPECT_EQ(poster.posted.size(), 6);
    }
}

TEST_F(TextInserterTest, WithoutAHoldTheInsertionGoesOnAsBefore)
{
    FakeKeyboardHold hold;
    TextInserter held {TextInserter::Deps {pasteboard, poster, scheduler, fakeExpansion(2), &hold}};
    hold.refuse = true;
    inserter.insert(plainSnippet("ab", "Dear {cursor}!"), 2);
    scheduler.advance(1);
    const QList<Posted> unheld = std::exchange(poster.posted, {});
    held.insert(plainSnippet("ab", "Dear {cursor}!"), 2);
    scheduler.advance(1);
    EXPECT_EQ(poster.posted, unheld);

    // An interrupted expansion posts nothing and holds nothing.
    hold.refuse = false;
    poster.posted.clear();
    EXPECT_FALSE(held.insert(plainSnippet("ab", "Dear"), 2, [] { return TypedAfter {{}, true, {}}; }));
    EXPECT_FALSE(hold.holding);
    EXPECT_TRUE(poster.posted.isEmpty());
}
