#include "expansion/Expander.h"
#include "expansion/ExpansionGate.h"
#include "expansion/TextInserter.h"

#include "EngineRig.h"
#include "platform/KeyCodes.h"
#include "support/FakeKeyEventTap.h"
#include "support/FakeSound.h"
#include "support/FakeWorkspace.h"
#include "support/ManualBackground.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;
using Posted = FakeKeyPoster::Posted;

namespace {

constexpr qint64 ownPid = 77;

struct ExpanderRig : EngineRig
{
    ExpanderRig()
    {
        snippets.list = {plainSnippet("ab", "AB", "1"), plainSnippet(";sig", "Kind regards,{cursor} Ada", "2")};
        preferences.setPlaySound(true);
        QObject::connect(&gate, &ExpansionGate::resumed, &expander, [this] { ++iconRefreshes; });
        expander.refresh();
    }

    // Types each character as its own key press, as the user would.
    void type(const QString& text)
    {
        for (QChar c : text)
            tap.keyDown(keys::A, QString(c));
    }
    // Whether typing "ab" now starts an expansion.
    bool expandsAb()
    {
        poster.posted.clear();
        type("ab");
        scheduler.advance(0.03);
        return poster.posted.contains(FakeKeyPoster::paste());
    }

    // Time passes while the computer is awake: both clocks count it.
    void pass(double seconds)
    {
        scheduler.advance(seconds);
        continuous.advance(seconds);
    }
    // The computer sleeps: the clock of ordinary timers stands still, the date and the continuous clock go on.
    void sleep(double seconds)
    {
        continuous.advance(seconds);
        scheduler.setWallClock(scheduler.now().plus(seconds));
    }

