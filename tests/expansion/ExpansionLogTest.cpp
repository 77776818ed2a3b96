#include "expansion/ExpansionLog.h"

#include "EngineRig.h"
#include "expansion/Expander.h"
#include "expansion/ExpansionGate.h"
#include "expansion/InputMethodExpander.h"
#include "platform/KeyCodes.h"
#include "platform/SessionRoute.h"
#include "support/FakeInputMethodEngine.h"
#include "support/FakeKeyEventTap.h"
#include "support/FakeSound.h"
#include "support/FakeWorkspace.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

constexpr qint64 ownPid = 77;
const QString noon = QStringLiteral("12:03");

// Both ways of expanding noting into one log, wired as the application wires them: the input method notes a
// refusal only while the session's route is the input method.
struct LogRig : EngineRig
{
    LogRig()
    {
        snippets.list = {plainSnippet(";thx", "Thank you!", "1")};
        expander.refresh();
        EXPECT_TRUE(inputMethod.start());
    }

    void typeToTap(const QString& text)
    {
        for (QChar c : text)
            tap.keyDown(keys::A, QString(c));
    }
    // The newest decision in words, its app named as the workspace reports it.
    QString newest() const
    {
        if (log.decisions().isEmpty())
            return {};
        const ExpansionDecision& decision = log.decisions().first();
        return ExpansionLog::sentence(decision, decision.application, noon);
    }

    FakeKeyEventTap tap;
    FakeWorkspace workspace;
    FakeSound sound;
    FakeSnippetSource snippets;
    ManualScheduler continuous;
    ExpansionLog log {scheduler, workspace};
    ExpansionGate gate {
        ExpansionGate::Deps {workspace, accessibility, sound, continuous, scheduler, preferences, ownPid}};
    Expander expander {
        Expander::Deps {tap, workspace, accessibility, scheduler, snippets, preferences, pipeline, gate, &log}};
    FakeInputMethodEngine engine;
    SessionRoute route {SessionType::X11, accessibility, &engine};
    InputMethodExpander inputMethod {{engine, scheduler, snippets, pasteboard, fakeExpansion(), gate, &log, &route}};
};

struct ExpansionLogTest : ::testing::Test, LogRig
{
};

} // namespace

