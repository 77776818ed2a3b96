// Typing into other programs at the user's speeds, LibreOffice Writer, terminals and browsers among them, with the
// user's keys typed on the server's own keyboard device while the program holds them.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "E2ESupport.h"
#include "ProgramRun.h"
#include "ServerLayout.h"
#include "SessionIBus.h"
#include "XClipboard.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (Status, Bool, None) break Qt headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "EditorView.h"
#include "KeyLogWindow.h"
#include "MachineLoad.h"
#include "OtherKeyboard.h"
#include "TypingWindow.h"
#include "WriterDocument.h"

using namespace zv;
using namespace zv::e2e;

namespace {

// The starter snippets in Writer with its own X11 interface, which takes a key press that comes at the same
// server time as the release of the same key for its autorepeat and drops it, so the Delete presses must not.
TEST(TypingE2E, WriterWithItsOwnX11InterfaceExpandsTheStartersAndGivesTheClipboardBack)
{
    RunningApp app;
    app.start();
    // The date as the program writes it, from the editor.
    Editor mousepad;
    ASSERT_TRUE(mousepad.find());
    focusEditor();
    mousepad.clear();
    typeText(";date");
    // Read once per look: the text passes through empty between the Delete presses and the paste.
    QString today;
    ASSERT_TRUE(waitUntil([&] {
        today = mousepad.text();
        return !today.isEmpty() && !today.contains(';');
    })) << today.toStdString();
    settle(500);

    WriterDocument writer("gen");
    ASSERT_TRUE(writer.isFocused()) << "no Writer window to type into";
    const struct
    {
        const char* abbreviation;
        QString expected;
    } cases[] = {
        {";thx", thanks},
        {";sig", "Best regards\nYour Name"},
        {";date", today},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.abbreviation);
        writer.clear();
        // A text of this round: the last round's restore must not pass for the new owner's claim.
        const QString copiedText = QStringLiteral("copied before ") + c.abbreviation;
        OtherOwner copied("clipboard", copiedText.toUtf8());
        ASSERT_TRUE(waitUntil([&] { return clipboardText() == copiedText; }));
        typeText(c.abbreviation);
        // Once the paste is over the clipboard is back; then the document is copied.
        settle(300);
        EXPECT_TRUE(waitUntil([&] { return clipboardText() == copiedText; }, 3000)) << clipboardText().toStdString();
        EXPECT_EQ(writer.text(), c.expected);
    }
}

