// The application end to end: the real lumeno-zivadari, started with a fresh home inside tests/e2e/run, expands
// what xdotool types into mousepad; the editor's text is read back over AT-SPI. The rest of the e2e_app program, by
// theme: the windows, panels and tray (DesktopE2ETest.cpp), typing into other programs (TypingE2ETest.cpp), the input
// method engine (InputMethodE2ETest.cpp), a scaled desktop (ScaledE2ETest.cpp) and a large import (ImportE2ETest.cpp).
//
//   e2e_app PATH-TO-lumeno-zivadari
#include "library/SnippetStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

#include "AppE2E.h"
#include "ClipboardManager.h"
#include "E2ESupport.h"
#include "ProgramRun.h"
#include "ServerLayout.h"
#include "TerminalCapture.h"
#include "XClipboard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

// Xlib and libatspi last: Xlib's macros (Status, Bool, None) break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atspi/atspi.h>

#include "EditorView.h"
#include "ForeignWindow.h"
#include "OtherKeyboard.h"
#include "Panels.h"
#include "XConnection.h"

using namespace zv;
using namespace zv::e2e;

namespace {

TEST_F(AppE2E, FirstLaunchWritesTheStartersExpandsThemAndGivesTheClipboardBack)
{
    QProcess copied;
    copied.start("xclip", {"-selection", "clipboard", "-quiet", "-i"});
    copied.write("copied before");
    copied.closeWriteChannel();
    ASSERT_TRUE(waitUntil([] { return clipboardText() == "copied before"; }));

    RunningApp app;
    app.start();
    EXPECT_EQ(app.abbreviations(), (QStringList {";date", ";email", ";sig", ";thx"}));

    typeText(";thx");
    EXPECT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    // The paste took the clipboard from xclip for a moment; then what the user had copied came back.
    EXPECT_TRUE(waitUntil([&] { return copied.state() == QProcess::NotRunning; }))
        << "the expansion never used the clipboard";
    EXPECT_TRUE(waitUntil([] { return clipboardText() == "copied before"; })) << clipboardText().toStdString();
    copied.kill();
    copied.waitForFinished(2000);
}

TEST_F(AppE2E, SnippetAddedFromOutsideExpandsWithinOnePollAndPutsTheCaretAtItsCursor)
{
    RunningApp app;
    app.start();
    app.addSnippet(";grt", "Hello {cursor}, bye");

    ASSERT_TRUE(expandsOnceRead(";grt", "Hello , bye")) << editor->text().toStdString();
    // The caret moves come after the text.
    EXPECT_TRUE(waitUntil([] { return editor->caret() == 6; })) << editor->caret();
    typeText("X");
    EXPECT_TRUE(editor->becomes("Hello X, bye")) << editor->text().toStdString();
}

// A library that holds no snippet when the program starts: every snippet deleted, the file gone once the starters
// were written, or a damaged file that the program sets aside. Typing goes on as typed, and a snippet added later
// expands.
TEST_F(AppE2E, TypingIntoAnEmptyLibraryLeavesTheTextAsTyped)
{
    struct Case
    {
        const char* name;
        QByteArray library; // empty: no file
    };
    const std::vector<Case> cases {
        {"a damaged file", "{\"version\":1,\"zivadari\":[{\"name\":\"\xff\xfe\"}]}"},
        {"the file gone", {}},
        {"every snippet deleted", R"({"version":1,"groups":[],"zivadari":[]})"},
    };
    RunningApp app;
    app.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.stop();
        QFile::remove(app.libraryPath());
        if (!c.library.isEmpty()) {
            ASSERT_TRUE(writeFile(app.libraryPath(), c.library));
        }
        app.restart();
        editor->clear();
        typeText("x ;thx y");
        EXPECT_TRUE(editor->becomes("x ;thx y")) << editor->text().toStdString();
        settle(300);
        ASSERT_TRUE(app.running()) << "the program ended while keys were typed";
        EXPECT_EQ(editor->text(), "x ;thx y");
    }
    editor->clear();
    app.addSnippet(";late", "added later");
    EXPECT_TRUE(expandsOnceRead(";late", "added later")) << editor->text().toStdString();
}