TEST_F(ExpansionLogTest, EachDecisionOfTheKeyTapInWords)
{
    const RunningApplication mousepad {4242, QStringLiteral("Mousepad"), {}};
    const struct
    {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> between; // after the abbreviation, before its insertion is due
        QString sentence;
    } cases[] = {
        {"expanded", [] {}, [] {}, "Mousepad — ;thx expanded at 12:03"},
        {"paused", [this] { gate.pause(3600, false); }, [] {}, "Mousepad — not expanded: paused (12:03)"},
        {"turned off", [this] { preferences.setExpansionEnabled(false); }, [] {},
         "Mousepad — not expanded: expansion is turned off (12:03)"},
        {"a password field", [this] { accessibility.secureInput = true; }, [] {},
         "Mousepad — not expanded: a password field (12:03)"},
        {"excluded",
         [this] {
             workspace.front = RunningApplication {4243, QStringLiteral("XTerm"), {}, QStringLiteral("xterm")};
             preferences.setExcludedApps({QStringLiteral("xterm")});
         },
         [] {}, "XTerm — not expanded: XTerm is excluded (12:03)"},
        {"its own window",
         [this] {
             workspace.front = RunningApplication {ownPid, QStringLiteral("Zivadari"), {}};
         },
         [] {}, "Zivadari — not expanded: nothing expands in this program's own windows (12:03)"},
        {"no app in front", [this] { workspace.front.reset(); }, [] {},
         "An unknown app — not expanded: no app is in front (12:03)"},
        {"interrupted by a click", [] {}, [this] { tap.mouseDown(); },
         "Mousepad — ;thx not expanded at 12:03: a click or a caret key came first"},
        {"interrupted by a caret move", [] {}, [this] { tap.keyDown(keys::LeftArrow); },
         "Mousepad — ;thx not expanded at 12:03: a click or a caret key came first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        workspace.front = mousepad;
        c.setUp();
        typeToTap(";thx");
        c.between();
        scheduler.advance(1);
        EXPECT_EQ(newest(), c.sentence);

        gate.resume();
        preferences.setExpansionEnabled(true);
        preferences.setExcludedApps({});
        accessibility.secureInput = false;
        tap.keyDown(keys::Return);
    }
}

TEST_F(ExpansionLogTest, EachDecisionOfTheInputMethodInWords)
{
    // No key tap (an X11 server without RECORD): the engine on IBus is the route.
    accessibility.trusted = false;
    expander.refresh();
    workspace.front = RunningApplication {4242, QStringLiteral("org.gnome.TextEditor"), {}};
    const struct
    {
        const char* name;
        std::function<void()> setUp;
        QString sentence;
    } cases[] = {
        {"expanded", [] {}, "org.gnome.TextEditor — ;thx expanded at 12:03"},
        {"paused", [this] { gate.pause(0, true); }, "org.gnome.TextEditor — not expanded: paused (12:03)"},
        {"turned off", [this] { preferences.setExpansionEnabled(false); },
         "org.gnome.TextEditor — not expanded: expansion is turned off (12:03)"},
        {"a password field", [this] { engine.currentField.secret = true; },
         "org.gnome.TextEditor — not expanded: a password field (12:03)"},
        {"excluded", [this] { preferences.setExcludedApps({QStringLiteral("org.gnome.TextEditor")}); },
         "org.gnome.TextEditor — not expanded: org.gnome.TextEditor is excluded (12:03)"},
        // A Wayland window the workspace does not know still gets its expansions.
        {"an unknown app", [this] { workspace.front.reset(); }, "An unknown app — ;thx expanded at 12:03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        engine.typeEach(QStringLiteral(";thx"));
        scheduler.advance(1);
        EXPECT_EQ(newest(), c.sentence);

        gate.resume();
        preferences.setExpansionEnabled(true);
        preferences.setExcludedApps({});
        engine.currentField.secret = false;
        workspace.front = RunningApplication {4242, QStringLiteral("org.gnome.TextEditor"), {}};
        engine.press(keys::Return);
    }
}

// Every key of an excluded app is refused alike: the list keeps one line for them, at the last key's time, and
// the last few decisions only.
TEST_F(ExpansionLogTest, KeepsTheLastFewDecisionsAndOneLinePerRunOfRefusals)
{
    preferences.setExcludedApps({QStringLiteral("mousepad")});
    typeToTap(QStringLiteral("some words"));
    scheduler.advance(5);
    tap.keyDown(keys::A, QStringLiteral("x"));
    ASSERT_EQ(log.decisions().size(), 1);
    EXPECT_EQ(log.decisions().first().at, scheduler.now());

    preferences.setExcludedApps({});
    for (int i = 0; i < ExpansionLog::capacity + 3; ++i) {
        typeToTap(QStringLiteral(";thx"));
        scheduler.advance(1);
    }
    ASSERT_EQ(log.decisions().size(), ExpansionLog::capacity);
    EXPECT_FALSE(log.decisions().last().reason) << "the refusals are the oldest, and gone";
}

// What was typed is never kept: only the app, the abbreviation of one of the user's snippets and the time.
TEST_F(ExpansionLogTest, KeepsNothingThatWasTyped)
{
    const QString sentence = QStringLiteral("Meet Lisbeth by harbour tomorrow; door code 4711 ");
    const QString word = QStringLiteral("thxzebra");
    auto typeAll = [this, &sentence, &word] {
        typeToTap(sentence + word + QStringLiteral(" ;thx "));
        engine.typeEach(sentence + word + QStringLiteral(" ;thx "));
        scheduler.advance(1);
    };
    typeAll();
    accessibility.secureInput = true;
    typeAll();
    accessibility.secureInput = false;
    preferences.setExcludedApps({QStringLiteral("mousepad")});
    typeAll();
    expander.stop();
    preferences.setExcludedApps({});
    engine.currentField.secret = true;
    typeAll();
    engine.currentField.secret = false;
    typeAll();
    ASSERT_FALSE(log.decisions().isEmpty());

    QStringList typedPieces = sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    typedPieces << word << QStringLiteral("zebra");
    for (const ExpansionDecision& decision : log.decisions()) {
        EXPECT_EQ(decision.application, QStringLiteral("mousepad"));
        EXPECT_TRUE(decision.abbreviation.isEmpty() || decision.abbreviation == QStringLiteral(";thx"))
            << decision.abbreviation.toStdString();
        const QString words = ExpansionLog::sentence(decision, decision.application, noon);
        for (const QString& piece : std::as_const(typedPieces)) {
            EXPECT_FALSE(words.contains(piece, Qt::CaseInsensitive)) << words.toStdString();
        }
    }
}
