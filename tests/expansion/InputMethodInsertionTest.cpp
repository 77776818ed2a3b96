#include "expansion/InputMethodInsertion.h"
#include "EngineDoubles.h"
#include "core/Defaults.h"
#include "expansion/RemoteKeyboardToken.h"
#include "support/FakeInputMethodEngine.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeKeychain.h"
#include "support/FakePasteboard.h"
#include "support/FakeRemoteKeyboard.h"
#include "support/ManualBackground.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using State = RemoteKeyboard::State;

// What the panels insert on a Wayland desktop: the engine's field, the clipboard and the desktop's remote keyboard
// as the test decides.
class InputMethodInsertionTest : public ::testing::Test
{
protected:
    InputMethodInsertionTest()
    {
        pasteboard.copyTextFromElsewhere(QStringLiteral("copied"));
        keychain.items.insert({RemoteKeyboardToken::service, RemoteKeyboardToken::account}, storedToken.toUtf8());
        EXPECT_TRUE(expander.start());
    }

    // The panel is gone and the keyboard is back in the field.
    void fieldFocused() { engine.send({InputMethodEvent::Type::FocusIn, {}}); }
    bool pastedWithTheRemoteKeyboard() const
    {
        return keyboard.pastes == 1 && !pasteboard.writes.isEmpty() &&
            pasteboard.writes.last().value(0).contains(pasteboard_type::Html) &&
            pasteboard.writes.last().value(0).contains(pasteboard_type::Transient);
    }

    FakeInputMethodEngine engine;
    ManualScheduler scheduler;
    FakeSnippetSource snippets;
    FakePasteboard pasteboard;
    FakeKeyPoster poster;
    FakeRemoteKeyboard keyboard;
    QString storedToken = QStringLiteral("token-of-an-earlier-start");
    FakeKeychain keychain;
    ManualBackground background; // the keyring answers when the test says
    RemoteKeyboardToken token {&keychain, &background};
    QStringList told;
    // What happens while the user is told: the application's alert runs the event loop, and takes the keyboard
    // from the field until it is closed.
    std::function<void()> whileTelling;
    bool wired = true; // the expander pastes through this insertion
    GateDoubles doubles;
    InputMethodExpander expander {
        {engine, scheduler, snippets, pasteboard, fakeExpansion(), doubles.gate},
        {{}, {}, {}, [this](const PasteboardItem& item) { return wired && insertion.pasteTyped(item); }}};
    TextInserter inserter {{pasteboard, poster, scheduler, fakeExpansion()}};
    InputMethodInsertion insertion {{expander, inserter, pasteboard, fakeExpansion(), &keyboard},
                                    {[this](auto done) { token.read(std::move(done)); },
                                     [this](const QString& why) {
                                         told.append(why);
                                         if (whileTelling)
                                             whileTelling();
                                     }}};
};