TEST_F(AppE2E, AbbreviationEndingInACapitalTypedWithShiftHeld)
{
    RunningApp app;
    app.start();
    app.addSnippet(";okA", "Okay, noted.");
    ASSERT_TRUE(expandsOnceRead(";okA", "Okay, noted.")) << editor->text().toStdString();
    e2e::OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());

    // Shift held on the XTEST keyboard (as xdotool holds it) and on another keyboard (as on the physical one); each
    // time the key after the expansion is the one that Shift left held on the wrong device would break.
    const struct
    {
        const char* name;
        std::function<void(bool)> shift;
        QString next;
        QString expected;
    } cases[] = {
        {"XTEST keyboard, then a capital",
         [](bool down) {
             xdotool({down ? "keydown" : "keyup", "shift"});
         },
         "Z", "Okay, noted.Z"},
        {"another keyboard, then a capital",
         [&keyboard](bool down) { down ? keyboard.press(XK_Shift_L) : keyboard.release(XK_Shift_L); }, "Z",
         "Okay, noted.Z"},
        {"another keyboard, then a paste",
         [&keyboard](bool down) { down ? keyboard.press(XK_Shift_L) : keyboard.release(XK_Shift_L); }, " ;thx",
         "Okay, noted. " + thanks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->clear();
        typeText(";ok");
        // Shift stays down until the expansion is in: the program types and pastes around the held key.
        c.shift(true);
        xdotool({"key", "a"});
        const bool expanded = editor->becomes("Okay, noted.");
        c.shift(false);
        EXPECT_TRUE(expanded) << editor->text().toStdString();
        typeText(c.next);
        EXPECT_TRUE(editor->becomes(c.expected)) << editor->text().toStdString();
        // Past the clipboard's restore.
        settle(450);
    }
}