    FakeKeyEventTap tap;
    FakeWorkspace workspace;
    FakeSound sound;
    FakeSnippetSource snippets;
    ManualScheduler continuous;
    ManualBackground background;
    ExpansionGate gate {
        ExpansionGate::Deps {workspace, accessibility, sound, continuous, scheduler, preferences, ownPid}};
    Expander expander {Expander::Deps {tap, workspace, accessibility, scheduler, snippets, preferences, pipeline, gate,
                                       nullptr, &background}};
    int iconRefreshes = 0;
};

struct ExpanderTest : ::testing::Test, ExpanderRig
{
};

// Keeps the timing log's lines while it lives; the log is off until turned on.
class TimingLog
{
public:
    TimingLog()
        : m_previous(qInstallMessageHandler(keep))
    {
        s_lines = &lines;
    }
    ~TimingLog()
    {
        turnOn(false);
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    void turnOn(bool on = true)
    {
        QLoggingCategory::setFilterRules(on ? QStringLiteral("zv.expansion.timing.debug=true") : QString());
    }
    // The figures of a line, by name.
    static QMap<QString, QString> figures(const QString& line)
    {
        QMap<QString, QString> figures;
        for (const QString& pair : line.split(QLatin1Char(' ')))
            figures.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        return figures;
    }

    QStringList lines;

private:
    static void keep(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (s_lines && qstrcmp(context.category, "zv.expansion.timing") == 0)
            s_lines->append(message);
    }
    static inline QStringList* s_lines = nullptr;
    const QtMessageHandler m_previous;
};

} // namespace

TEST_F(ExpanderTest, TypedAbbreviationIsReplaced)
{
    pasteboard.copyTextFromElsewhere("mine");
    type(";sig");
    EXPECT_TRUE(poster.posted.isEmpty());

    scheduler.advance(0.03 + TextInserter::holdAfterTaken);
    EXPECT_EQ(poster.posted,
              QList<Posted>(4, FakeKeyPoster::key(keys::Delete)) + QList<Posted> {FakeKeyPoster::paste()} +
                  QList<Posted>(4, FakeKeyPoster::key(keys::LeftArrow)));
    EXPECT_EQ(pasteboard.writes.value(0).value(0).value(pasteboard_type::PlainText), "Kind regards, Ada");
    EXPECT_EQ(sound.played, QStringList {"Tink"});

    scheduler.advance(TextInserter::restoreDelay - TextInserter::holdAfterTaken);
    EXPECT_EQ(pasteboard.string(), "mine");
}

TEST_F(ExpanderTest, TimingLogTellsOurOwnWorkOnTheSchedulersClockAndNothingTyped)
{
    TimingLog log;
    type(";sig");
    scheduler.advance(1);
    EXPECT_TRUE(log.lines.isEmpty()) << "the log is off unless asked for";

    log.turnOn();
    type(";si");
    // The key that completes the abbreviation reached the process 1.5 ms before the tap handed it on: the wait
    // counts from then. The pasteboard is ready for the paste's write a millisecond after the wait.
    tap.deliver({TapEvent::Type::KeyDown, keys::G, 0, QStringLiteral("g"), false, scheduler.elapsed() - 0.0015});
    type("yz");
    pasteboard.readyToWrite = false;
    scheduler.advance(ExpansionPipeline::typedAbbreviationDelay - 0.0015);
    pasteboard.readyToWrite = true;
    scheduler.advance(ExpansionPipeline::readyCheckInterval);

    ASSERT_EQ(log.lines.size(), 1);
    const QString line = log.lines.first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^own=[0-9.]+( [a-z]+=-?[0-9.]+)+$")).match(line).hasMatch())
        << "numbers alone: " << line.toStdString();
    for (const char* typedOrPasted : {"sig", "yz", "Kind", "Ada"})
        EXPECT_FALSE(line.contains(QLatin1String(typedOrPasted))) << typedOrPasted;
    const QMap<QString, QString> figures = TimingLog::figures(line);
    EXPECT_EQ(figures.value("own"), QStringLiteral("1.000"));
    EXPECT_EQ(figures.value("match"), QStringLiteral("1.500"));
    EXPECT_EQ(figures.value("late"), QStringLiteral("0.000"));
    EXPECT_EQ(figures.value("ready"), QStringLiteral("1.000"));
}

TEST_F(ExpanderTest, WhatResetsTheTypedText)
{
    using Event = std::function<void(ExpanderRig&)>;
    const auto key = [](int code, quint64 flags = 0, QString text = {}, bool own = false) {
        return Event([=](ExpanderRig& t) { t.tap.keyDown(code, text, flags, own); });
    };
    struct Case
    {
        const char* name;
        QList<Event> between; // events between typing "a" and "b"
        bool expands;
    };
    const QList<Case> cases = {
        {"nothing", {}, true},
        {"Shift held", {key(keys::Shift, keys::ShiftFlag)}, true},
        {"Alt held", {key(keys::Alt, keys::AltFlag)}, true},
        {"Ctrl chord", {key(keys::A, keys::CtrlFlag, "a")}, false},
        {"Super chord", {key(keys::A, keys::SuperFlag, "a")}, false},
        {"Shift-Return", {key(keys::Return, keys::ShiftFlag, "\r")}, false},
        {"Escape", {key(keys::Escape)}, false},
        {"Home", {key(keys::Home)}, false},
        {"Forward Delete", {key(keys::ForwardDelete)}, false},
        {"Left arrow", {key(keys::LeftArrow)}, false},
        {"Up arrow", {key(keys::UpArrow)}, false},
        {"keypad Enter", {key(keys::KeypadEnter)}, false},
        {"Page Down", {key(keys::PageDown)}, false},
        {"mouse click", {[](ExpanderRig& t) { t.tap.mouseDown(); }}, false},
        {"tap disabled", {[](ExpanderRig& t) { t.tap.disabled(); }}, false},
        {"application switch", {[](ExpanderRig& t) { t.workspace.activate(t.workspace.front); }}, false},
        {"own key press", {key(keys::A, 0, "z", true), key(keys::Delete, 0, {}, true)}, true},
        {"typo deleted", {key(keys::C, 0, "c"), key(keys::Delete)}, true},
        {"Alt-Delete removes one character", {key(keys::C, 0, "c"), key(keys::Delete, keys::AltFlag)}, true},
        {"Delete removes the a", {key(keys::Delete)}, false},
        {"key without text", {key(keys::F5)}, true},
    };
    for (const Case& c : cases) {
        poster.posted.clear();
        type("a");
        for (const Event& event : c.between)
            event(*this);
        type("b");
        scheduler.advance(0.03);
        EXPECT_EQ(poster.posted.contains(FakeKeyPoster::paste()), c.expands) << c.name;
        scheduler.advance(1);
        expander.appDidActivate();
    }
}

TEST_F(ExpanderTest, DeleteOnEmptyTypedTextDoesNothing)
{
    tap.keyDown(keys::Delete);
    EXPECT_EQ(expander.matcher().typed(), "");
    EXPECT_TRUE(expandsAb());
}

TEST_F(ExpanderTest, WhereNothingExpands)
{
    struct Case
    {
        const char* name;
        std::function<void(ExpanderRig&)> setUp;
        bool expands;
    };
    const QList<Case> cases = {
        {"expansion off", [](ExpanderRig& t) { t.preferences.setExpansionEnabled(false); }, false},
        {"secret input", [](ExpanderRig& t) { t.accessibility.secureInput = true; }, false},
        {"no front application", [](ExpanderRig& t) { t.workspace.front.reset(); }, false},
        {"our own window",
         [](ExpanderRig& t) {
             t.workspace.front = RunningApplication {ownPid, "lumeno", {}};
         },
         false},
        {"application without identifier",
         [](ExpanderRig& t) {
             t.workspace.front = RunningApplication {5, {}, {}};
         },
         true},
        {"excluded application", [](ExpanderRig& t) { t.preferences.setExcludedApps({"mousepad"}); }, false},
        {"another application", [](ExpanderRig& t) { t.preferences.setExcludedApps({"mousepad2"}); }, true},
        // What a desktop entry names and what the windows say differ in case: FeatherPad's windows are
        // ("featherpad", "FeatherPad"), Chromium's entry names "chromium" for the class "Chromium".
        {"excluded by the class in another case",
         [](ExpanderRig& t) {
             t.workspace.front = RunningApplication {5, "Chromium", {}, "chromium-browser"};
             t.preferences.setExcludedApps({"chromium"});
         },
         false},
        {"excluded by the instance of its class",
         [](ExpanderRig& t) {
             t.workspace.front = RunningApplication {5, "FeatherPad", {}, "featherpad"};
             t.preferences.setExcludedApps({"featherpad"});
         },
         false},
        {"excluded by a GTK application id",
         [](ExpanderRig& t) {
             t.workspace.front =
                 RunningApplication {5, "Gnome-text-editor", "org.gnome.TextEditor", "gnome-text-editor"};
             t.preferences.setExcludedApps({"ORG.gnome.texteditor"});
         },
         false},
        {"excluded by its application id (a Flatpak's)",
         [](ExpanderRig& t) {
             t.workspace.front = RunningApplication {5, "Flatpak-app", "org.example.Notes"};
             t.preferences.setExcludedApps({"org.example.Notes"});
         },
         false},
    };
    for (const Case& c : cases) {
        ExpanderRig t;
        c.setUp(t);
        EXPECT_EQ(t.expandsAb(), c.expands) << c.name;
        EXPECT_EQ(t.expander.matcher().typed(), "") << c.name;
    }
}

TEST_F(ExpanderTest, SwitchingAwayFromAnExcludedApplicationExpandsAgain)
{
    preferences.setExcludedApps({"keepassxc"});
    workspace.activate(RunningApplication {9, "keepassxc", {}});
    EXPECT_FALSE(expandsAb());
    workspace.activate(RunningApplication {10, "mousepad", {}});
    EXPECT_TRUE(expandsAb());
}

// A password prompt that quits on Return never says that its field lost the focus. Once another application is in
// front, the secret input is checked again: gone with its prompt, it stops nothing; still focused, it still does.
TEST_F(ExpanderTest, SecretInputOfAPromptThatQuitIsCheckedAgainWhenAnotherApplicationComesToTheFront)
{
    workspace.activate(RunningApplication {30, "Zenity", {}});
    accessibility.secureInput = true;
    EXPECT_FALSE(expandsAb());
    workspace.activate(RunningApplication {10, "mousepad", {}});
    EXPECT_FALSE(expandsAb()) << "a field that still has the focus stays secret";

    accessibility.secretFieldGone = true;
    EXPECT_FALSE(expandsAb()) << "checked again only when the front application changes";
    workspace.activate(RunningApplication {31, "XTerm", {}});
    EXPECT_TRUE(expandsAb());
}

TEST_F(ExpanderTest, PauseForAnHourThatEnds)
{
    int changes = 0;
    QObject::connect(&gate, &ExpansionGate::pausedUntilChanged, [&] { ++changes; });
    type("a");
    gate.pause(3600, false);
    EXPECT_EQ(gate.pausedUntil(), scheduler.now().plus(3600));
    EXPECT_EQ(expander.matcher().typed(), "");
    EXPECT_FALSE(expandsAb());

    pass(3600);
    EXPECT_EQ(gate.pausedUntil(), std::nullopt);
    EXPECT_EQ(iconRefreshes, 1);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(expandsAb());
}

// The tray icon brightens when the pause ends: at its date, however long of the hour the computer slept.
TEST_F(ExpanderTest, PauseEndsAtItsDateAcrossASuspend)
{
    int changes = 0;
    QObject::connect(&gate, &ExpansionGate::pausedUntilChanged, [&] { ++changes; });
    gate.pause(3600, false);
    pass(1000);
    sleep(2000);
    pass(599);
    EXPECT_TRUE(gate.pausedUntil().has_value());
    pass(1);
    EXPECT_EQ(gate.pausedUntil(), std::nullopt);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(iconRefreshes, 1);
}

TEST_F(ExpanderTest, PauseWhoseEndHasPassedNoLongerCounts)
{
    gate.pause(3600, false);
    scheduler.setWallClock(scheduler.now().plus(3601)); // the timer has not fired yet
    EXPECT_TRUE(gate.pausedUntil().has_value());
    EXPECT_TRUE(expandsAb());
}

TEST_F(ExpanderTest, PauseUntilResumedAndReplacingPauses)
{
    gate.pause(0, true);
    EXPECT_EQ(gate.pausedUntil(), ExpansionGate::distantFuture());
    EXPECT_EQ(continuous.pendingCount(), 0);
    EXPECT_FALSE(expandsAb());

    gate.pause(3600, false);
    EXPECT_EQ(gate.pausedUntil(), scheduler.now().plus(3600));
    gate.pause(60, false);
    pass(60);
    EXPECT_EQ(gate.pausedUntil(), std::nullopt);
    EXPECT_EQ(continuous.pendingCount(), 0) << "the replaced timer is gone";

    gate.pause(0, true);
    gate.resume();
    EXPECT_TRUE(expandsAb());
}

TEST_F(ExpanderTest, SearchPanelInsertsWhilePausedWithoutChime)
{
    gate.pause(0, true);
    pipeline.insertSnippetWithEffect(snippets.list[0]);
    scheduler.advance(0.08);
    EXPECT_EQ(poster.posted, QList<Posted> {FakeKeyPoster::paste()});
    EXPECT_TRUE(sound.played.isEmpty());
}

TEST_F(ExpanderTest, TapFollowsTheSettingAndThePermission)
{
    int running = 0;
    QObject::connect(&expander, &Expander::isRunningChanged, [&] { ++running; });
    EXPECT_TRUE(expander.isRunning());
    EXPECT_EQ(workspace.listenerCount(), 1);

    preferences.setExpansionEnabled(false);
    expander.refresh();
    EXPECT_FALSE(tap.isRunning());
    EXPECT_FALSE(expander.isRunning());
    EXPECT_EQ(workspace.listenerCount(), 0);

    accessibility.trusted = false;
    preferences.setExpansionEnabled(true);
    expander.refresh();
    EXPECT_FALSE(expander.isRunning());

    accessibility.trusted = true;
    tap.canStart = false;
    expander.refresh();
    EXPECT_FALSE(expander.isRunning());

    tap.canStart = true;
    scheduler.advance(Expander::startRetryInterval);
    EXPECT_TRUE(expander.isRunning()) << "a tap that could not start is tried again";
    EXPECT_EQ(running, 2);
    EXPECT_TRUE(expandsAb());
}

TEST_F(ExpanderTest, TapDisabledBySystemIsEnabledAgain)
{
    tap.disabled();
    EXPECT_EQ(tap.enableCount, 1);
    EXPECT_TRUE(expander.isRunning());
    EXPECT_TRUE(expandsAb());
}

TEST_F(ExpanderTest, LibraryOrderAndReload)
{
    snippets.list = {plainSnippet("zz", "first", "1"), plainSnippet("zz", "second", "2")};
    expander.reloadAbbreviations();
    type("zz");
    scheduler.advance(0.03);
    EXPECT_EQ(pasteboard.writes.value(0).value(0).value(pasteboard_type::PlainText), "first");
    EXPECT_FALSE(expandsAb()) << "reloaded without ab";
}

TEST_F(ExpanderTest, RefreshReadsTheLibraryOnlyAfterItChanged)
{
    const int reads = snippets.reads;
    for (int i = 0; i < 5; ++i)
        expander.refresh();
    EXPECT_EQ(snippets.reads, reads);

    snippets.list = {plainSnippet("cd", "CD", "3")};
    ++snippets.changes;
    expander.refresh();
    EXPECT_FALSE(expandsAb());
    type("cd");
    scheduler.advance(0.03);
    EXPECT_EQ(pasteboard.writes.last().value(0).value(pasteboard_type::PlainText), "CD");
}

// A large library's abbreviations are made ready on the background queue: the keys typed until then are matched with
// the abbreviations before, and the characters typed so far count with the new ones once they are ready.
TEST_F(ExpanderTest, ALargeLibraryIsMatchedWithItsOldAbbreviationsUntilTheNewOnesAreBuilt)
{
    const auto large = [](const QString& text) {
        std::vector<Snippet> list {plainSnippet("ab", "AB", "ab")};
        for (qsizetype i = 0; i < AbbreviationLoader::builtInBackgroundFrom; ++i)
            list.push_back(plainSnippet(QStringLiteral(";s%1").arg(i), text, QString::number(i)));
        return list;
    };
    const auto expands = [&](const QString& typed) {
        poster.posted.clear();
        type(typed);
        scheduler.advance(0.03);
        return poster.posted.contains(FakeKeyPoster::paste());
    };
    std::weak_ptr<const AbbreviationMatcher::Trie> before = expander.matcher().trie();
    snippets.list = large(QStringLiteral("new"));
    ++snippets.changes;
    expander.reloadAbbreviations();
    EXPECT_TRUE(expandsAb()) << "the abbreviations before match while the new ones are built";
    EXPECT_FALSE(expands(QStringLiteral(";s42")));
    type(";s4");
    background.runNext();
    EXPECT_FALSE(before.expired()) << "the abbreviations replaced are freed on the queue";
    EXPECT_TRUE(expands(QStringLiteral("2"))) << "what was typed counts with the new abbreviations";
    EXPECT_EQ(pasteboard.writes.last().value(0).value(pasteboard_type::PlainText), "new");
    background.runAll();
    EXPECT_TRUE(before.expired());

    // Only texts changed: the same abbreviations are not built again.
    const std::shared_ptr<const AbbreviationMatcher::Trie> built = expander.matcher().trie();
    snippets.list = large(QStringLiteral("newer"));
    ++snippets.changes;
    expander.refresh();
    background.runAll();
    EXPECT_EQ(expander.matcher().trie(), built);
    EXPECT_TRUE(expands(QStringLiteral(";s42")));
    EXPECT_EQ(pasteboard.writes.last().value(0).value(pasteboard_type::PlainText), "newer");
}

TEST_F(ExpanderTest, ChimeFollowsTheSetting)
{
    preferences.setPlaySound(false);
    EXPECT_TRUE(expandsAb());
    EXPECT_TRUE(sound.played.isEmpty());
}

TEST_F(ExpanderTest, OwnKeysNeverReachTheTypedText)
{
    // What the insertion posts comes back through the tap marked as our own, between the user's key presses.
    preferences.setExpansionAnimation(ExpansionEffect::Typewriter);
    snippets.list = {plainSnippet("ab", "xa", "1")};
    expander.reloadAbbreviations();
    type("ab");
    scheduler.advance(1);
    for (const Posted& p : poster.posted)
        tap.keyDown(p.keyCode, p.text, p.flags, true);
    EXPECT_EQ(expander.matcher().typed(), "");
    poster.posted.clear();
    type("b");
    scheduler.advance(0.03);
    EXPECT_TRUE(poster.posted.isEmpty()) << "the typed a of the snippet must not complete ab";
}

TEST_F(ExpanderTest, KeysTypedBeforeTheInsertionAreDeletedWithTheAbbreviationAndTypedAgainAtTheCursor)
{
    // The tap may hand over keys in batches: those the application already has count even when the tap still
    // holds them at the moment of the insertion.
    for (const bool heldBack : {false, true}) {
        SCOPED_TRACE(heldBack ? "keys held back by the tap" : "keys delivered at once");
        poster.posted.clear();
        type(";sig");
        tap.holdBack = heldBack;
        type(" bx");
        tap.keyDown(keys::Delete);
        tap.keyDown(keys::B, QString::fromUtf8("e\u0301")); // one character of two code points
        tap.holdBack = false;
        scheduler.advance(0.03 + TextInserter::holdAfterTaken);
        EXPECT_EQ(poster.posted,
                  QList<Posted>(4 + 3, FakeKeyPoster::key(keys::Delete)) + QList<Posted> {FakeKeyPoster::paste()} +
                      QList<Posted>(4, FakeKeyPoster::key(keys::LeftArrow)) +
                      QList<Posted> {FakeKeyPoster::text(QString::fromUtf8(" be\u0301"))});
        scheduler.advance(1);
        EXPECT_TRUE(text::equal(expander.matcher().typed(), QString::fromUtf8(" be\u0301")));
        tap.keyDown(keys::Return);
    }
}

// A dead key typed after the abbreviation and not finished yet shows nothing in the application, yet the first
// Delete press would go to it. A Space press finishes it with one character, deleted with the rest; the dead key is
// pressed again after the snippet, so that the key that finishes it still has it to finish. A sequence that a Space
// press would not finish cannot be counted: the text stays as typed.
TEST_F(ExpanderTest, ADeadKeyNotFinishedAtTheInsertionIsFinishedDeletedAndPressedAgainAfterTheSnippet)
{
    using Sequence = TapEvent::Sequence;
    const struct
    {
        const char* name;
        std::function<void(FakeKeyEventTap&)> typeAfter;
        QList<Posted> posted; // empty: nothing inserted
    } cases[] = {
        {"a dead key",
         [](FakeKeyEventTap& t) {
             t.keyDown(keys::Space, " ");
             t.sequenceKeyDown(keys::Equal, Sequence::Pending);
         },
         QList<Posted> {FakeKeyPoster::key(keys::Space)} + QList<Posted>(4 + 2, FakeKeyPoster::key(keys::Delete)) +
             QList<Posted> {FakeKeyPoster::paste()} + QList<Posted>(4, FakeKeyPoster::key(keys::LeftArrow)) +
             QList<Posted> {FakeKeyPoster::text(" "), FakeKeyPoster::key(keys::Equal)}},
        {"a dead key typed with Shift, Shift pressed again inside it",
         [](FakeKeyEventTap& t) {
             t.keyDown(keys::Shift, {}, keys::ShiftFlag);
             t.sequenceKeyDown(keys::Equal, Sequence::Pending, keys::ShiftFlag);
             t.sequenceKeyDown(keys::Shift, Sequence::Unchanged, keys::ShiftFlag);
         },
         QList<Posted> {FakeKeyPoster::key(keys::Space)} + QList<Posted>(4 + 1, FakeKeyPoster::key(keys::Delete)) +
             QList<Posted> {FakeKeyPoster::paste()} + QList<Posted>(4, FakeKeyPoster::key(keys::LeftArrow)) +
             QList<Posted> {FakeKeyPoster::key(keys::Equal, keys::ShiftFlag)}},
        {"a dead key finished before the insertion",
         [](FakeKeyEventTap& t) {
             t.sequenceKeyDown(keys::Equal, Sequence::Pending);
             t.keyDown(keys::E, QString::fromUtf8("é"));
         },
         QList<Posted>(4 + 1, FakeKeyPoster::key(keys::Delete)) + QList<Posted> {FakeKeyPoster::paste()} +
             QList<Posted>(4, FakeKeyPoster::key(keys::LeftArrow)) +
             QList<Posted> {FakeKeyPoster::text(QString::fromUtf8("é"))}},
        {"a Compose sequence that Space would not finish",
         [](FakeKeyEventTap& t) { t.sequenceKeyDown(keys::RightAlt, Sequence::Open); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpanderRig rig;
        rig.type(";sig");
        c.typeAfter(rig.tap);
        rig.scheduler.advance(0.03 + TextInserter::holdAfterTaken);
        EXPECT_EQ(rig.poster.posted, c.posted);
    }
}

TEST_F(ExpanderTest, KeysThatCannotBeTypedAgainLeaveTheTextAsTyped)
{
    using Event = std::function<void(ExpanderRig&)>;
    const struct
    {
        const char* name;
        Event event;
    } cases[] = {
        {"a click", [](ExpanderRig& t) { t.tap.mouseDown(); }},
        {"Return", [](ExpanderRig& t) { t.tap.keyDown(keys::Return); }},
        {"Left arrow", [](ExpanderRig& t) { t.tap.keyDown(keys::LeftArrow); }},
        {"a Ctrl chord", [](ExpanderRig& t) { t.tap.keyDown(keys::Z, "z", keys::CtrlFlag); }},
        {"Delete into the abbreviation", [](ExpanderRig& t) { t.tap.keyDown(keys::Delete); }},
        {"another application",
         [](ExpanderRig& t) {
             t.workspace.activate(RunningApplication {9, QStringLiteral("other"), {}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpanderRig rig;
        rig.type(";sig");
        c.event(rig);
        rig.scheduler.advance(1);
        EXPECT_TRUE(rig.poster.posted.isEmpty());
        EXPECT_TRUE(rig.sound.played.isEmpty());
    }
}

TEST_F(ExpanderTest, TypewriterPastesWhenKeysWereTypedMeanwhile)
{
    preferences.setExpansionAnimation(ExpansionEffect::Typewriter);
    type("ab");
    type("c");
    scheduler.advance(0.03 + TextInserter::holdAfterTaken);
    const QList<Posted> pasted {FakeKeyPoster::paste(), FakeKeyPoster::text("c")};
    EXPECT_EQ(poster.posted, QList<Posted>(3, FakeKeyPoster::key(keys::Delete)) + pasted);
}
