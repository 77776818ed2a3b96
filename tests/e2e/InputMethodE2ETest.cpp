// Expansion through the program's input method engine: IBus runs in the session, the engine is the input source,
// and the fields get their keys through IBus, GTK's through its input module and xterm's through XIM. The keys are
// typed on the server's keyboard device; the fields' text is read back over AT-SPI or from the terminal.
#include "library/SnippetStore.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "E2ESupport.h"
#include "EngineRun.h"
#include "ProgramRun.h"
#include "ServerLayout.h"

// Xlib last: its macros (Status, Bool, None) break Qt headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "EditorView.h"
#include "OtherKeyboard.h"
#include "TypingWindow.h"
#include "XWindows.h"

using namespace zv;
using namespace zv::e2e;

namespace {

// The fields of each kind the engine meets on X: a GTK text view reports its text; a terminal built on GTK (VTE)
// does not; xterm through XIM neither.
const TypingTarget inputMethodTargets[] = {
    {"mousepad (GTK 3, IBus module)",
     "mousepad",
     {"--disable-server"},
     ReadBack::Accessibility,
     {"GTK_IM_MODULE=ibus"}},
    {"xfce4-terminal (VTE, IBus module)",
     "xfce4-terminal",
     {"--disable-server", "-x"},
     ReadBack::Terminal,
     {"GTK_IM_MODULE=ibus"}},
    {"xterm (XIM)", "xterm", {"-e"}, ReadBack::Terminal, {"XMODIFIERS=@im=ibus"}},
};

TEST(InputMethodE2E, SnippetsExpandThroughTheEngineWithTheKeysTypedRightAfterInOrder)
{
    EngineRun run("wayland");
    ASSERT_TRUE(run.isReady()) << run.problem();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    for (const TypingTarget& target : inputMethodTargets) {
        SCOPED_TRACE(target.name);
        TypingWindow window(target);
        ASSERT_TRUE(window.isReady()) << window.problem();
        expectExactRuns(window, keyboard, strokesFor("x ;thx yz"), "x " + thanks + " yz", {10, 40, 100, 250}, 3,
                        target.name);
    }
}

TEST(InputMethodE2E, AccentsAndComposeBeforeAndRightAfterAnAbbreviationStayAsTyped)
{
    EngineRun run("wayland");
    ASSERT_TRUE(run.isReady()) << run.problem();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    ServerLayout layout({"-layout", "us", "-variant", "intl", "-option", "compose:ralt"});
    ASSERT_TRUE(layout.isApplied());
    // ä with the dead diaeresis, é with the dead acute, © through Compose.
    const QList<Stroke> accents {{XK_dead_acute, true}, {XK_a}, {XK_dead_acute}, {XK_e},
                                 {XK_Multi_key},        {XK_o}, {XK_c}};
    const QString accented = QString::fromUtf8("äé©");
    for (const TypingTarget& target : inputMethodTargets) {
        SCOPED_TRACE(target.name);
        TypingWindow window(target);
        ASSERT_TRUE(window.isReady()) << window.problem();
        expectExactRuns(window, keyboard, accents + strokesFor(";thx") + accents, accented + thanks + accented,
                        {10, 30}, 2, target.name);
    }
}

// "{cursor}": the caret goes back to the mark after the commit, and the keys typed right after go in there.
TEST(InputMethodE2E, TheCaretGoesBackToTheCursorMarkBeforeTheKeysTypedNext)
{
    EngineRun run("wayland");
    ASSERT_TRUE(run.isReady()) << run.problem();
    run.app().addSnippet(";cur", "ab{cursor}cd");
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    const TypingTarget& target = inputMethodTargets[0];
    TypingWindow window(target);
    ASSERT_TRUE(window.isReady()) << window.problem();
    // The program reads the added snippet when its file watcher or poll sees the file.
    const QDeadlineTimer poll(int(SnippetStore::pollInterval * 1000) + 2000);
    bool read = false;
    while (!read && !poll.hasExpired()) {
        window.startRun();
        typeStrokes(keyboard, strokesFor(";cur"), 20);
        read = waitUntil([&] { return window.runText() == "abcd"; }, 1000);
    }
    ASSERT_TRUE(read) << window.runText().toStdString();
    expectExactRuns(window, keyboard, strokesFor(";curyz"), "abyzcd", {10, 40}, 3, target.name);
}

// In an X11 session the key tap expands, as it always has; a user who also made the engine the input source gets
// each snippet once.
TEST(InputMethodE2E, AnX11SessionWithTheEngineAsInputSourceExpandsOnce)
{
    EngineRun run("x11");
    ASSERT_TRUE(run.isReady()) << run.problem();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    for (const TypingTarget& target : {inputMethodTargets[0], inputMethodTargets[2]}) {
        SCOPED_TRACE(target.name);
        TypingWindow window(target);
        ASSERT_TRUE(window.isReady()) << window.problem();
        expectExactRuns(window, keyboard, strokesFor("x ;thx yz"), "x " + thanks + " yz", {30}, 2, target.name);
    }
}

// A Wayland session started from a console sets only WAYLAND_DISPLAY. Its X server is XWayland, where a key tap
// would take over from the engine; without an input method in the field, nothing expands there.
TEST(InputMethodE2E, AWaylandSessionRunsNoKeyTapOnXWayland)
{
    RunningApp app;
    app.setEnvironment("WAYLAND_DISPLAY", "wayland-zv-e2e");
    app.start();
    // Until the engine is the input source, a Wayland session opens the welcome guide at every start; the user
    // goes back to the editor from it.
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "Welcome to Zivadari").isEmpty(); }))
        << "no welcome guide at the start of a Wayland session without the input source";
    Editor editor;
    focusEditor();
    ASSERT_TRUE(editor.find());
    editor.clear();
    typeText("x ;thx");
    ASSERT_TRUE(editor.becomes("x ;thx"));
    settle(1000);
    EXPECT_EQ(editor.text().toStdString(), "x ;thx");
}

} // namespace