TEST_F(AppE2E, AccentsTypedWithADeadKeyOrComposeBelongToTheAbbreviation)
{
    RunningApp app;
    app.start();
    // Typing ";café" must not fire ";cafe" on the way. Both arrive in one write of the file.
    app.addSnippets({{";cafe", "Plain coffee."}, {QString::fromUtf8(";café"), "Coffee, then."}});
    ASSERT_TRUE(expandsOnceRead(";cafe", "Plain coffee.")) << editor->text().toStdString();

    const struct
    {
        const char* name;
        QStringList layout;
        QStringList accentKeys;
    } cases[] = {
        {"US international, dead acute then e", {"-layout", "us", "-variant", "intl"}, {"dead_acute", "e"}},
        {"US with a Compose key", {"-layout", "us", "-option", "compose:ralt"}, {"Multi_key", "apostrophe", "e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ServerLayout layout(c.layout);
        ASSERT_TRUE(layout.isApplied());
        // The program reads the new keymap from the server's notice of it.
        settle(300);
        editor->clear();
        typeText(";caf");
        xdotool(QStringList {"key", "--delay", "30"} + c.accentKeys);
        EXPECT_TRUE(editor->becomes("Coffee, then.")) << editor->text().toStdString();
        settle(450);
    }
}

TEST_F(AppE2E, NothingExpandsInAnExcludedApplication)
{
    RunningApp app;
    app.writeSettings({{"excludedApps", QJsonArray {"Mousepad"}}});
    app.start();

    typeText(";thx");
    ASSERT_TRUE(editor->becomes(";thx"));
    settle(1000);
    EXPECT_EQ(editor->text(), ";thx");

    // The same program expands in an application that is not excluded: the exclusion held it back above.
    QLineEdit field;
    field.show();
    ASSERT_TRUE(waitUntil([&] { return field.windowHandle() && field.windowHandle()->isExposed(); }));
    xdotool({"windowfocus", "--sync", QString::number(field.winId())});
    typeText(";thx");
    EXPECT_TRUE(waitUntil([&] { return field.text() == thanks; })) << field.text().toStdString();
    field.hide();
    focusEditor();
}

TEST_F(AppE2E, NothingExpandsWhileExpansionIsOff)
{
    RunningApp app;
    app.writeSettings({{"expansionEnabled", false}});
    app.start();

    typeText(";thx");
    ASSERT_TRUE(editor->becomes(";thx"));
    settle(1000);
    EXPECT_EQ(editor->text(), ";thx");
}

TEST_F(AppE2E, KeysTypedRightAfterTheAbbreviationStayAsTyped)
{
    RunningApp app;
    app.start();
    // Keys 1 ms apart all reach the editor before the insertion; letters and digits alike come out as typed,
    // after the snippet. They come from the server's keyboard, as a user's do: the program holds the user's
    // keyboards while it counts them and deletes, never XTEST's, which its own keys come through.
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    const struct
    {
        QString typed;
        QString expected;
        int runs;
    } cases[] = {
        {"a ;thx b", "a " + thanks + " b", 20},
        {"a ;thx 123", "a " + thanks + " 123", 5},
    };
    for (const auto& c : cases) {
        int good = 0;
        for (int i = 0; i < c.runs; ++i) {
            editor->clear();
            typeOnKeyboard(keyboard, c.typed, 1);
            if (editor->becomes(c.expected, 3000))
                ++good;
            else
                ADD_FAILURE() << c.typed.toStdString() << " gave " << editor->text().toStdString();
            // Past the clipboard's restore, so that every run starts alike.
            settle(400);
        }
        EXPECT_EQ(good, c.runs) << c.typed.toStdString();
    }
}

TEST_F(AppE2E, CaretMovesComeAfterTheTextWhileAClipboardManagerReadsTheClipboard)
{
    ClipboardManager manager;
    ASSERT_TRUE(manager.isRunning()) << "CopyQ did not start";
    focusEditor();
    RunningApp app;
    app.start();
    app.addSnippet(";grt", "Hello {cursor}, bye");
    ASSERT_TRUE(expandsOnceRead(";grt", "Hello , bye")) << editor->text().toStdString();
    // The caret moves follow the text a moment later; xdotool's keys are not held back like a keyboard's.
    ASSERT_TRUE(waitUntil([] { return editor->caret() == 6; }, 2000)) << editor->caret();
    for (int i = 0; i < 5; ++i) {
        editor->clear();
        typeText(";grt");
        ASSERT_TRUE(editor->becomes("Hello , bye")) << editor->text().toStdString();
        EXPECT_TRUE(waitUntil([] { return editor->caret() == 6; }, 2000)) << "run " << i << ": " << editor->caret();
        settle(400);
    }
}

// The options that answer without starting anything, and a bad command line: a clear message and status 2, with
// nothing started (the program would stay running).
TEST(CommandLineE2E, AnswersAtOnceAndRefusesABadOptionWithStatusTwo)
{
    const struct
    {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "--clipboard-history", ""},
        {{"--version"}, 0, "Lumeno Zivadari ", ""},
        {{"--serach"}, 2, "", "unknown option \"--serach\""},
        {{"--search", "--clipboard-history"}, 2, "", "--clipboard-history"},
        {{"notes.txt"}, 2, "", "\"notes.txt\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        program.start(ProgramRun::path(), c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000)) << "still running";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.status);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(err.contains("--help")) << "the message points at the help";
        }
    }
}

TEST(ForeignAppsE2E, SnippetIsPastedInTerminalsAndAQtEditorWhateverTheSelectionHolds)
{
    RunningApp app;
    app.start();
    TerminalCapture capture;
    const struct
    {
        const char* name;
        QString program;
        QStringList arguments;
        bool terminal;
    } targets[] = {
        {"xterm", "xterm", QStringList {"-e"} + capture.command(), true},
        {"xfce4-terminal (VTE)", "xfce4-terminal", QStringList {"--disable-server", "-x"} + capture.command(), true},
        {"featherpad (Qt)", "featherpad", {"--standalone"}, false},
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        QFile::remove(capture.path());
        // Texts of this round: the last round's restore puts the last round's texts back, which must not pass
        // for the new owners' claims, or these could take the selections in the middle of the expansion.
        const QString copiedText = QStringLiteral("copied before ") + target.name;
        const QString selectedText = QStringLiteral("selected before ") + target.name;
        OtherOwner copied("clipboard", copiedText.toUtf8());
        OtherOwner selected("primary", selectedText.toUtf8());
        ASSERT_TRUE(waitUntil([&] { return clipboardText("primary") == selectedText; }));
        ASSERT_TRUE(waitUntil([&] { return clipboardText() == copiedText; }));

        ForeignWindow window(target.program, target.arguments);
        ASSERT_TRUE(window.isFocused()) << "no window to type into";
        Editor qtEditor;
        std::function<QString()> text;
        if (target.terminal) {
            ASSERT_TRUE(waitUntil([&] { return capture.isReady(); }, 10000)) << "the terminal runs no cat";
            text = [&] { return capture.text(); };
        } else {
            ASSERT_TRUE(waitUntil([&] { return qtEditor.find(window.pid()); }, 10000))
                << "no text view on the accessibility bus";
            text = [&] { return qtEditor.text(); };
        }

        typeText("a ;thx");
        EXPECT_TRUE(waitUntil([&] { return text() == "a " + thanks; })) << text().toStdString();
        // Both come back once the paste is done.
        EXPECT_TRUE(waitUntil([&] { return clipboardText("primary") == selectedText; }))
            << clipboardText("primary").toStdString();
        EXPECT_TRUE(waitUntil([&] { return clipboardText() == copiedText; })) << clipboardText().toStdString();
    }
}

// Presses and releases the key of `keysym` through XTEST and returns when the press was sent.
SteadyTime pressKey(Display* display, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    const SteadyTime sent = std::chrono::steady_clock::now();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return sent;
}

// Not a pass/fail figure: the median and spread go to the output and the test's properties.
TEST_F(AppE2E, LatencyFromTheLastKeyToTheTextInTheEditor)
{
    RunningApp app;
    app.start();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);

    editor->watchInserts();
    // The editor reports insertions only once it has heard of a listener.
    ASSERT_TRUE(waitUntil([&] {
        editor->inserts().clear();
        pressKey(display, XK_w);
        return waitUntil([&] { return !editor->inserts().isEmpty(); }, 300);
    }));
    editor->clear();

    constexpr int runs = 20;
    std::vector<double> latencies;
    for (int i = 0; i < runs; ++i) {
        typeText(";th");
        ASSERT_TRUE(editor->becomes(";th")) << editor->text().toStdString();
        editor->inserts().clear();
        const SteadyTime sent = pressKey(display, XK_x);
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(editor->inserts().begin(), editor->inserts().end(),
                               [](const Editor::Insert& insert) { return insert.text == thanks; });
        })) << "expansion "
            << i << " did not arrive";
        const auto pasted = std::find_if(editor->inserts().begin(), editor->inserts().end(),
                                         [](const Editor::Insert& insert) { return insert.text == thanks; });
        latencies.push_back(std::chrono::duration<double, std::milli>(pasted->received - sent).count());
        ASSERT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
        // Past the clipboard's restore, so that every expansion starts alike.
        settle(450);
        editor->clear();
    }
    editor->stopWatchingInserts();
    XCloseDisplay(display);

    std::sort(latencies.begin(), latencies.end());
    const double median = (latencies[runs / 2 - 1] + latencies[runs / 2]) / 2;
    const double p90 = latencies[runs * 9 / 10 - 1];
    std::printf("expansion latency over %d runs: median %.1f ms, min %.1f ms, 90th percentile %.1f ms, max %.1f ms\n",
                runs, median, latencies.front(), p90, latencies.back());
    RecordProperty("latency_median_ms", QString::number(median, 'f', 1).toStdString());
    RecordProperty("latency_min_ms", QString::number(latencies.front(), 'f', 1).toStdString());
    RecordProperty("latency_p90_ms", QString::number(p90, 'f', 1).toStdString());
    RecordProperty("latency_max_ms", QString::number(latencies.back(), 'f', 1).toStdString());
}