// What the user types right after an abbreviation comes after the snippet, at any typing speed: the keys that the
// application reads while it fetches the pasted content must not go in before it.
TEST(TypingE2E, TextTypedRightAfterAnAbbreviationEndsUpAfterTheSnippetAtAnySpeed)
{
    RunningApp app;
    app.start();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    const QString typed = "x ;thx yz";
    const QString expected = "x " + thanks + " yz";
    const int msPerKey[] = {10, 40, 60, 80, 100, 150, 250};

    // A browser shows a page with one focused textarea; each gets a profile of its own.
    QTemporaryDir browserHome;
    QFile page(browserHome.filePath("textarea.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<!doctype html><title>typing</title><textarea autofocus rows=10 cols=60></textarea>");
    page.close();
    const QString pageUrl = QUrl::fromLocalFile(page.fileName()).toString();
    QFile prefs(browserHome.filePath("firefox/user.js"));
    QDir().mkpath(browserHome.filePath("firefox"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n");
    prefs.close();

    const TypingTarget targets[] = {
        {"mousepad (GTK 3)", {}, {}},
        {"gnome-text-editor (GTK 4)", "gnome-text-editor", {"--standalone"}},
        {"featherpad (Qt)", "featherpad", {"--standalone"}},
        {"xterm", "xterm", {"-e"}, ReadBack::Terminal},
        {"xfce4-terminal (VTE)", "xfce4-terminal", {"--disable-server", "-x"}, ReadBack::Terminal},
        {"Chromium (textarea)",
         "chromium",
         {"--no-sandbox", "--no-first-run", "--disable-gpu", "--force-renderer-accessibility",
          "--user-data-dir=" + browserHome.filePath("chromium"), "--app=" + pageUrl}},
        {"Firefox ESR (textarea)",
         "firefox-esr",
         {"--no-remote", "--new-instance", "--profile", browserHome.filePath("firefox"), pageUrl}},
    };
    int garbled = 0;
    for (const TypingTarget& target : targets) {
        SCOPED_TRACE(target.name);
        TypingWindow window(target);
        ASSERT_TRUE(window.isReady()) << window.problem();
        for (const int ms : msPerKey) {
            SCOPED_TRACE(ms);
            window.startRun();
            typeOnKeyboard(keyboard, typed, ms);
            const bool exact = waitUntil([&] { return window.runText() == expected; }, 3000);
            EXPECT_TRUE(exact) << ms << " ms per key: " << window.runText().toStdString();
            garbled += exact ? 0 : 1;
            // The clipboard is back before the next run.
            settle(400);
        }
    }
    RecordProperty("garbled", garbled);
}

// On a busy machine the user's keys may be taken late: the insertion waits for them rather than let a key typed
// meanwhile reach the editor in the middle of it. A measurement rather than a check, run on request
// (--gtest_also_run_disabled_tests): it loads every core for a minute, and on a loaded machine other delays (an
// editor that puts the pasted text in later than the hold lasts) garble some runs too; "garbled" counts them.
TEST(TypingE2E, DISABLED_OnABusyMachineTextTypedRightAfterAnAbbreviationEndsUpAfterTheSnippet)
{
    RunningApp app;
    app.start();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    const TypingTarget mousepad {"mousepad (GTK 3)", {}, {}};
    TypingWindow window(mousepad);
    ASSERT_TRUE(window.isReady()) << window.problem();
    MachineLoad load(3);
    ASSERT_TRUE(load.isRunning()) << "stress-ng did not start";
    settle(1000);
    const QString typed = "x ;thx yz";
    const QString expected = "x " + thanks + " yz";
    const int runs = 8;
    int garbled = 0;
    for (const int ms : {10, 100}) {
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(QStringLiteral("%1 ms per key, run %2").arg(ms).arg(run).toStdString());
            window.startRun();
            typeOnKeyboard(keyboard, typed, ms);
            const bool exact = waitUntil([&] { return window.runText() == expected; }, 5000);
            EXPECT_TRUE(exact) << window.runText().toStdString();
            garbled += exact ? 0 : 1;
            settle(400);
        }
    }
    RecordProperty("garbled", garbled);
}

// A dead key typed right after an abbreviation, on the German layout: an unfinished one shows nothing in the
// application, yet a Delete press goes to it. It composes after the snippet with the key that follows, in bursts
// and at a human pace.
TEST(TypingE2E, ADeadKeyTypedRightAfterTheAbbreviationComposesAfterTheSnippet)
{
    e2e::ServerLayout german({"-layout", "de"});
    ASSERT_TRUE(german.isApplied());
    RunningApp app;
    app.start();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    // Keysyms by name; on the German layout the semicolon is Shift with the comma key.
    const QStringList keys {"x",          "space",      "shift+comma", "t",     "h", "x", "space",
                            "adiaeresis", "dead_acute", "e",           "space", "y", "z"};
    const QString expected = "x " + thanks + QString::fromUtf8(" \u00e4\u00e9 yz");
    const auto typeOnTheUsersKeyboard = [&](int msPerKey) {
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(msPerKey * i));
            const bool shifted = keys[i].startsWith("shift+");
            if (shifted)
                keyboard.press(XK_Shift_L);
            keyboard.tap(XStringToKeysym(keys[i].section('+', -1).toLatin1().constData()));
            if (shifted)
                keyboard.release(XK_Shift_L);
        }
    };
    const TypingTarget editor {"mousepad (GTK 3)", {}, {}};
    TypingWindow mousepad(editor);
    ASSERT_TRUE(mousepad.isReady()) << mousepad.problem();
    int garbled = 0, runs = 0;
    for (const int msPerKey : {10, 10, 10, 100, 100}) {
        SCOPED_TRACE(msPerKey);
        mousepad.startRun();
        typeOnTheUsersKeyboard(msPerKey);
        const bool exact = waitUntil([&] { return mousepad.runText() == expected; }, 3000);
        EXPECT_TRUE(exact) << msPerKey << " ms per key: " << mousepad.runText().toStdString();
        garbled += exact ? 0 : 1;
        ++runs;
        settle(400);
    }
    // Another client's keys are never held: the dead key is in the editor, unfinished, when the insertion counts,
    // and the key that finishes it comes after the snippet is in.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        mousepad.startRun();
        xdotool(QStringList {"key", "--delay", "5"} + keys.mid(0, keys.indexOf("dead_acute") + 1));
        settle(600);
        xdotool(QStringList {"key", "--delay", "5"} + keys.mid(keys.indexOf("dead_acute") + 1));
        const bool exact = waitUntil([&] { return mousepad.runText() == expected; }, 3000);
        EXPECT_TRUE(exact) << "from another client: " << mousepad.runText().toStdString();
        garbled += exact ? 0 : 1;
        ++runs;
        settle(400);
    }
    RecordProperty("garbled", garbled);
    RecordProperty("runs", runs);
}