// A formatted snippet typed by its abbreviation: the abbreviation goes, the content is pasted with the desktop's
// keyboard, and the key typed right after waits until the field has fetched it.
TEST_F(InputMethodInsertionTest, ATypedFormattedSnippetIsPastedWhereTheDesktopLendsItsKeyboard)
{
    snippets.list = {richSnippet(";r", "Bold")};
    ++snippets.changes;
    keyboard.current = State::Ready;
    EXPECT_TRUE(engine.typeEach(";r"));
    EXPECT_TRUE(pastedWithTheRemoteKeyboard());
    EXPECT_TRUE(engine.type("x"));
    EXPECT_EQ(engine.edits, QStringList {"delete 1"});
    scheduler.advance(InputMethodExpander::pasteSettle);
    EXPECT_EQ(engine.edits, QStringList({"delete 1", "replay x"}));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(InputMethodInsertionTest, ATypedFormattedSnippetGoesInAsPlainTextWithoutTheKeyboard)
{
    snippets.list = {richSnippet(";r", "Bold")};
    ++snippets.changes;
    // The first asks the desktop for its keyboard, for the ones after it; the user refuses.
    EXPECT_TRUE(engine.typeEach(";r"));
    background.runAll();
    EXPECT_EQ(keyboard.tokensHanded, QStringList {storedToken});
    keyboard.answer(State::Refused);
    EXPECT_TRUE(engine.typeEach(" ;r"));
    EXPECT_EQ(engine.edits, QStringList({"delete 1", "commit Bold", "delete 1", "commit Bold"}));
    EXPECT_EQ(told, QStringList {InputMethodInsertion::refusedText()});
    EXPECT_EQ(keyboard.pastes, 0);
    EXPECT_TRUE(pasteboard.writes.isEmpty());
}

// A formatted snippet typed again and again while the desktop first lends no keyboard, then refuses it: the user is
// told while the field waits for its key (the alert takes the keyboard from it and gives it back), and every
// snippet goes in as plain text, with every key typed around it, whether the field shows its text (one deletion)
// or not (BackSpaces, the keys typed meanwhile kept back), and without the paste port.
TEST_F(InputMethodInsertionTest, FormattedSnippetsTypedInARowAllGoInWhateverHappensWhileTheUserIsTold)
{
    const struct
    {
        const char* name;
        bool reportsText;
        bool wired;
    } cases[] = {
        {"the field shows its text", true, true},
        {"the keys kept back while the first waits", false, true},
        {"no paste port", true, false},
        {"no paste port, keys kept back", false, false},
    };
    snippets.list = {richSnippet(";r", "Bold")};
    ++snippets.changes;
    whileTelling = [this] {
        engine.send({InputMethodEvent::Type::FocusOut, {}});
        engine.send({InputMethodEvent::Type::FocusIn, {}});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wired = c.wired;
        keyboard.current = State::Idle;
        engine.currentField.surroundingText = c.reportsText;
        engine.currentField.textBeforeCaret = QString();
        engine.typeEach(";r");
        engine.typeEach(" ;r!");
        // The desktop answers the first one's question once the keyring has been read: no keyboard.
        background.runAll();
        if (keyboard.state() == State::Connecting)
            keyboard.answer(State::Refused);
        engine.typeEach(" ;r.");
        for (int i = 0; i < 5 && expander.isHolding(); ++i) {
            background.runAll();
            if (keyboard.state() == State::Connecting)
                keyboard.answer(State::Refused);
            engine.landed();
            scheduler.advance(InputMethodExpander::longestToldLandingWait);
        }
        EXPECT_FALSE(expander.isHolding());
        EXPECT_EQ(engine.currentField.textBeforeCaret, "Bold Bold! Bold.");
        EXPECT_EQ(keyboard.pastes, 0);
    }
    EXPECT_EQ(told, QStringList {InputMethodInsertion::refusedText()});
}

TEST_F(InputMethodInsertionTest, PlainTextGoesInThroughTheCommitOnceTheFieldHasTheKeyboard)
{
    insertion.insertSnippet(plainSnippet(";a", "Hello {clipboard}{cursor}!"));
    insertion.insertItems({{{pasteboard_type::PlainText, "from the history"}}});
    // The first insertion goes in when the second one comes; the second waits for the field.
    EXPECT_EQ(engine.edits, QStringList({"commit Hello copied!", "key 123"}));
    fieldFocused();
    EXPECT_EQ(engine.edits.last(), "commit from the history");

    // A field that never says it has the keyboard back gets it after the longest wait.
    engine.edits.clear();
    insertion.insertSnippet(plainSnippet(";b", "late"));
    scheduler.advance(InputMethodExpander::longestFocusWait - 0.01);
    EXPECT_TRUE(engine.edits.isEmpty());
    scheduler.advance(0.01);
    EXPECT_EQ(engine.edits, QStringList {"commit late"});
    EXPECT_EQ(keyboard.pastes, 0);
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(InputMethodInsertionTest, FormattingIsPastedWithTheRemoteKeyboardOnceConsented)
{
    // The consent of an earlier start: the keyboard is asked for at the start with its token, without a dialog,
    // once the keyring has answered off the main thread.
    insertion.connectIfConsented();
    EXPECT_TRUE(keyboard.tokensHanded.isEmpty());
    background.runAll();
    EXPECT_EQ(keyboard.tokensHanded, QStringList {storedToken});
    keyboard.answer(State::Ready);

    insertion.insertSnippet(richSnippet(";r", "Bold"));
    EXPECT_EQ(keyboard.pastes, 0); // not into the panel
    fieldFocused();
    EXPECT_TRUE(pastedWithTheRemoteKeyboard());
    EXPECT_TRUE(engine.edits.isEmpty());
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(InputMethodInsertionTest, AFirstPasteWaitsForTheUsersConsent)
{
    keychain.items.clear();
    const QList<PasteboardItem> picture {{{pasteboard_type::Png, "png"}, {pasteboard_type::Html, "<img>"}}};
    insertion.insertItems(picture);
    background.runAll();
    EXPECT_EQ(keyboard.state(), State::Connecting);
    fieldFocused(); // the desktop's dialog comes and goes
    EXPECT_EQ(keyboard.pastes, 0);
    keyboard.answer(State::Ready);
    fieldFocused();
    EXPECT_TRUE(pastedWithTheRemoteKeyboard());
}

// A keyring that holds no token, or cannot be read, means no consent: nothing is asked at the start, and the first
// paste asks the user again.
TEST_F(InputMethodInsertionTest, WithoutATokenFromTheKeyringTheUserIsAskedAgain)
{
    const struct
    {
        const char* name;
        bool stored;
        bool failing;
        Keychain::Problem problem;
    } cases[] = {
        {"no token stored", false, false, Keychain::Problem::None},
        {"keyring locked", true, true, Keychain::Problem::Locked},
        {"no keyring", true, true, Keychain::Problem::NoService},
        {"keyring silent", true, true, Keychain::Problem::NoAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.stored)
            keychain.items.clear();
        keychain.failing = c.failing;
        keychain.problem = c.problem;
        keyboard.current = State::Idle;
        keyboard.tokensHanded.clear();

        insertion.connectIfConsented();
        background.runAll();
        EXPECT_TRUE(keyboard.tokensHanded.isEmpty());

        insertion.insertItems({{{pasteboard_type::Png, "png"}}});
        background.runAll();
        EXPECT_EQ(keyboard.tokensHanded, QStringList {QString()});
        keyboard.answer(State::Ready);
        fieldFocused();
        EXPECT_EQ(keyboard.pastes, 1);
        keyboard.pastes = 0;
    }
}

// The token lives in the keyring: one an earlier version left in the settings file moves there and leaves the
// file, and a new consent's token replaces it.
TEST(RemoteKeyboardToken, IsKeptInTheKeyringAndNotInTheSettingsFile)
{
    FakeKeychain keychain;
    ManualBackground background;
    RemoteKeyboardToken token {&keychain, &background};
    Defaults defaults;
    defaults.set(RemoteKeyboardToken::settingsKey, QStringLiteral("old"));
    token.moveOutOf(defaults);
    EXPECT_FALSE(defaults.contains(RemoteKeyboardToken::settingsKey));

    QStringList read;
    token.read([&](const QString& value) { read.append(value); });
    token.write(QStringLiteral("new"));
    token.read([&](const QString& value) { read.append(value); });
    EXPECT_TRUE(read.isEmpty()); // nothing on the main thread until the keyring answers
    background.runAll();
    EXPECT_EQ(read, QStringList({"old", "new"}));
}

// Without the keyboard the plain text goes in instead, and the user learns why, once for each reason.
TEST_F(InputMethodInsertionTest, WithoutTheKeyboardThePlainTextGoesInAndTheUserIsToldOnce)
{
    const struct
    {
        const char* name;
        State answer;
        QString why;
    } cases[] = {
        {"the user refused", State::Refused, InputMethodInsertion::refusedText()},
        {"no portal", State::Unavailable, InputMethodInsertion::unavailableText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard.current = State::Idle;
        told.clear();
        for (int i = 0; i < 2; ++i) {
            engine.edits.clear();
            insertion.insertSnippet(richSnippet(";r", "Bold"));
            background.runAll();
            if (keyboard.state() == State::Connecting)
                keyboard.answer(c.answer);
            fieldFocused();
            EXPECT_EQ(engine.edits, QStringList {"commit Bold"});
        }
        EXPECT_EQ(told, QStringList {c.why});
        EXPECT_EQ(keyboard.pastes, 0);
    }
}

TEST(InputMethodInsertion, ADesktopWithoutARemoteKeyboardInsertsThePlainText)
{
    FakeInputMethodEngine engine;
    ManualScheduler scheduler;
    FakeSnippetSource snippets;
    FakePasteboard pasteboard;
    FakeKeyPoster poster;
    QStringList told;
    GateDoubles doubles;
    InputMethodExpander expander {{engine, scheduler, snippets, pasteboard, fakeExpansion(), doubles.gate}};
    TextInserter inserter {{pasteboard, poster, scheduler, fakeExpansion()}};
    InputMethodInsertion insertion {{expander, inserter, pasteboard, fakeExpansion(), nullptr},
                                    {{}, [&](const QString& why) { told.append(why); }}};
    ASSERT_TRUE(expander.start());
    insertion.insertSnippet(richSnippet(";r", "Bold"));
    engine.send({InputMethodEvent::Type::FocusIn, {}});
    EXPECT_EQ(engine.edits, QStringList {"commit Bold"});
    EXPECT_EQ(told, QStringList {InputMethodInsertion::unavailableText()});
    EXPECT_TRUE(pasteboard.writes.isEmpty());
}

} // namespace
} // namespace zv::test