TEST_F(AppE2E, TakenHotKeyIsAConflictAndSentKeysOpenNothing)
{
    // Another client holds the search shortcut before the program starts.
    XConnection other;
    const int space = XKeysymToKeycode(other.display, XK_space);
    const Window root = DefaultRootWindow(other.display);
    for (unsigned locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
        XGrabKey(other.display, space, ControlMask | ShiftMask | locks, root, True, GrabModeAsync, GrabModeAsync);
    XSync(other.display, False);

    RunningApp app;
    app.start();
    xdotool({"key", searchKeys()});
    settle(500);
    EXPECT_FALSE(mappedWindow(searchTitle)) << "the other client has the key";
    for (unsigned locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
        XUngrabKey(other.display, space, ControlMask | ShiftMask | locks, root);
    XSync(other.display, False);

    app.stop();

    // A key event another client sends to the root window opens nothing.
    RunningApp second;
    second.start();
    XKeyEvent fake {};
    fake.type = KeyPress;
    fake.display = other.display;
    fake.window = root;
    fake.root = root;
    fake.keycode = space;
    fake.state = ControlMask | ShiftMask;
    fake.same_screen = True;
    XSendEvent(other.display, root, True, KeyPressMask, reinterpret_cast<XEvent*>(&fake));
    XSync(other.display, False);
    settle(500);
    EXPECT_FALSE(mappedWindow(searchTitle));
    EXPECT_TRUE(openPanel(other, searchKeys(), searchTitle)) << "the real press still works";
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's widgets on the accessibility bus, so that tests find the settings' switches by their names.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return zv::e2e::programTestMain(argc, argv, [] {
        if (atspi_init() >= 0)
            return true;
        std::fprintf(stderr, "e2e_app: libatspi did not start\n");
        return false;
    });
}