// Keys pressed while the user's keyboards are held and still down when the hold ends: a modifier keeps applying to
// the keys typed with it afterwards, a key let go after the hold is neither lost nor typed twice, and once the user
// lets go of the modifier this program's own chords (the paste keystroke, Shift+Insert) work as before.
TEST(TypingE2E, KeysStillDownWhenTheHoldEndsKeepTheirModifierAndLoseNothing)
{
    RunningApp app;
    app.start();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    KeyLogWindow log;
    ASSERT_TRUE(log.isFocused());
    using Press = KeyLogWindow::Press;
    const auto pressesAfter = [&](const std::string& keysym, int occurrence) {
        const std::vector<Press>& all = log.presses();
        auto it = all.begin();
        for (int i = 0; i < occurrence && it != all.end(); ++i)
            it = std::find_if(i ? it + 1 : it, all.end(), [&](const Press& p) { return p.keysym == keysym; });
        return it == all.end() ? std::vector<Press> {} : std::vector<Press>(it, all.end());
    };

    // The key tap starts a moment after the program has written its library, later on a busy machine, and keys
    // typed before it starts are not seen: the abbreviation is typed again, after a space, until it expands.
    bool held = false;
    for (int attempt = 0; attempt < 5 && !held; ++attempt) {
        typeOnKeyboard(keyboard, attempt ? " ;thx" : ";thx", 20);
        held = waitUntil([&] { return keyboard.isHeld(); }, 2000);
    }
    ASSERT_TRUE(held) << "the user's keyboard was never held";
    keyboard.press(XK_Shift_L);
    keyboard.tap(XK_y);
    keyboard.press(XK_q);
    ASSERT_TRUE(waitUntil([&] { return !keyboard.isHeld(); }, 3000)) << "the hold did not end";
    keyboard.tap(XK_z);
    keyboard.release(XK_q);
    keyboard.release(XK_Shift_L);
    keyboard.tap(XK_q);
    // The user's keys after the paste keystroke, as typed.
    const std::vector<Press> typed {{"Insert", true}, {"Shift_L", false}, {"Y", true},
                                    {"Q", true},      {"Z", true},        {"q", false}};
    EXPECT_TRUE(waitUntil([&] { return pressesAfter("Insert", 1) == typed; }, 3000));

    // Our own paste keystroke with its Shift, once more.
    typeOnKeyboard(keyboard, ";thx", 20);
    EXPECT_TRUE(waitUntil([&] { return !pressesAfter("Insert", 2).empty(); }, 3000));
    const std::vector<Press> second = pressesAfter("Insert", 2);
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(second.front().shifted) << "the paste keystroke went out without its Shift";
}

// The X11 sessions of several distributions run IBus with the keyboard layout as its engine: GTK's and Qt's fields
// get every key, the program's Delete and paste keys among them, after a round trip to the daemon. The key tap
// expands there as anywhere, once, and the keys typed right after follow the snippet, in bursts and at a human pace.
// This IBus's GTK 4 module, in its asynchronous mode, puts keys that come within some 40 ms of each other out of
// order with nothing but xdotool typing (as upstream reports too); GNOME Text Editor runs in IBus's synchronous
// mode here, where it keeps them in order.
TEST(TypingE2E, WithIBusAsTheSessionsInputMethodTextTypedRightAfterEndsUpAfterTheSnippet)
{
    SessionIBus ibus(SessionIBus::Engines::Installed);
    ASSERT_TRUE(ibus.isRunning()) << "no ibus-daemon";
    ASSERT_TRUE(ibus.chooseEngine("xkb:us::eng"))
        << "the layout's engine did not become the input source: " << ibus.lastChoice();
    RunningApp app;
    app.start();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    const QStringList throughIBus {"GTK_IM_MODULE=ibus", "QT_IM_MODULE=ibus", "XMODIFIERS=@im=ibus"};
    const TypingTarget targets[] = {
        {"mousepad (GTK 3, IBus)", "mousepad", {"--disable-server"}, ReadBack::Accessibility, throughIBus},
        {"gnome-text-editor (GTK 4, IBus)",
         "gnome-text-editor",
         {"--standalone"},
         ReadBack::Accessibility,
         throughIBus + QStringList {"IBUS_ENABLE_SYNC_MODE=1"}},
        {"Qt 6 field (IBus)",
         QCoreApplication::applicationDirPath() + "/e2e_qt_field",
         {},
         ReadBack::Accessibility,
         throughIBus},
    };
    for (const TypingTarget& target : targets) {
        SCOPED_TRACE(target.name);
        TypingWindow window(target);
        ASSERT_TRUE(window.isReady()) << window.problem();
        expectExactRuns(window, keyboard, strokesFor("x ;thx yz"), "x " + thanks + " yz", {10, 40, 100, 150, 250}, 4,
                        target.name);
    }
}

// A Qt WebEngine page, whose Chromium takes its keys from Qt: the snippet goes in once, and the keys typed right
// after follow it, in bursts and at a human pace.
TEST(TypingE2E, QtWebEnginePageGetsTheSnippetOnceWithTheKeysTypedRightAfter)
{
    RunningApp app;
    app.start();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    const TypingTarget page {"Qt WebEngine (textarea)",
                             "/usr/bin/python3",
                             {ZV_E2E_WEB_FIELD},
                             ReadBack::Title,
                             {"QTWEBENGINE_DISABLE_SANDBOX=1", "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"}};
    TypingWindow window(page);
    ASSERT_TRUE(window.isReady()) << window.problem();
    expectExactRuns(window, keyboard, strokesFor("x ;thx yz"), "x " + thanks + " yz", {10, 40, 100, 150, 250}, 4,
                    page.name);
}

} // namespace
