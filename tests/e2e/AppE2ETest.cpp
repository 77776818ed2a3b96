// The application end to end: the real lumeno-zivadari, started with a fresh home inside tests/e2e/run, expands
// what xdotool types into mousepad; the editor's text is read back over AT-SPI. The tray icon is hosted by trayer
// and its menu is worked with the keyboard, as a user would.
//
//   e2e_app PATH-TO-lumeno-zivadari
#include "app/AppInfo.h"
#include "core/Text.h"
#include "library/SnippetStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWindow>
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "ServerLayout.h"
#include "SessionIBus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include <signal.h>

// Xlib and libatspi last: Xlib's macros (Status, Bool, None) break Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atspi/atspi.h>

#include "EditorView.h"
#include "OtherKeyboard.h"
#include "ScreenGrab.h"
#include "StandInSettingsManager.h"

using namespace zv;
using namespace zv::e2e;

namespace {

const QString thanks = QStringLiteral("Thank you very much for your help!");

void typeText(const QString& text)
{
    xdotool({"type", "--delay", "30", text});
}

// Presses `text` on the server's own keyboard device, one key every `msPerKey`, as a user types on a physical
// keyboard. Only characters that one unshifted key types.
void typeOnKeyboard(OtherKeyboard& keyboard, const QString& text, int msPerKey)
{
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype i = 0; i < text.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(msPerKey * i));
        keyboard.tap(text[i] == ' ' ? XK_space : text[i] == ';' ? XK_semicolon : KeySym(text[i].toLatin1()));
    }
}

QString clipboardText(const QString& selection = QStringLiteral("clipboard"))
{
    QProcess reader;
    reader.start("xclip", {"-selection", selection, "-o"});
    if (!reader.waitForFinished(3000)) {
        reader.kill();
        reader.waitForFinished(1000);
        return QStringLiteral("<xclip did not answer>");
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// The visible top-level windows of process `pid`, as xdotool finds them.
QStringList visibleWindows(qint64 pid)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    if (!search.waitForFinished(3000)) {
        search.kill();
        search.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The first visible window that xdotool finds by `criteria` within `ms`, waiting for one to appear; none otherwise.
// This xdotool ends its search with an X error when a window it reads goes away meanwhile, as the first windows of
// a starting browser or office suite do: it is asked again until the time is up.
QString firstVisibleWindow(const QStringList& criteria, int ms)
{
    const QDeadlineTimer deadline(ms);
    QString window;
    while (window.isEmpty() && !deadline.hasExpired()) {
        const qint64 seconds = std::max<qint64>(1, deadline.remainingTime() / 1000);
        QProcess search;
        search.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        search.start("timeout",
                     QStringList {QString::number(seconds), "xdotool", "search", "--sync", "--onlyvisible"} + criteria);
        search.waitForFinished(int(seconds) * 1000 + 5000);
        window = QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
        if (window.isEmpty())
            settle(200);
    }
    return window;
}

QString windowName(const QString& window)
{
    QProcess info;
    info.start("xdotool", {"getwindowname", window});
    info.waitForFinished(3000);
    return QString::fromUtf8(info.readAllStandardOutput()).trimmed();
}

// The sizes of the pictures in the window's icon property (_NET_WM_ICON: width, height, then the pixels, for each).
QList<QSize> windowIconSizes(const QString& window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QList<QSize> sizes;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window.toULong(), icon, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i + 1 < count; i += 2 + values[i] * values[i + 1])
            sizes << QSize(int(values[i]), int(values[i + 1]));
    }
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return sizes;
}

// The window's X geometry: its size, for clicks placed relative to it.
QSize windowSize(const QString& window)
{
    QProcess geometry;
    geometry.start("xdotool", {"getwindowgeometry", "--shell", window});
    if (!geometry.waitForFinished(3000))
        return {};
    const QString shell = QString::fromUtf8(geometry.readAllStandardOutput());
    return {shell.section("WIDTH=", 1).section('\n', 0, 0).toInt(),
            shell.section("HEIGHT=", 1).section('\n', 0, 0).toInt()};
}

// A visible window of process `pid` that is not among `before`, once one appears within `ms`; none otherwise.
QString newWindow(qint64 pid, const QStringList& before, int ms = 10000)
{
    QString found;
    waitUntil(
        [&] {
            for (const QString& window : visibleWindows(pid))
                if (!before.contains(window))
                    found = window;
            return !found.isEmpty();
        },
        ms);
    return found;
}

// The text of `key` in the JSON settings file at `path`; empty while the file or the key is missing.
QString settingText(const QString& path, const QString& key)
{
    QFile settings(path);
    if (!settings.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(settings.readAll()).object().value(key).toString();
}

// Those of them titled `name`.
QStringList windowsNamed(qint64 pid, const QString& name)
{
    QStringList named;
    for (const QString& window : visibleWindows(pid))
        if (windowName(window) == name)
            named << window;
    return named;
}

QString windowNamed(qint64 pid, const QString& name)
{
    const QStringList found = windowsNamed(pid, name);
    return found.isEmpty() ? QString() : found.first();
}

// The copies the clipboard history of `app` holds: it writes one file per copy, named by the copy's id, before it
// lists the copy (in the same step), so a new file is the program's notice that it took the copy in.
int recordedCopies(const RunningApp& app)
{
    const QDir folder(app.home() + "/.local/state/Lumeno Zivadari/Clipboard History");
    const QStringList names = folder.entryList(QDir::Files);
    return int(std::count_if(names.begin(), names.end(), [](const QString& name) { return !QUuid(name).isNull(); }));
}

class AppE2E : public EditorTest
{
protected:
    // Types `abbreviation` until the program has read the snippet that was just added to its file: the file watcher
    // usually sees the edit at once, the poll at the latest one interval later.
    static bool expandsOnceRead(const QString& abbreviation, const QString& expansion)
    {
        QDeadlineTimer poll(int(SnippetStore::pollInterval * 1000) + 2000);
        while (!poll.hasExpired()) {
            typeText(abbreviation);
            if (editor->becomes(expansion, 1000))
                return true;
            editor->clear();
        }
        return false;
    }
};

// The windows, panels and tray, which tests/e2e/run starts under a window manager (see tests/e2e/CMakeLists.txt);
// the rest runs on a bare server.
class DesktopE2E : public AppE2E
{
};

// The default shortcuts as the tests press them: free under every window manager the tests run under.
QString searchKeys()
{
    return QStringLiteral("ctrl+shift+space");
}
QString historyKeys()
{
    return QStringLiteral("ctrl+alt+space");
}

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

// A clipboard manager reads everything that appears on the clipboard, the password hint notwithstanding.
class ClipboardManager
{
public:
    ClipboardManager()
    {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start("copyq", {"--start-server"});
        m_running = m_server.waitForStarted(5000) &&
            waitUntil(
                        [] {
                            return QProcess::execute("timeout", {"5", "copyq", "size"}) == 0;
                        },
                        60000);
    }
    ~ClipboardManager()
    {
        QProcess::execute("timeout", {"5", "copyq", "exit"});
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }
    bool isRunning() const { return m_running; }

private:
    QProcess m_server;
    bool m_running = false;
};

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

// Another program the user types into, started for one scenario; its window has the focus.
class ForeignWindow
{
public:
    // `environment`: NAME=value entries on top of the session's.
    ForeignWindow(const QString& program, const QStringList& arguments, const QStringList& environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        // Firefox shows its pages on the accessibility bus only when asked to.
        env.insert("GNOME_ACCESSIBILITY", "1");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(5000))
            return;
        // A browser's first start on a busy machine takes a while.
        m_window = firstVisibleWindow({"--pid", QString::number(m_process.processId())}, 60000);
        // A window manager takes the window it activates as the one in front; without one the focus is set.
        if (!m_window.isEmpty())
            m_focused = QProcess::execute("timeout",
                                          {"10", "xdotool", underWindowManager() ? "windowactivate" : "windowfocus",
                                           "--sync", m_window}) == 0;
    }
    ~ForeignWindow()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        focusEditor();
    }

    bool isFocused() const { return m_focused; }
    bool hasWindow() const { return !m_window.isEmpty(); }
    const QString& window() const { return m_window; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_window;
    bool m_focused = false;
};

// What a program running in a terminal receives: `cat` on a raw terminal writes every byte to a file, which is
// read back here with the line editing the terminal would have done (Delete removes a character, escape
// sequences are skipped).
class TerminalCapture
{
public:
    QString path() const { return m_dir.path() + "/typed"; }
    QStringList command() const { return {"sh", "-c", "stty raw -echo && exec cat > \"$0\"", path()}; }
    bool isReady() const { return QFile::exists(path()); }

    QString text() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<nothing typed>");
        const QByteArray bytes = file.readAll();
        QByteArray out;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == 0x7f || c == 0x08) {
                while (!out.isEmpty() && (out.back() & 0xC0) == 0x80)
                    out.chop(1);
                out.chop(1);
            } else if (c == 0x1b) {
                if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                    i += 2;
                    while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e))
                        ++i;
                }
            } else {
                out.append(c);
            }
        }
        return QString::fromUtf8(out);
    }

private:
    QTemporaryDir m_dir;
};

// Someone else's selection and clipboard content, served by xclip for as long as nobody takes them.
class OtherOwner
{
public:
    OtherOwner(const QString& selection, const QByteArray& text)
    {
        m_process.start("xclip", {"-selection", selection, "-quiet", "-i"});
        m_process.write(text);
        m_process.closeWriteChannel();
    }
    ~OtherOwner()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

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

// A password prompt that quits on Return (as sudo's and ssh's graphical prompts do) never tells that its field lost
// the focus: what is typed into it stays as typed, and once it is gone, expansion works again in a terminal, which
// has no accessible field of its own to take the focus.
TEST_F(DesktopE2E, PasswordPromptThatQuitsOnReturnStopsExpansionOnlyWhileItIsOpen)
{
    RunningApp app;
    app.start();
    TerminalCapture capture;
    ForeignWindow terminal("xterm", QStringList {"-e"} + capture.command());
    ASSERT_TRUE(terminal.isFocused()) << "no terminal to type into";
    ASSERT_TRUE(waitUntil([&] { return capture.isReady(); }, 10000)) << "the terminal runs no cat";
    const int rounds = 3;
    int typedInThePrompt = 0, expandedAfter = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QProcess prompt;
        prompt.start("zenity", {"--password", "--title", "Password prompt"});
        ASSERT_TRUE(prompt.waitForStarted(5000));
        const QString window = firstVisibleWindow({"--pid", QString::number(prompt.processId())}, 20000);
        ASSERT_FALSE(window.isEmpty()) << "zenity showed no window";
        focusWindow(window);
        // Its field on the accessibility bus, with the focus, before the user types.
        settle(500);
        typeText(";thx");
        xdotool({"key", "Return"});
        ASSERT_TRUE(prompt.waitForFinished(5000)) << "the prompt did not quit on Return";
        const QString password = QString::fromUtf8(prompt.readAllStandardOutput()).trimmed();
        EXPECT_EQ(password, ";thx") << "expanded in a password field";
        typedInThePrompt += password == ";thx" ? 1 : 0;

        focusWindow(terminal.window());
        settle(300);
        const qsizetype before = capture.text().size();
        typeText(";thx ");
        const bool expanded = waitUntil([&] { return capture.text().mid(before) == thanks + " "; }, 3000);
        EXPECT_TRUE(expanded) << capture.text().mid(before).toStdString();
        expandedAfter += expanded ? 1 : 0;
    }
    RecordProperty("typedInThePrompt", typedInThePrompt);
    RecordProperty("expandedAfter", expandedAfter);
}

// Opens the tray menu with a click on the icon and presses `keys` in it. Counted from the bottom row (Quit), which
// is the same in every state: Up from no choice selects the last row.
void chooseInTrayMenu(qint64 pid, const QStringList& keys)
{
    QString icon;
    ASSERT_TRUE(waitUntil([&] { return !(icon = windowNamed(pid, "Lumeno Zivadari")).isEmpty(); }, 10000))
        << "no tray icon";
    // Away from the icon first: its tooltip is a window of its own.
    xdotool({"mousemove", "640", "700"});
    settle(500);
    const QStringList before = visibleWindows(pid);
    const auto opened = [&] {
        const QStringList now = visibleWindows(pid);
        return std::any_of(now.begin(), now.end(), [&](const QString& window) { return !before.contains(window); });
    };
    // A click that lands while the tray is still placing the icon is lost (seen once in CI); a user clicks again.
    bool shown = false;
    for (int click = 0; click < 2 && !shown; ++click) {
        xdotool({"mousemove", "--window", icon, "11", "12", "click", "1"});
        shown = waitUntil(opened, 3000);
    }
    ASSERT_TRUE(shown) << "the tray menu did not open";
    xdotool(QStringList {"key", "--delay", "80"} + keys);
}

const QStringList pauseForOneHour {"Up", "Up", "Up", "Up", "Up", "Up", "Right", "Return"};
const QStringList resumeExpansion {"Up", "Up", "Up", "Up", "Up", "Up", "Return"};
const QStringList aboutZivadari {"Up", "Up", "Return"};
const QStringList quitProgram {"Up", "Return"};

TEST_F(DesktopE2E, TrayMenuPausesAndResumesExpansion)
{
    RunningApp app;
    app.start();
    focusEditor();
    typeText(";thx");
    ASSERT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    settle(500);

    chooseInTrayMenu(app.pid(), pauseForOneHour);
    settle(300);
    focusEditor();
    editor->clear();
    typeText(";thx");
    ASSERT_TRUE(editor->becomes(";thx"));
    settle(1000);
    EXPECT_EQ(editor->text(), ";thx") << "expanded while paused";

    chooseInTrayMenu(app.pid(), resumeExpansion);
    settle(300);
    focusEditor();
    editor->clear();
    typeText(";thx");
    EXPECT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    settle(500);
}

TEST_F(DesktopE2E, AboutOpensOnceHoweverOftenItIsChosen)
{
    RunningApp app;
    app.start();
    for (int i = 0; i < 3; ++i) {
        chooseInTrayMenu(app.pid(), aboutZivadari);
        ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "About Zivadari").isEmpty(); }));
    }
    xdotool({"mousemove", "640", "700"});
    settle(1000);
    EXPECT_EQ(windowsNamed(app.pid(), "About Zivadari").size(), 1);
}

TEST_F(DesktopE2E, QuitFromTheTrayEndsTheProgramCleanly)
{
    RunningApp app;
    app.start();
    chooseInTrayMenu(app.pid(), quitProgram);
    const std::optional<int> status = app.waitForExit(10000);
    ASSERT_TRUE(status) << "still running after Quit";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(visibleWindows(app.pid()).isEmpty());
}

// Waits for the welcome guide of the program and closes it with "Later", the button at the middle of its bottom edge.
void closeWelcomeGuide(qint64 pid)
{
    QString guide;
    ASSERT_TRUE(waitUntil([&] { return !(guide = windowNamed(pid, "Welcome to Zivadari")).isEmpty(); }));
    const int height = windowSize(guide).height();
    ASSERT_GT(height, 100);
    xdotool({"mousemove", "--window", guide, "280", QString::number(height - 41), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return windowNamed(pid, "Welcome to Zivadari").isEmpty(); }));
}

TEST_F(DesktopE2E, WelcomeGuideShowsOnTheFirstStartOnly)
{
    RunningApp app;
    app.seenWelcome = false;
    app.start();
    QString guide;
    ASSERT_TRUE(waitUntil([&] { return !(guide = windowNamed(app.pid(), "Welcome to Zivadari")).isEmpty(); }));
    EXPECT_TRUE(windowIconSizes(guide).contains(QSize(32, 32))) << "the guide has no window icon";
    // However the guide closes, it counts as seen.
    closeWelcomeGuide(app.pid());
    ASSERT_FALSE(HasFatalFailure());
    chooseInTrayMenu(app.pid(), quitProgram);
    ASSERT_EQ(app.waitForExit(10000), 0);

    app.start();
    settle(1500);
    EXPECT_TRUE(windowNamed(app.pid(), "Welcome to Zivadari").isEmpty()) << "the guide came back";
    focusEditor();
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

// A top-level window of the program by its title, while it is mapped; nothing otherwise.
std::optional<Window> mappedWindow(const QString& title)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    if (!search.waitForFinished(3000))
        return std::nullopt;
    const QString id = QString::fromUtf8(search.readAllStandardOutput()).split('\n').value(0).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return Window(id.toULong());
}

struct XConnection
{
    XConnection()
        : display(XOpenDisplay(nullptr))
    { }
    ~XConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool isMapped(Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }
    // The window that has the keyboard is `window` or one of its children.
    bool hasFocus(Window window) const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        for (int depth = 0; focus && depth < 8; ++depth) {
            if (focus == window)
                return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent == root ? 0 : parent;
        }
        return false;
    }
    QRect geometry(Window window) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(display, window, &attributes);
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }
    Display* display;
};

const QString searchTitle = QStringLiteral("Search Zivadari");
const QString historyTitle = QStringLiteral("Clipboard History");

// Presses `keys` with xdotool and waits until the panel `title` is mapped and has the keyboard; the time it took.
// A panel window already known is watched over the X connection alone, without starting a search program.
std::optional<double> openPanel(const XConnection& x, const QString& keys, const QString& title,
                                std::optional<Window> panel = std::nullopt)
{
    const auto started = std::chrono::steady_clock::now();
    xdotool({"key", keys});
    const bool shown = waitUntil(
        [&] {
            if (!panel)
                panel = mappedWindow(title);
            return panel && x.isMapped(*panel) && x.hasFocus(*panel);
        },
        5000);
    if (!shown)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

bool panelGone(const XConnection& x, const QString& title)
{
    return waitUntil([&] { return !mappedWindow(title); }, 5000);
}

TEST_F(DesktopE2E, SearchHotKeyOpensThePanelAtTheCaretAndReturnInsertsTheSnippet)
{
    RunningApp app;
    app.start();
    app.addSnippet(";pnq", "Inserted from the search panel");
    XConnection x;
    ASSERT_TRUE(x.display);

    // The program has read the edit (through its watcher, at the latest at the next poll) once it expands it;
    // the editor starts empty past the clipboard's restore.
    focusEditor();
    ASSERT_TRUE(expandsOnceRead(";pnq", "Inserted from the search panel")) << editor->text().toStdString();
    settle(450);
    editor->clear();
    typeText("Start ");
    ASSERT_TRUE(editor->becomes("Start "));
    // Each showing opens 8 px below mousepad's caret, left edges aligned; the mouse stays where it is, far from it.
    auto openBelowTheCaret = [&](const char* showing) {
        SCOPED_TRACE(showing);
        const QRect caret = editor->caretRect();
        ASSERT_GT(caret.height(), 0) << "mousepad reports no caret";
        ASSERT_TRUE(openPanel(x, searchKeys(), searchTitle)) << "the search hot key opened no panel";
        const std::optional<Window> panel = mappedWindow(searchTitle);
        ASSERT_TRUE(panel);
        // On a busy machine the caret can come after the panel opened at the mouse; it then moves the panel.
        const QPoint belowTheCaret(caret.left(), caret.top() + caret.height() + 8);
        QRect frame;
        waitUntil([&] { return ((frame = x.geometry(*panel)).topLeft() - belowTheCaret).manhattanLength() <= 2; });
        EXPECT_EQ(frame.size(), QSize(520, 360));
        EXPECT_NEAR(frame.left(), caret.left(), 1) << "left edge at the caret";
        EXPECT_NEAR(frame.top(), caret.top() + caret.height() + 8, 1) << "top 8 below the caret";
    };
    xdotool({"mousemove", "1000", "700"});
    openBelowTheCaret("first showing");
    ASSERT_FALSE(HasFatalFailure());

    typeText("Inserted from");
    settle(300);
    xdotool({"key", "Return"});
    EXPECT_TRUE(panelGone(x, searchTitle));
    EXPECT_TRUE(editor->becomes("Start Inserted from the search panel")) << editor->text().toStdString();

    // The next showing finds the caret again; Escape closes the panel and gives the keyboard back to mousepad:
    // typing goes on there.
    openBelowTheCaret("after an insertion");
    ASSERT_FALSE(HasFatalFailure());
    xdotool({"key", "Escape"});
    EXPECT_TRUE(panelGone(x, searchTitle));
    typeText("!");
    EXPECT_TRUE(editor->becomes("Start Inserted from the search panel!")) << editor->text().toStdString();

    openBelowTheCaret("after Escape");
    ASSERT_FALSE(HasFatalFailure());
    xdotool({"key", "Escape"});
    EXPECT_TRUE(panelGone(x, searchTitle));
}

// A desktop at 2× (tests/e2e/run with E2E_SCALE=2 under xfwm4): mousepad scaled by GDK_SCALE reports its caret in
// its logical pixels, half the device pixels, and the program scaled by Xft.dpi places its windows in its own.
class ScaledE2E : public AppE2E
{
};

TEST_F(ScaledE2E, SearchPanelOpensAtTheCaretOfMousepadAwayFromTheTopLeftCorner)
{
    ASSERT_EQ(qEnvironmentVariable("GDK_SCALE"), QStringLiteral("2")) << "run by tests/e2e/run with E2E_SCALE=2";
    RunningApp app;
    app.start();
    XConnection x;
    ASSERT_TRUE(x.display);
    const QString window = qEnvironmentVariable("E2E_EDITOR_WINDOW");
    const Window editorWindow = window.toULong();
    xdotool({"windowsize", "--sync", window, "1000", "700"});
    xdotool({"windowmove", "--sync", window, "1224", "676"});
    QRect placed;
    ASSERT_TRUE(waitUntil([&] {
        placed = x.geometry(editorWindow);
        return placed.left() >= 1200 && placed.top() >= 650;
    })) << placed.x()
        << "," << placed.y();

    focusEditor();
    typeText("Start ");
    ASSERT_TRUE(editor->becomes("Start "));
    const QRect reported = editor->caretRect();
    ASSERT_GT(reported.height(), 0) << "mousepad reports no caret";
    const QRect caret(reported.topLeft() * 2, reported.size() * 2);
    ASSERT_TRUE(placed.contains(caret.center())) << "mousepad reports its caret in device pixels";

    xdotool({"mousemove", "100", "100"});
    ASSERT_TRUE(openPanel(x, searchKeys(), searchTitle)) << "the search hot key opened no panel";
    const std::optional<Window> panel = mappedWindow(searchTitle);
    ASSERT_TRUE(panel);
    // The panel opens below the caret, or above it where the screen has no room below; on a busy machine the caret
    // can come after the panel opened at the mouse, and it then moves the panel.
    const auto nearTheCaret = [&](const QRect& at) {
        const int gap = std::min(std::abs(at.top() - (caret.bottom() + 1)), std::abs(caret.top() - (at.bottom() + 1)));
        return std::abs(at.left() - caret.left()) <= 40 && gap <= 40;
    };
    QRect frame;
    EXPECT_TRUE(waitUntil([&] { return nearTheCaret(frame = x.geometry(*panel)); }))
        << "panel at " << frame.x() << "," << frame.y() << " to " << frame.right() << "," << frame.bottom()
        << ", the caret at " << caret.x() << "," << caret.y() << " to " << caret.right() << "," << caret.bottom();
    EXPECT_EQ(frame.size(), QSize(2 * 520, 2 * 360)) << "the program at 2×";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(panelGone(x, searchTitle));
}

// A window of a mixed desktop, where it lies in device pixels, and how many device pixels make one of the pixels in
// which its toolkit reports its caret.
struct ScaledWindow
{
    const char* name;
    QString window;
    qint64 pid;
    QRect place;
    double devicePerReported;
};

// Moves `target` to its place and waits until the window system has it there: the window manager puts the frame at
// the corner asked for and the window inside it, and keeps a window no smaller than its toolkit allows. Where the
// window lies; nothing when it did not get there.
std::optional<QRect> placeWindow(const XConnection& x, const ScaledWindow& target)
{
    const QString width = QString::number(target.place.width()), height = QString::number(target.place.height());
    if (QProcess::execute("xdotool", {"windowsize", "--sync", target.window, width, height}) != 0 ||
        QProcess::execute("xdotool",
                          {"windowmove", "--sync", target.window, QString::number(target.place.x()),
                           QString::number(target.place.y())}) != 0)
        return std::nullopt;
    QRect placed;
    const bool there = waitUntil([&] {
        placed = x.geometry(target.window.toULong());
        return (placed.topLeft() - target.place.topLeft()).manhattanLength() <= 100 &&
            placed.width() >= target.place.width() && placed.height() >= target.place.height();
    });
    if (!there) {
        ADD_FAILURE() << target.name << " at " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                      << placed.height();
        return std::nullopt;
    }
    return placed;
}

// The 2× desktop with programs at other scales beside mousepad: the Qt programs of a distribution built on Qt 5
// (and Qt 6 ones with its scaling switched off) take nothing from the screen's resolution but their fonts and draw
// at 1×, reporting device pixels, while Qt 6 scales itself by Xft.dpi to 2× and reports its own logical pixels, as
// GTK does. The panel opens at the caret of whichever window has the keyboard, each in turn.
TEST_F(ScaledE2E, SearchPanelOpensAtTheCaretOfGtkAndQtWindowsAtDifferentScalesSideBySide)
{
    ASSERT_EQ(qEnvironmentVariable("GDK_SCALE"), QStringLiteral("2")) << "run by tests/e2e/run with E2E_SCALE=2";
    RunningApp app;
    app.start();
    XConnection x;
    ASSERT_TRUE(x.display);
    const QString qtField = QCoreApplication::applicationDirPath() + "/e2e_qt_field";
    ForeignWindow qtAt1(qtField, {}, {"QT_ENABLE_HIGHDPI_SCALING=0", "QT_SCALE_FACTOR=1", "QT_IM_MODULE=compose"});
    ASSERT_TRUE(qtAt1.isFocused()) << "the Qt field at 1× did not open";
    ForeignWindow qtAt2(qtField, {}, {"QT_ENABLE_HIGHDPI_SCALING=1", "QT_IM_MODULE=compose"});
    ASSERT_TRUE(qtAt2.isFocused()) << "the Qt field at 2× did not open";
    // Side by side, each caret far enough from the screen's right edge for the panel to line up with it.
    const ScaledWindow windows[] = {
        {"mousepad (GTK at 2×)", qEnvironmentVariable("E2E_EDITOR_WINDOW"),
         qEnvironmentVariable("E2E_EDITOR_PID").toLongLong(), QRect(680, 860, 1000, 700), 2},
        {"Qt field at 1×", qtAt1.window(), qtAt1.pid(), QRect(1320, 150, 900, 500), 1},
        {"Qt field at 2×", qtAt2.window(), qtAt2.pid(), QRect(160, 200, 1100, 500), 2},
    };
    QList<QRect> places;
    for (const ScaledWindow& target : windows) {
        const std::optional<QRect> placed = placeWindow(x, target);
        ASSERT_TRUE(placed) << target.name << " did not move to its place";
        places << *placed;
    }

    for (int i = 0; i < int(std::size(windows)); ++i) {
        const ScaledWindow& target = windows[i];
        SCOPED_TRACE(target.name);
        focusWindow(target.window);
        Editor field;
        ASSERT_TRUE(waitUntil([&] { return field.find(target.pid); })) << "no text field on the accessibility bus";
        typeText(" at ");
        ASSERT_TRUE(waitUntil([&] { return field.text().endsWith(" at "); })) << field.text().toStdString();
        const QRect reported = field.caretRect();
        ASSERT_GT(reported.height(), 0) << "no caret reported";
        const QRect caret(reported.topLeft() * target.devicePerReported, reported.size() * target.devicePerReported);
        ASSERT_TRUE(places[i].contains(caret.center())) << "the caret at " << caret.x() << "," << caret.y()
                                                        << " lies outside the window: not in the pixels expected";

        // The pointer in the bottom left corner, where a panel opened at it lies far from every caret.
        xdotool({"mousemove", "40", "1560"});
        ASSERT_TRUE(openPanel(x, searchKeys(), searchTitle)) << "the search hot key opened no panel";
        const std::optional<Window> panel = mappedWindow(searchTitle);
        ASSERT_TRUE(panel);
        // Below the caret, or above it where the screen has no room below; the caret can come after the panel
        // opened at the mouse, and then moves it.
        const auto nearTheCaret = [&](const QRect& at) {
            const int gap =
                std::min(std::abs(at.top() - (caret.bottom() + 1)), std::abs(caret.top() - (at.bottom() + 1)));
            return std::abs(at.left() - caret.left()) <= 40 && gap <= 40;
        };
        QRect frame;
        EXPECT_TRUE(waitUntil([&] { return nearTheCaret(frame = x.geometry(*panel)); }))
            << "panel at " << frame.x() << "," << frame.y() << " to " << frame.right() << "," << frame.bottom()
            << ", the caret at " << caret.x() << "," << caret.y() << " to " << caret.right() << "," << caret.bottom();
        xdotool({"key", "Escape"});
        ASSERT_TRUE(panelGone(x, searchTitle));
    }
}

TEST_F(DesktopE2E, ClipboardHotKeyOpensTheHistoryAndPastesAnEarlierCopy)
{
    RunningApp app;
    app.writeSettings({{"clipboardHistoryEnabled", true}});
    app.start();
    XConnection x;
    int copies = recordedCopies(app);
    for (const QString& copy : {QStringLiteral("first copy"), QStringLiteral("second copy")}) {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-i"});
        xclip.write(copy.toUtf8());
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(3000));
        ASSERT_TRUE(waitUntil([&] { return clipboardText() == copy; }));
        ASSERT_TRUE(waitUntil([&] { return recordedCopies(app) == copies + 1; }))
            << "not recorded: " << copy.toStdString();
        ++copies;
    }
    focusEditor();
    ASSERT_TRUE(openPanel(x, historyKeys(), historyTitle)) << "the clipboard hot key opened no panel";
    xdotool({"key", "Down"});
    xdotool({"key", "Return"});
    EXPECT_TRUE(panelGone(x, historyTitle));
    EXPECT_TRUE(editor->becomes("first copy")) << editor->text().toStdString();

    ASSERT_TRUE(openPanel(x, historyKeys(), historyTitle));
    xdotool({"key", historyKeys()});
    EXPECT_TRUE(panelGone(x, historyTitle)) << "the hot key toggles";
}

// A new user's shortcuts, nothing chosen on a fresh home: both open their panels under the window manager of the
// run (xfwm4, openbox, fluxbox and i3 in their stock setups all hold Alt+Space, i3 Shift+Alt+Space as well).
TEST_F(DesktopE2E, DefaultShortcutsOpenTheirPanels)
{
    RunningApp app;
    // Clipboard history starts off, and its shortcut with it.
    app.writeSettings({{"clipboardHistoryEnabled", true}});
    app.start();
    XConnection x;
    ASSERT_TRUE(x.display);
    const struct
    {
        QString keys;
        QString title;
    } panels[] = {{searchKeys(), searchTitle}, {historyKeys(), historyTitle}};
    for (const auto& panel : panels) {
        SCOPED_TRACE(panel.keys.toStdString());
        focusEditor();
        EXPECT_TRUE(openPanel(x, panel.keys, panel.title)) << "the default shortcut opened no panel";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(panelGone(x, panel.title));
    }
}

// Waits until the panel `title` is mapped and has the keyboard.
bool panelHasTheKeyboard(const XConnection& x, const QString& title)
{
    return waitUntil(
        [&] {
            const std::optional<Window> panel = mappedWindow(title);
            return panel && x.isMapped(*panel) && x.hasFocus(*panel);
        },
        10000);
}

const struct
{
    const char* option;
    QString title;
} commandPanels[] = {{"--search", searchTitle}, {"--clipboard-history", historyTitle}};

// What a desktop's own shortcut runs where no hot key reaches the program: the running copy opens the panel as
// on its hot key, the launch ends at once, and Escape gives the keyboard back to the editor; Return in the search
// panel inserts the snippet there.
TEST_F(DesktopE2E, CommandLineOpensEachPanelInTheRunningCopy)
{
    RunningApp app;
    app.writeSettings({{"clipboardHistoryEnabled", true}});
    app.start();
    app.addSnippet(";pcl", "Inserted by the command line");
    XConnection x;
    ASSERT_TRUE(x.display);
    focusEditor();
    ASSERT_TRUE(expandsOnceRead(";pcl", "Inserted by the command line")) << editor->text().toStdString();
    settle(450);
    editor->clear();
    typeText("Start ");
    ASSERT_TRUE(editor->becomes("Start "));
    for (const auto& panel : commandPanels) {
        SCOPED_TRACE(panel.option);
        EXPECT_EQ(app.launchAgain(10000, {QString::fromUtf8(panel.option)}), 0) << "the launch did not hand over";
        ASSERT_TRUE(panelHasTheKeyboard(x, panel.title)) << "no panel with the keyboard";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(panelGone(x, panel.title));
        typeText("!");
        EXPECT_TRUE(editor->becomes("Start !")) << editor->text().toStdString();
        xdotool({"key", "BackSpace"});
        ASSERT_TRUE(editor->becomes("Start "));
    }
    ASSERT_EQ(app.launchAgain(10000, {"--search"}), 0);
    ASSERT_TRUE(panelHasTheKeyboard(x, searchTitle));
    typeText("Inserted by");
    settle(300);
    xdotool({"key", "Return"});
    EXPECT_TRUE(panelGone(x, searchTitle));
    EXPECT_TRUE(editor->becomes("Start Inserted by the command line")) << editor->text().toStdString();
    EXPECT_TRUE(app.running());
}

// With no copy running the command starts the program, which stays, and opens the panel.
TEST_F(DesktopE2E, CommandLineStartsTheProgramAndOpensThePanel)
{
    for (const auto& panel : commandPanels) {
        SCOPED_TRACE(panel.option);
        RunningApp app;
        app.writeSettings({{"clipboardHistoryEnabled", true}});
        focusEditor();
        typeText("x");
        ASSERT_TRUE(editor->becomes("x"));
        app.start({QString::fromUtf8(panel.option)});
        ASSERT_FALSE(HasFatalFailure());
        XConnection x;
        ASSERT_TRUE(panelHasTheKeyboard(x, panel.title)) << "no panel with the keyboard";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(panelGone(x, panel.title));
        typeText("y");
        EXPECT_TRUE(editor->becomes("xy")) << editor->text().toStdString();
        EXPECT_TRUE(app.running());
        editor->clear();
    }
}

TEST_F(DesktopE2E, HotKeyToPanelLatency)
{
    RunningApp app;
    app.start();
    XConnection x;
    focusEditor();
    // The first showing makes the panel; the figure is for the showings after it.
    ASSERT_TRUE(openPanel(x, searchKeys(), searchTitle));
    const std::optional<Window> panel = mappedWindow(searchTitle);
    ASSERT_TRUE(panel);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !x.isMapped(*panel); }));
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        const std::optional<double> ms = openPanel(x, searchKeys(), searchTitle, panel);
        ASSERT_TRUE(ms) << "press " << i;
        latencies.push_back(*ms);
        xdotool({"key", "Escape"});
        ASSERT_TRUE(waitUntil([&] { return !x.isMapped(*panel); }));
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = (latencies[9] + latencies[10]) / 2;
    std::printf("hot key → search panel shown and focused: median %.1f ms, min %.1f ms, max %.1f ms (20 presses)\n",
                median, latencies.front(), latencies.back());
    RecordProperty("panel_latency_median_ms", QString::number(median, 'f', 1).toStdString());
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

// The program's own widgets over AT-SPI: the control of `role` named `name` inside the application of process
// `pid`, or none; a check box (a switch) unless told. A switch's row label has the same name.
AtspiAccessible* findNamed(AtspiAccessible* node, const QString& name, int depth, int& budget,
                           AtspiRole role = ATSPI_ROLE_CHECK_BOX)
{
    if (--budget < 0 || depth > 40)
        return nullptr;
    gchar* own = atspi_accessible_get_name(node, nullptr);
    bool match = own && QString::fromUtf8(own) == name;
    g_free(own);
    match = match && atspi_accessible_get_role(node, nullptr) == role;
    if (match)
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child)
            continue;
        AtspiAccessible* found = findNamed(child, name, depth + 1, budget, role);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

AtspiAccessible* accessibleNamed(qint64 pid, const QString& name, AtspiRole role = ATSPI_ROLE_CHECK_BOX)
{
    AtspiAccessible* app = accessibleApplication(pid);
    if (!app)
        return nullptr;
    int budget = 5000;
    AtspiAccessible* found = findNamed(app, name, 0, budget, role);
    g_object_unref(app);
    return found;
}

// What the accessibility bus shows of process `pid`, for a failure message.
QString accessibleApplications(qint64 pid)
{
    QStringList found;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < apps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        gchar* name = atspi_accessible_get_name(app, nullptr);
        found << QStringLiteral("%1 (pid %2, %3 children)")
                     .arg(QString::fromUtf8(name ? name : "?"))
                     .arg(atspi_accessible_get_process_id(app, nullptr))
                     .arg(atspi_accessible_get_child_count(app, nullptr));
        g_free(name);
        if (atspi_accessible_get_process_id(app, nullptr) == pid) {
            std::function<void(AtspiAccessible*, int)> walk = [&](AtspiAccessible* node, int depth) {
                gchar* role = atspi_accessible_get_role_name(node, nullptr);
                gchar* label = atspi_accessible_get_name(node, nullptr);
                found << QString(depth * 2, QLatin1Char(' ')) + QString::fromUtf8(role ? role : "?") + ":" +
                        QString::fromUtf8(label ? label : "");
                g_free(role);
                g_free(label);
                const int n = atspi_accessible_get_child_count(node, nullptr);
                for (int k = 0; k < n && depth < 12 && found.size() < 300; ++k)
                    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, k, nullptr)) {
                        walk(child, depth + 1);
                        g_object_unref(child);
                    }
            };
            walk(app, 0);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return QStringLiteral("looking for pid %1 among: ").arg(pid) + found.join(QStringLiteral("\n"));
}

// Presses the program's control named `name` as a screen reader would: a switch unless told.
bool pressNamed(qint64 pid, const QString& name, AtspiRole role = ATSPI_ROLE_CHECK_BOX)
{
    AtspiAccessible* control = nullptr;
    if (!waitUntil([&] { return (control = accessibleNamed(pid, name, role)) != nullptr; }, 10000))
        return false;
    AtspiAction* action = atspi_accessible_get_action_iface(control);
    const bool done = action && atspi_action_do_action(action, 0, nullptr);
    if (action)
        g_object_unref(action);
    g_object_unref(control);
    return done;
}

const QStringList openSettings {"Up", "Up", "Up", "Up", "Up", "Return"};
const QString settingsTitle = QStringLiteral("Zivadari");

QString openSettingsFromTheTray(const RunningApp& app)
{
    chooseInTrayMenu(app.pid(), openSettings);
    QString window;
    waitUntil([&] { return !(window = windowNamed(app.pid(), settingsTitle)).isEmpty(); }, 10000);
    return window;
}

// A user coming from AutoKey and espanso starts the program the first time: the welcome guide offers their
// snippets, and its Import brings both folders' snippets into the library, each telling its result.
TEST_F(DesktopE2E, FirstStartOffersTheSnippetsOfAutoKeyAndEspansoFoundInTheHome)
{
    RunningApp app;
    app.seenWelcome = false;
    const QString phrases = app.home() + "/.config/autokey/data/My Phrases/";
    ASSERT_TRUE(writeFile(phrases + ".folder.json", R"({"type": "folder", "title": "My Phrases"})"));
    ASSERT_TRUE(writeFile(phrases + "Signature.txt", "Best regards,\n<cursor>Ann"));
    ASSERT_TRUE(
        writeFile(phrases + ".Signature.json",
                  R"({"type": "phrase", "description": "Signature", "abbreviation": {"abbreviations": ["sig"]}})"));
    ASSERT_TRUE(writeFile(app.home() + "/.config/espanso/match/base.yml",
                          "matches:\n  - trigger: \":bye\"\n    replace: \"Goodbye $|$\"\n"));
    app.start();
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "Welcome to Zivadari").isEmpty(); }));
    const QString offer = QStringLiteral("Snippets from AutoKey and espanso were found on this computer. Import them: "
                                         "each of their folders or files becomes a group here, and nothing there "
                                         "changes.");
    AtspiAccessible* text = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (text = accessibleNamed(app.pid(), offer, ATSPI_ROLE_LABEL)); }, 10000))
        << accessibleApplications(app.pid()).toStdString();
    if (text)
        g_object_unref(text);
    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("Import"), ATSPI_ROLE_PUSH_BUTTON));

    // One folder after the other: the second import starts when the first one's alert is closed.
    EXPECT_TRUE(waitUntil([&] { return app.abbreviations().contains("sig"); }, 15000)) << "AutoKey's phrase is missing";
    EXPECT_FALSE(app.abbreviations().contains(":bye"));
    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("OK"), ATSPI_ROLE_PUSH_BUTTON));
    EXPECT_TRUE(waitUntil([&] { return app.abbreviations().contains(":bye"); }, 15000)) << "espanso's match is missing";
    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("OK"), ATSPI_ROLE_PUSH_BUTTON));
    // The alert is modal: the guide takes no click until it is gone.
    ASSERT_TRUE(waitUntil([&] {
        AtspiAccessible* ok = accessibleNamed(app.pid(), QStringLiteral("OK"), ATSPI_ROLE_PUSH_BUTTON);
        if (ok)
            g_object_unref(ok);
        return ok == nullptr;
    })) << "the alert stayed";
    closeWelcomeGuide(app.pid());
}

// A search shortcut the window manager holds (a user's Alt+Space, which opens its window menu): the welcome guide
// says it is taken instead of telling the user to press it, and the tray menu leads to where it is changed.
TEST_F(DesktopE2E, SearchShortcutHeldByTheWindowManagerIsSaidToBeTaken)
{
    if (!underWindowManager())
        GTEST_SKIP() << "a bare server holds no shortcut";
    RunningApp app;
    app.seenWelcome = false;
    const QByteArray altSpace = R"({"keyCode":49,"modifiers":524288})";
    app.writeSettings({{"searchShortcut", QJsonObject {{"$data", QString::fromLatin1(altSpace.toBase64())}}}});
    app.start();
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "Welcome to Zivadari").isEmpty(); }));
    const QString takenText = QStringLiteral("Alt+Space is taken by another program, often the window manager. Click "
                                             "Customize to choose another shortcut to find a snippet and insert it "
                                             "from anywhere.");
    AtspiAccessible* taken = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (taken = accessibleNamed(app.pid(), takenText, ATSPI_ROLE_LABEL)); }, 10000))
        << accessibleApplications(app.pid()).toStdString();
    if (taken)
        g_object_unref(taken);
    // The guide has a switch of the same name as the General page's.
    closeWelcomeGuide(app.pid());
    ASSERT_FALSE(HasFatalFailure());

    // The second row, below "Search Zivadari…": Customize opens the settings on the shortcut's page.
    chooseInTrayMenu(app.pid(), {"Down", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), settingsTitle).isEmpty(); }, 10000));
    const auto onGeneralPage = [&] {
        AtspiAccessible* login = accessibleNamed(app.pid(), QStringLiteral("Open at login"));
        if (login)
            g_object_unref(login);
        return login != nullptr;
    };
    EXPECT_TRUE(waitUntil(onGeneralPage, 10000)) << "not the General page";
}

TEST_F(DesktopE2E, SettingsFromTheTrayOpenOneWindowAndOpenAtLoginWritesTheAutostartEntry)
{
    RunningApp app;
    app.start();
    const QString settings = openSettingsFromTheTray(app);
    ASSERT_FALSE(settings.isEmpty()) << "no settings window";
    EXPECT_TRUE(windowIconSizes(settings).contains(QSize(32, 32))) << "the settings window has no window icon";
    chooseInTrayMenu(app.pid(), openSettings);
    settle(800);
    EXPECT_EQ(windowsNamed(app.pid(), settingsTitle).size(), 1);

    const QString entry = app.home() + "/.config/autostart/lumeno-zivadari.desktop";
    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("Open at login")))
        << "no \"Open at login\" switch; " << accessibleApplications(app.pid()).toStdString();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(entry); }, 5000)) << "no autostart entry";
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString program = QFileInfo(ProgramRun::path()).canonicalFilePath();
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + program + QStringLiteral("\"\n"))) << text.toStdString();
    file.close();

    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("Open at login")));
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(entry); }, 5000)) << "the autostart entry stayed";
}

TEST_F(DesktopE2E, SettingsKeptInAFolderReachASecondProgramWithItsOwnHome)
{
    QTemporaryDir shared;
    const QString folder = shared.path() + "/Sync";
    ASSERT_TRUE(QDir().mkpath(folder));

    RunningApp first;
    first.writeSettings({{"hasSeenWelcome", true}, {"expansionAnimation", "pop"}});
    first.start();
    ASSERT_FALSE(openSettingsFromTheTray(first).isEmpty()) << "no settings window";
    const QStringList before = visibleWindows(first.pid());
    ASSERT_TRUE(pressNamed(first.pid(), QStringLiteral("Keep settings in a folder")));
    // The folder dialog: its path field has the focus.
    const QString dialog = newWindow(first.pid(), before);
    ASSERT_FALSE(dialog.isEmpty()) << "no folder dialog";
    focusWindow(dialog);
    settle(300);
    xdotool({"key", "--clearmodifiers", "ctrl+a"});
    xdotool({"type", "--delay", "20", folder});
    xdotool({"key", "Return"});
    const QString file = folder + "/Lumeno Settings/zivadari.json";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }, 10000)) << "nothing written to the folder";
    // One program per desktop session: the second computer's starts once the first has ended.
    first.stop();

    RunningApp second;
    second.writeSettings(
        {{"hasSeenWelcome", true}, {"settingsSync.enabled", true}, {"settingsSync.folderPath", folder}});
    second.start();
    const auto effect = [&] { return settingText(second.settingsPath(), "expansionAnimation"); };
    EXPECT_TRUE(waitUntil([&] { return effect() == "pop"; }, 10000)) << effect().toStdString();
}

// The snippet of the library file with `abbreviation`; empty when there is none.
QJsonObject snippetWith(const RunningApp& app, const QString& abbreviation)
{
    for (const QJsonValue& snippet : app.library().value("zivadari").toArray())
        if (snippet.toObject().value("abbreviation").toString() == abbreviation)
            return snippet.toObject();
    return {};
}

// The runs of the snippet's rich form, all paragraphs in a row.
QJsonArray richRuns(const QJsonObject& snippet)
{
    QJsonArray runs;
    for (const QJsonValue& paragraph : snippet.value("rich").toObject().value("paragraphs").toArray())
        for (const QJsonValue& run : paragraph.toObject().value("runs").toArray())
            runs.append(run);
    return runs;
}

// Clicks into the library window at a place of its snippet form. The form fills the window's right side, its
// fields right-aligned below the menu bar and the toolbar, the text box down to the footer lines.
void clickInForm(const QString& window, int fromRight, int fromTop, int fromBottom = 0)
{
    const QSize size = windowSize(window);
    ASSERT_GT(size.width(), 600) << "library window " << window.toStdString();
    const int y = fromBottom ? size.height() - fromBottom : fromTop;
    xdotool(
        {"mousemove", "--window", window, QString::number(size.width() - fromRight), QString::number(y), "click", "1"});
}

void focusNameField(const QString& window)
{
    clickInForm(window, 146, 100);
}

void focusTextField(const QString& window)
{
    clickInForm(window, 300, 0, 150);
}

// The library window as the user reaches it: starting the program again while it runs. Focused, on return.
QString openLibraryBySecondLaunch(const RunningApp& app)
{
    const std::optional<int> status = app.launchAgain(10000);
    EXPECT_EQ(status, 0) << "the second launch did not hand over and end";
    QString window;
    waitUntil([&] { return !(window = windowNamed(app.pid(), settingsTitle)).isEmpty(); }, 10000);
    if (!window.isEmpty())
        focusWindow(window);
    return window;
}

TEST_F(DesktopE2E, SnippetTypedIntoTheLibraryWindowExpandsAndKeepsAGroupSetFromOutside)
{
    RunningApp app;
    app.start();
    const QString window = openLibraryBySecondLaunch(app);
    ASSERT_FALSE(window.isEmpty()) << "no library window after the second launch";

    // File › New Snippet: a new row in the file, selected, its form shown.
    const qsizetype before = app.abbreviations().size();
    xdotool({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(waitUntil([&] { return app.abbreviations().size() == before + 1; }, 10000)) << "no new snippet";
    focusNameField(window);
    xdotool({"key", "--clearmodifiers", "ctrl+a"});
    typeText("Meeting reply");
    xdotool({"key", "Tab", "ctrl+a"});
    typeText(";mtg");
    ASSERT_TRUE(waitUntil([&] { return !snippetWith(app, ";mtg").isEmpty(); }, 10000))
        << app.abbreviations().join(' ').toStdString();
    focusTextField(window);
    typeText("See you ");
    xdotool({"key", "--clearmodifiers", "ctrl+b"});
    typeText("tomorrow");
    xdotool({"key", "--clearmodifiers", "ctrl+b"});
    const auto written = [&] { return snippetWith(app, ";mtg").value("text").toString(); };
    ASSERT_TRUE(waitUntil([&] { return written() == "See you tomorrow"; }, 10000)) << written().toStdString();
    const QJsonObject made = snippetWith(app, ";mtg");
    EXPECT_EQ(made.value("name").toString(), "Meeting reply");
    const QJsonArray runs = richRuns(made);
    EXPECT_TRUE(runs.contains(QJsonObject {{"text", "See you "}})) << QJsonDocument(made).toJson().toStdString();
    EXPECT_TRUE(runs.contains(QJsonObject {{"text", "tomorrow"}, {"bold", true}}))
        << QJsonDocument(made).toJson().toStdString();

    // mousepad takes plain text only.
    focusEditor();
    typeText(";mtg");
    EXPECT_TRUE(editor->becomes("See you tomorrow")) << editor->text().toStdString();

    // Another computer moves the snippet into a new group while the form stays open; a snippet added in the same
    // write shows when the program has taken the file.
    QJsonObject root = app.library();
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString group = text::newUuid();
    QJsonArray groups = root.value("groups").toArray();
    groups.append(QJsonObject {{"id", group}, {"name", "Replies"}, {"modified", now}});
    root.insert("groups", groups);
    QJsonArray snippets = root.value("zivadari").toArray();
    for (QJsonValueRef entry : snippets) {
        QJsonObject snippet = entry.toObject();
        if (snippet.value("abbreviation").toString() == ";mtg") {
            snippet.insert("group", group);
            // Dated as the program dates an edit: after the version it changes, which the form's quick keystrokes
            // dated ahead of the clock. An older date would make it an old copy, which never replaces a newer edit.
            const QDateTime edited = QDateTime::fromString(snippet.value("modified").toString(), Qt::ISODate);
            snippet.insert("modified",
                           std::max(QDateTime::currentDateTimeUtc(), edited.addSecs(1)).toString(Qt::ISODate));
            entry = snippet;
        }
    }
    snippets.append(snippetJson(";ext", "Taken"));
    root.insert("zivadari", snippets);
    ASSERT_TRUE(writeFile(app.libraryPath(), QJsonDocument(root).toJson()));
    editor->clear();
    ASSERT_TRUE(expandsOnceRead(";ext", "Taken")) << editor->text().toStdString();

    // The next keystroke in the form saves the text and leaves the group as the other computer set it.
    focusWindow(window);
    typeText("!");
    ASSERT_TRUE(waitUntil([&] { return written() == "See you tomorrow!"; }, 10000)) << written().toStdString();
    EXPECT_EQ(snippetWith(app, ";mtg").value("group").toString(), group);
    focusEditor();
}

// The snippet with `name` in the library file; empty when there is none.
QJsonObject snippetNamed(const RunningApp& app, const QString& name)
{
    for (const QJsonValue& snippet : app.library().value("zivadari").toArray())
        if (snippet.toObject().value("name").toString() == name)
            return snippet.toObject();
    return {};
}

// A new snippet, from the library's New Snippet or from a copy's "Make Snippet…", opens with its name selected
// in the Name field: what the user types next names it.
TEST_F(DesktopE2E, NewSnippetAndMakeSnippetOpenTheFormWithTheNameReadyToType)
{
    RunningApp app;
    app.writeSettings({{"clipboardHistoryEnabled", true}});
    app.start();
    const QString window = openLibraryBySecondLaunch(app);
    ASSERT_FALSE(window.isEmpty()) << "no library window after the second launch";

    const qsizetype before = app.abbreviations().size();
    xdotool({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(waitUntil([&] { return app.abbreviations().size() == before + 1; }, 10000)) << "no new snippet";
    typeText("Meeting reply");
    EXPECT_TRUE(waitUntil([&] { return !snippetNamed(app, "Meeting reply").isEmpty(); }, 10000))
        << "New Snippet did not leave the name ready to type";

    const int copies = recordedCopies(app);
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    xclip.write("made from a copy");
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(3000));
    ASSERT_TRUE(waitUntil([&] { return clipboardText() == "made from a copy"; }));
    ASSERT_TRUE(waitUntil([&] { return recordedCopies(app) == copies + 1; })) << "the copy was not recorded";
    focusEditor();
    XConnection x;
    ASSERT_TRUE(openPanel(x, historyKeys(), historyTitle)) << "the clipboard hot key opened no panel";
    ASSERT_TRUE(pressNamed(app.pid(), QString::fromUtf8("Make Snippet\u2026"), ATSPI_ROLE_PUSH_BUTTON))
        << accessibleApplications(app.pid()).toStdString();
    const auto made = [&] {
        for (const QJsonValue& snippet : app.library().value("zivadari").toArray())
            if (snippet.toObject().value("text").toString() == "made from a copy")
                return snippet.toObject();
        return QJsonObject {};
    };
    ASSERT_TRUE(waitUntil([&] { return !made().isEmpty(); }, 10000)) << "no snippet made from the copy";
    EXPECT_EQ(made().value("name").toString(), "New Snippet");
    // The user comes to the library window (it may open behind the editor the panel gave the keyboard back to).
    focusWindow(window);
    typeText("From the clipboard");
    EXPECT_TRUE(waitUntil([&] { return made().value("name").toString() == "From the clipboard"; }, 10000))
        << made().value("name").toString().toStdString();
    focusEditor();
}

// Typing ";thx" into the abbreviation field of "Email address" passes ";t" and ";th" on the way; ";thx" itself
// belongs to "Thank you". Nothing of it may become an abbreviation that expands.
TEST_F(DesktopE2E, AbbreviationTypedInTheFormExpandsOnlyOnceFinishedAndAccepted)
{
    RunningApp app;
    app.start();
    const QString window = openLibraryBySecondLaunch(app);
    ASSERT_FALSE(window.isEmpty()) << "no library window after the second launch";
    // The library opens on the first snippet by name.
    focusNameField(window);
    xdotool({"key", "Tab", "ctrl+a"});
    typeText(";thx");
    // Past the pause after which a typed abbreviation counts as finished, and past a poll of the file.
    settle(1500);
    EXPECT_EQ(app.abbreviations(), (QStringList {";date", ";email", ";sig", ";thx"}));

    focusEditor();
    typeText(";th");
    ASSERT_TRUE(editor->becomes(";th"));
    settle(800);
    EXPECT_EQ(editor->text(), ";th") << "a half-typed abbreviation expands";
    typeText("x");
    EXPECT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    editor->clear();
    typeText(";email");
    EXPECT_TRUE(editor->becomes("you@example.com")) << editor->text().toStdString();
}

// The settings window from the tray, on its Expansion page, with the keyboard in the section list. A click low in
// the sidebar, below its rows and above its footer, gives the section list the keyboard without choosing a
// section; Down goes from General, where a run's first opening starts, to Expansion.
void openExpansionPage(const RunningApp& app)
{
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    focusWindow(window);
    const QSize size = windowSize(window);
    ASSERT_GT(size.height(), 400) << "settings window of " << size.width() << "x" << size.height();
    xdotool({"mousemove", "--window", window, "20", QString::number(size.height() - 180), "click", "1"});
    xdotool({"key", "--delay", "80", "Down"});
}

// A screen reader's walk over the program's accessibility tree: each node's name, role, states and children, each
// in a call of its own with the cache off, so the program changes between the calls as it does under a reader.
// Each node is also asked for the child just past the last one counted, as a reader does whose count was read
// before a change.
class TreeWalk
{
public:
    explicit TreeWalk(qint64 pid)
        : m_pid(pid)
    { }

    // One walk of the whole tree; false when the program is not on the bus.
    bool run()
    {
        AtspiAccessible* app = accessibleApplication(m_pid);
        if (!app)
            return false;
        atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
        int budget = 5000;
        visit(app, 0, budget);
        g_object_unref(app);
        ++m_walks;
        return true;
    }

    int walks() const { return m_walks; }
    bool saw(const QString& name) const { return m_names.contains(name); }

private:
    void visit(AtspiAccessible* node, int depth, int& budget)
    {
        if (--budget < 0 || depth > 40)
            return;
        if (gchar* name = atspi_accessible_get_name(node, nullptr)) {
            m_names.insert(QString::fromUtf8(name));
            g_free(name);
        }
        atspi_accessible_get_role(node, nullptr);
        if (AtspiStateSet* states = atspi_accessible_get_state_set(node))
            g_object_unref(states);
        const int count = atspi_accessible_get_child_count(node, nullptr);
        for (int i = 0; i <= count; ++i) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
            if (!child)
                continue;
            if (i < count)
                visit(child, depth + 1, budget);
            g_object_unref(child);
        }
    }

    qint64 m_pid;
    int m_walks = 0;
    QSet<QString> m_names;
};

// The program's accessibility tree walked over and over, as a screen reader does, while the user goes through the
// settings window's sections with the keyboard: each section is made on its first showing and the one before it
// hides, scroll bars and all.
TEST_F(DesktopE2E, SettingsSectionsOpenWhileAScreenReaderWalksTheTree)
{
    RunningApp app;
    app.start();
    const QString window = openLibraryBySecondLaunch(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window after the second launch";
    TreeWalk walk(app.pid());
    ASSERT_TRUE(walk.run()) << accessibleApplications(app.pid()).toStdString();
    settle(300);
    ASSERT_TRUE(app.running()) << "the program ended while its tree was walked";

    // The section list gets the keyboard as in the prefix test; from Zivadari down to About and back, twice.
    const QSize size = windowSize(window);
    ASSERT_GT(size.height(), 400) << "settings window of " << size.width() << "x" << size.height();
    xdotool({"mousemove", "--window", window, "20", QString::number(size.height() - 180), "click", "1"});
    QStringList keys {"key", "--delay", "250"};
    for (int round = 0; round < 2; ++round)
        keys << QStringList(5, QStringLiteral("Down")) << QStringList(5, QStringLiteral("Up"));
    QProcess user;
    user.start(QStringLiteral("xdotool"), keys);
    ASSERT_TRUE(user.waitForStarted(5000));
    QDeadlineTimer deadline(60000);
    while (user.state() != QProcess::NotRunning && !deadline.hasExpired() && walk.run())
        QCoreApplication::processEvents();
    const bool keysDone = user.state() == QProcess::NotRunning || user.waitForFinished(5000);
    settle(300);

    ASSERT_TRUE(app.running()) << "the program ended while its tree was walked";
    EXPECT_TRUE(keysDone && user.exitCode() == 0) << "xdotool did not finish its keys";
    EXPECT_TRUE(walk.run()) << "the program left the accessibility bus";
    // The walk before the keys, at least one while they were pressed, and the one after them.
    EXPECT_GE(walk.walks(), 3) << "the tree was not walked while the sections changed";
    EXPECT_TRUE(walk.saw(QStringLiteral("Expand abbreviations while typing"))) << "the Expansion page was not seen";
}

// The keyboard focus as the user sees it: the control that has the keyboard, as the accessibility bus says, and
// the ring the kit draws around its painted controls in the accent colour, as the screen shows it.
struct FocusedControl
{
    QString name;
    AtspiRole role = ATSPI_ROLE_INVALID;
    bool checked = false;
    QRect extents; // on the screen

    bool is(const QString& wanted, AtspiRole wantedRole) const { return name == wanted && role == wantedRole; }
    std::string describe() const
    {
        gchar* roleName = atspi_role_get_name(role);
        const std::string text = QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                                     .arg(QString::fromUtf8(roleName ? roleName : "?"), name)
                                     .arg(extents.x())
                                     .arg(extents.y())
                                     .arg(extents.width())
                                     .arg(extents.height())
                                     .toStdString();
        g_free(roleName);
        return text;
    }
    bool operator==(const FocusedControl&) const = default;
};

// The showing node of `node`'s tree that has the keyboard focus, or none; hidden pages are skipped whole.
AtspiAccessible* findFocused(AtspiAccessible* node, int depth, int& budget)
{
    if (--budget < 0 || depth > 40)
        return nullptr;
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool showing = depth == 0 || (states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING));
    const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    if (states)
        g_object_unref(states);
    if (focused && depth > 0)
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    if (!showing)
        return nullptr;
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child)
            continue;
        AtspiAccessible* found = findFocused(child, depth + 1, budget);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

// What the accessibility bus tells of `node`: its name, role, checked state and place on the screen.
FocusedControl controlOf(AtspiAccessible* node)
{
    FocusedControl control;
    gchar* name = atspi_accessible_get_name(node, nullptr);
    control.name = QString::fromUtf8(name ? name : "");
    g_free(name);
    control.role = atspi_accessible_get_role(node, nullptr);
    if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
        control.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
        g_object_unref(states);
    }
    if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
        if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            control.extents = QRect(r->x, r->y, r->width, r->height);
            g_free(r);
        }
        g_object_unref(component);
    }
    return control;
}

// The control of process `pid` that has the keyboard focus, read afresh: the focus moves between two reads.
std::optional<FocusedControl> focusedControl(qint64 pid)
{
    AtspiAccessible* app = accessibleApplication(pid);
    if (!app)
        return std::nullopt;
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    int budget = 5000;
    AtspiAccessible* node = findFocused(app, 0, budget);
    g_object_unref(app);
    if (!node)
        return std::nullopt;
    const FocusedControl control = controlOf(node);
    g_object_unref(node);
    return control;
}

// Presses Tab and waits until the focus has left `from` for another control; that control, or none in time.
std::optional<FocusedControl> tabFrom(qint64 pid, const std::optional<FocusedControl>& from)
{
    xdotool({"key", "Tab"});
    std::optional<FocusedControl> now;
    waitUntil([&] { return (now = focusedControl(pid)) && now != from; }, 5000);
    return now != from ? now : std::nullopt;
}

// The accent the program draws its focus rings in: the application's own, which it puts over the kit's defaults.
QColor accentColour(bool dark)
{
    const UXColorPair accent = appAccentPairs[UXPalette::Accent];
    return QColor(QRgb(dark ? accent.dark : accent.light));
}

// The ring around a control, side by side: the well-covered pixels near the accent in a band along each edge of
// the control, reaching a few pixels out and in (the switch's ring lies in its padding, outside its track).
struct RingSides
{
    static constexpr int band = 6;
    // A side of the ring: well above anti-aliased specks; each side of a switch's ring holds twenty or more.
    static constexpr int minimum = 8;

    int left = 0, top = 0, right = 0, bottom = 0;

    RingSides(const QRect& control, const QColor& accent)
    {
        const QRect area = control.adjusted(-band, -band, band, band);
        const ScreenGrab screen(area);
        if (screen.isNull())
            return;
        const int tolerance = 24;
        left = screen.pixelsNear(QRect(area.left(), area.top(), 2 * band, area.height()), accent, tolerance);
        right = screen.pixelsNear(QRect(control.right() + 1 - band, area.top(), 2 * band, area.height()), accent,
                                  tolerance);
        top = screen.pixelsNear(QRect(area.left(), area.top(), area.width(), 2 * band), accent, tolerance);
        bottom = screen.pixelsNear(QRect(area.left(), control.bottom() + 1 - band, area.width(), 2 * band), accent,
                                   tolerance);
    }

    bool surround() const { return std::min({left, top, right, bottom}) >= minimum; }
    bool absent() const { return std::max({left, top, right, bottom}) < minimum; }
    std::string describe() const
    {
        return QStringLiteral("accent pixels left %1, top %2, right %3, bottom %4")
            .arg(left)
            .arg(top)
            .arg(right)
            .arg(bottom)
            .toStdString();
    }
};

// Tabbing through the settings window as a user without a mouse does: the switch that has the keyboard shows a ring
// in the accent colour all around it, in both appearances, and loses it when the focus moves on.
TEST_F(DesktopE2E, SwitchReachedWithTabShowsAnAccentRingUntilTheFocusMovesOn)
{
    const QString target = QStringLiteral("Open at login");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        RunningApp app;
        app.writeSettings({{"appearance", dark ? "dark" : "light"}});
        app.start();
        const QString window = openSettingsFromTheTray(app);
        ASSERT_FALSE(window.isEmpty()) << "no settings window";
        focusWindow(window);

        std::optional<FocusedControl> focused = focusedControl(app.pid());
        QStringList passed;
        for (int tabs = 0; tabs < 30 && !(focused && focused->is(target, ATSPI_ROLE_CHECK_BOX)); ++tabs) {
            focused = tabFrom(app.pid(), focused);
            ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
            passed << QString::fromStdString(focused->describe());
        }
        ASSERT_TRUE(focused && focused->is(target, ATSPI_ROLE_CHECK_BOX))
            << "Tab never reached the switch; it passed " << passed.join(", ").toStdString();
        // Off, its track is grey: only the ring can have the accent's colour.
        ASSERT_FALSE(focused->checked) << "the switch is on";
        const QRect control = focused->extents;
        ASSERT_FALSE(control.isEmpty()) << focused->describe();

        const QColor accent = accentColour(dark);
        std::optional<RingSides> ring;
        EXPECT_TRUE(waitUntil([&] { return (ring.emplace(control, accent)).surround(); }, 5000))
            << "no ring around " << focused->describe() << ": " << ring->describe();

        const std::optional<FocusedControl> next = tabFrom(app.pid(), focused);
        ASSERT_TRUE(next) << "the focus stayed on " << focused->describe();
        EXPECT_TRUE(waitUntil([&] { return (ring.emplace(control, accent)).absent(); }, 5000))
            << "the ring stayed around " << focused->describe() << " with the focus on " << next->describe() << ": "
            << ring->describe();
    }
}

// Presses Tab until the control of `role` named `name` has the keyboard, at most `tabs` times; that control, or none,
// with what the focus passed on the way in `passed`.
std::optional<FocusedControl> tabTo(qint64 pid, const QString& name, AtspiRole role, QStringList& passed, int tabs = 40)
{
    std::optional<FocusedControl> focused = focusedControl(pid);
    for (int i = 0; i < tabs && !(focused && focused->is(name, role)); ++i) {
        focused = tabFrom(pid, focused);
        if (!focused)
            return std::nullopt;
        passed << QString::fromStdString(focused->describe());
    }
    return focused && focused->is(name, role) ? focused : std::nullopt;
}

// Every element of `node`'s tree that says it has the focus, in `found`; the children of hidden elements are
// skipped, since a hidden page is not met, but every item of a shown list is asked.
void collectFocused(AtspiAccessible* node, int depth, int& budget, std::vector<FocusedControl>& found)
{
    if (--budget < 0 || depth > 40)
        return;
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool showing = depth == 0 || (states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING));
    const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    if (states)
        g_object_unref(states);
    if (focused && depth > 0)
        found.push_back(controlOf(node));
    if (!showing)
        return;
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
            collectFocused(child, depth + 1, budget, found);
            g_object_unref(child);
        }
    }
}

// Every element of process `pid` that says it has the focus, read afresh.
std::vector<FocusedControl> focusedElements(qint64 pid)
{
    std::vector<FocusedControl> found;
    AtspiAccessible* app = accessibleApplication(pid);
    if (!app)
        return found;
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    int budget = 8000;
    collectFocused(app, 0, budget, found);
    g_object_unref(app);
    return found;
}

std::string describe(const std::vector<FocusedControl>& controls)
{
    std::string text;
    for (const FocusedControl& control : controls)
        text += (text.empty() ? "" : ", ") + control.describe();
    return text.empty() ? "none" : text;
}

// The names of the elements that the accessibility bus announced as gaining the focus, in order.
class FocusAnnouncements
{
public:
    FocusAnnouncements()
    {
        m_listener = atspi_event_listener_new(
            [](AtspiEvent* event, void* data) {
                if (event->detail1 == 1 && event->source) {
                    gchar* name = atspi_accessible_get_name(event->source, nullptr);
                    static_cast<QStringList*>(data)->append(QString::fromUtf8(name ? name : ""));
                    g_free(name);
                }
                g_boxed_free(ATSPI_TYPE_EVENT, event);
            },
            &m_names, nullptr);
        atspi_event_listener_register(m_listener, "object:state-changed:focused", nullptr);
    }
    ~FocusAnnouncements()
    {
        atspi_event_listener_deregister(m_listener, "object:state-changed:focused", nullptr);
        g_object_unref(m_listener);
    }
    FocusAnnouncements(const FocusAnnouncements&) = delete;
    FocusAnnouncements& operator=(const FocusAnnouncements&) = delete;

    const QStringList& names() const { return m_names; }

private:
    AtspiEventListener* m_listener = nullptr;
    QStringList m_names;
};

// A screen reader meets one focused element at a time: the snippet that has the keyboard in the library's list, then
// only the control Tab went to, not also the snippet the list keeps as its current one; and in Help, each topic the
// arrow keys move to is announced as the focus and is then the one focused element; in the search panel the field
// that keeps the keyboard is, not also the result the arrow keys chose.
TEST_F(DesktopE2E, OneElementIsFocusedAsTheKeyboardLeavesAListAndWalksHelpsTopics)
{
    RunningApp app;
    app.start();
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    focusWindow(window);

    // The library is the first section: Home in the section list, then Tab into the page.
    QStringList passed;
    std::optional<FocusedControl> focused = focusedControl(app.pid());
    const auto onSectionList = [&] {
        return focused && focused->name == settingsTitle && focused->role != ATSPI_ROLE_PUSH_BUTTON;
    };
    for (int i = 0; i < 40 && !onSectionList(); ++i) {
        focused = tabFrom(app.pid(), focused);
        ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
        passed << QString::fromStdString(focused->describe());
    }
    ASSERT_TRUE(onSectionList()) << "Tab never reached the section list; it passed " << passed.join(", ").toStdString();
    std::vector<FocusedControl> all = focusedElements(app.pid());
    EXPECT_EQ(all.size(), 1u) << "on the section list, focused: " << describe(all);
    xdotool({"key", "Home"});
    settle(500);
    passed.clear();
    for (int i = 0; i < 40 && !(focused && focused->role == ATSPI_ROLE_LIST_ITEM); ++i) {
        focused = tabFrom(app.pid(), focused);
        ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
        passed << QString::fromStdString(focused->describe());
    }
    ASSERT_TRUE(focused && focused->role == ATSPI_ROLE_LIST_ITEM)
        << "Tab never reached a snippet; it passed " << passed.join(", ").toStdString();
    const FocusedControl snippet = *focused;
    EXPECT_TRUE(waitUntil([&] { return (all = focusedElements(app.pid())) == std::vector {snippet}; }, 3000))
        << "with the keyboard on " << snippet.describe() << ", focused: " << describe(all);

    xdotool({"key", "Tab"});
    const auto leftTheList = [&] {
        all = focusedElements(app.pid());
        return std::any_of(all.begin(), all.end(),
                           [](const FocusedControl& c) { return c.role != ATSPI_ROLE_LIST_ITEM; });
    };
    ASSERT_TRUE(waitUntil(leftTheList, 5000)) << "Tab left the focus on " << describe(all);
    settle(300);
    all = focusedElements(app.pid());
    EXPECT_EQ(all.size(), 1u) << "after Tab from " << snippet.describe() << ", focused: " << describe(all);

    // Help, from the settings window's F1, with the keyboard on its topics.
    xdotool({"key", "F1"});
    QString help;
    ASSERT_TRUE(
        waitUntil([&] { return !(help = windowNamed(app.pid(), QStringLiteral("Zivadari Help"))).isEmpty(); }, 10000))
        << "F1 opened no Help window";
    focusWindow(help);
    focused = focusedControl(app.pid());
    passed.clear();
    for (int i = 0; i < 10 && !(focused && focused->role == ATSPI_ROLE_LIST_ITEM); ++i) {
        focused = tabFrom(app.pid(), focused);
        ASSERT_TRUE(focused) << "Tab moved the focus nowhere in Help after " << passed.join(", ").toStdString();
        passed << QString::fromStdString(focused->describe());
    }
    ASSERT_TRUE(focused && focused->role == ATSPI_ROLE_LIST_ITEM)
        << "Tab never reached Help's topics; it passed " << passed.join(", ").toStdString();

    FocusAnnouncements announced;
    QStringList walked {focused->name};
    for (int i = 0; i < 12; ++i) {
        xdotool({"key", "Down"});
        const auto movedOn = [&] {
            all = focusedElements(app.pid());
            return all.size() == 1 && all.front().role == ATSPI_ROLE_LIST_ITEM && all.front().name != walked.last();
        };
        if (!waitUntil(movedOn, 2000)) {
            // At the last topic Down goes nowhere: then the one focused element is still that topic.
            EXPECT_EQ(describe(all), describe({*focused})) << "after Down from " << walked.last().toStdString();
            break;
        }
        focused = all.front();
        walked << focused->name;
        EXPECT_TRUE(waitUntil([&] { return announced.names().contains(focused->name); }, 3000))
            << focused->name.toStdString()
            << " was not announced as the focus; announced: " << announced.names().join(", ").toStdString();
    }
    EXPECT_GE(walked.size(), 4) << "the arrow keys walked only " << walked.join(", ").toStdString();

    // Tab goes on from the topics into the page: only where it went is focused.
    xdotool({"key", "Tab"});
    ASSERT_TRUE(waitUntil(leftTheList, 5000)) << "Tab left the focus on " << describe(all);
    settle(300);
    all = focusedElements(app.pid());
    EXPECT_EQ(all.size(), 1u) << "after Tab from Help's topics, focused: " << describe(all);

    // The search panel keeps the keyboard in its field while the arrow keys choose a result: the field alone is
    // focused, not also the chosen result.
    XConnection x;
    ASSERT_TRUE(x.display);
    ASSERT_EQ(app.launchAgain(10000, {"--search"}), 0);
    ASSERT_TRUE(panelHasTheKeyboard(x, searchTitle)) << "no search panel with the keyboard";
    xdotool({"key", "Down"});
    const auto onlyTheField = [&] {
        all = focusedElements(app.pid());
        return all.size() == 1 && all.front().name == searchTitle;
    };
    EXPECT_TRUE(waitUntil(onlyTheField, 3000)) << "in the search panel, focused: " << describe(all);
    xdotool({"key", "Escape"});
}

// The stored search shortcut as the settings file keeps it: {"keyCode": n, "modifiers": n}, or nothing.
QJsonObject storedSearchShortcut(const RunningApp& app)
{
    QFile file(app.settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object().value("searchShortcut").toObject();
    return QJsonDocument::fromJson(QByteArray::fromBase64(data.value("$data").toString().toLatin1())).object();
}

// The settings window is worked with the keyboard, as a user without a screen reader does.
TEST_F(DesktopE2E, PrefixChangedOnTheExpansionPageIsTheOneThatExpands)
{
    RunningApp app;
    app.start();
    ASSERT_NO_FATAL_FAILURE(openExpansionPage(app));
    // Tab goes from the section list into the page, to the prefix picker (a screen reader names a combo box by its
    // value, ";"); "!" chooses the "!" prefix there.
    QStringList passed;
    ASSERT_TRUE(tabTo(app.pid(), QStringLiteral(";"), ATSPI_ROLE_COMBO_BOX, passed))
        << "Tab never reached the prefix picker; it passed " << passed.join(", ").toStdString();
    const QStringList before = visibleWindows(app.pid());
    xdotool({"key", "exclam"});

    // The starters start with ";": the question whether to change them too. Its default button is "Change".
    const QString question = newWindow(app.pid(), before);
    ASSERT_FALSE(question.isEmpty()) << "no question after choosing \"!\"";
    focusWindow(question);
    xdotool({"key", "Return"});
    const auto prefix = [&] { return settingText(app.settingsPath(), "abbreviationPrefix"); };
    EXPECT_TRUE(waitUntil([&] { return prefix() == "!"; }, 10000)) << prefix().toStdString();
    ASSERT_TRUE(waitUntil([&] { return app.abbreviations().contains("!thx"); }, 10000))
        << app.abbreviations().join(' ').toStdString();

    focusEditor();
    editor->clear();
    typeText("!thx");
    EXPECT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    settle(500);
    editor->clear();
    typeText(";thx");
    ASSERT_TRUE(editor->becomes(";thx"));
    settle(1000);
    EXPECT_EQ(editor->text(), ";thx") << "the old prefix still expands";
}

// mousepad listed as a Flatpak lists it: the flatpak program starts it, and the entry names the Flatpak id, which
// is the application id mousepad's windows announce. Chosen in the picker, that id is what excludes it.
TEST_F(DesktopE2E, AppChosenInThePickerIsExcludedByTheIdItsWindowsAnnounce)
{
    RunningApp app;
    ASSERT_TRUE(writeFile(app.home() + "/.local/share/applications/org.xfce.mousepad.desktop",
                          "[Desktop Entry]\nType=Application\nName=Flat Pad\n"
                          "Exec=/usr/bin/flatpak run --branch=stable --command=mousepad org.xfce.mousepad\n"
                          "X-Flatpak=org.xfce.mousepad\n"));
    app.start();
    ASSERT_NO_FATAL_FAILURE(openExpansionPage(app));
    // Tab goes from the section list into the page, down to "Add App…".
    QStringList passed;
    ASSERT_TRUE(tabTo(app.pid(), QStringLiteral("Add App…"), ATSPI_ROLE_PUSH_BUTTON, passed))
        << "Tab never reached \"Add App…\"; it passed " << passed.join(", ").toStdString();
    const QStringList before = visibleWindows(app.pid());
    xdotool({"key", "space"});
    const QString picker = newWindow(app.pid(), before);
    ASSERT_FALSE(picker.isEmpty()) << "no picker after \"Add App…\"";
    focusWindow(picker);
    // The filter has the keyboard; Tab goes to the list, Home chooses its first row, Return adds it.
    typeText("Flat Pad");
    xdotool({"key", "--delay", "80", "Tab", "Home", "Return"});
    const auto excluded = [&] {
        QFile settings(app.settingsPath());
        if (!settings.open(QIODevice::ReadOnly))
            return QJsonArray {};
        return QJsonDocument::fromJson(settings.readAll()).object().value("excludedApps").toArray();
    };
    ASSERT_TRUE(waitUntil([&] { return !excluded().isEmpty(); }, 10000)) << "nothing excluded";
    EXPECT_EQ(excluded(), (QJsonArray {"org.xfce.mousepad"}));

    focusEditor();
    editor->clear();
    typeText(";thx");
    ASSERT_TRUE(editor->becomes(";thx"));
    settle(1000);
    EXPECT_EQ(editor->text(), ";thx") << "the application chosen in the picker still expands";
}

// A user without a mouse whose window manager holds the search shortcut: from the welcome guide's Customize to the
// recorder on the General page, all with Tab, Return and the keys to record. Alt+Space, which xfwm4 holds for its
// window menu, is recorded all the same (the recorder holds the keyboard) and said to be taken; then Ctrl+Alt+K is
// recorded, and it opens the search panel while the old shortcut no longer does.
TEST_F(DesktopE2E, WelcomeGuideToANewSearchShortcutByKeyboardAlone)
{
    if (!underWindowManager())
        GTEST_SKIP() << "a bare server holds no shortcut";
    RunningApp app;
    app.seenWelcome = false;
    app.start();
    QString guide;
    ASSERT_TRUE(waitUntil([&] { return !(guide = windowNamed(app.pid(), "Welcome to Zivadari")).isEmpty(); }, 10000));
    focusWindow(guide);
    QStringList passed;
    ASSERT_TRUE(tabTo(app.pid(), QStringLiteral("Customize"), ATSPI_ROLE_PUSH_BUTTON, passed))
        << "Tab never reached Customize; it passed " << passed.join(", ").toStdString();
    xdotool({"key", "Return"});
    QString settings;
    ASSERT_TRUE(waitUntil([&] { return !(settings = windowNamed(app.pid(), settingsTitle)).isEmpty(); }, 10000))
        << "Customize opened no settings";
    EXPECT_FALSE(windowNamed(app.pid(), "Welcome to Zivadari").isEmpty()) << "Return pressed the bottom button";
    focusWindow(settings);

    const QString old = QStringLiteral("Ctrl+Shift+Space");
    passed.clear();
    std::optional<FocusedControl> recorder = tabTo(app.pid(), old, ATSPI_ROLE_PUSH_BUTTON, passed);
    ASSERT_TRUE(recorder) << "Tab never reached the search shortcut's recorder; it passed "
                          << passed.join(", ").toStdString();
    std::optional<RingSides> ring;
    EXPECT_TRUE(waitUntil([&] { return (ring.emplace(recorder->extents, accentColour(false))).surround(); }, 5000))
        << "no ring around " << recorder->describe() << ": " << ring->describe();

    const auto recorderNamed = [&](const QString& name) {
        return waitUntil(
            [&] {
                const std::optional<FocusedControl> now = focusedControl(app.pid());
                return now && now->is(name, ATSPI_ROLE_PUSH_BUTTON);
            },
            5000);
    };
    const QString takenText = QStringLiteral("Alt+Space is taken by another program, often the window manager. "
                                             "Record another shortcut.");
    xdotool({"key", "Return"});
    ASSERT_TRUE(recorderNamed(QStringLiteral("Type shortcut…"))) << "Return started no recording";
    xdotool({"key", "alt+space"});
    EXPECT_TRUE(recorderNamed(QStringLiteral("Alt+Space"))) << "the window manager took Alt+Space";
    AtspiAccessible* taken = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (taken = accessibleNamed(app.pid(), takenText, ATSPI_ROLE_LABEL)); }, 5000))
        << "the taken shortcut is not said in words";
    if (taken)
        g_object_unref(taken);

    xdotool({"key", "space"}); // Space starts a recording as Return does
    ASSERT_TRUE(recorderNamed(QStringLiteral("Type shortcut…"))) << "Space started no recording";
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(recorderNamed(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_TRUE(waitUntil(
        [&] {
            return storedSearchShortcut(app) == QJsonObject {{"keyCode", 40}, {"modifiers", 0x180000}};
        },
        5000))
        << QJsonDocument(storedSearchShortcut(app)).toJson().toStdString();

    XConnection x;
    focusEditor();
    xdotool({"key", "ctrl+shift+space"});
    settle(800);
    EXPECT_FALSE(mappedWindow(searchTitle)) << "the old shortcut still opens the panel";
    EXPECT_TRUE(openPanel(x, "ctrl+alt+k", searchTitle)) << "the new shortcut opens no panel";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(panelGone(x, searchTitle));
}

// The names of all the nodes of process `pid` that say they have the keyboard: in an open menu both the bar's title
// and the menu's row do.
QStringList focusedNames(qint64 pid)
{
    QStringList names;
    AtspiAccessible* app = accessibleApplication(pid);
    if (!app)
        return names;
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    int budget = 5000;
    std::function<void(AtspiAccessible*, int)> walk = [&](AtspiAccessible* node, int depth) {
        if (--budget < 0 || depth > 40)
            return;
        AtspiStateSet* states = atspi_accessible_get_state_set(node);
        const bool showing = depth == 0 || (states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING));
        if (states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) && depth > 0) {
            gchar* name = atspi_accessible_get_name(node, nullptr);
            names << QString::fromUtf8(name ? name : "");
            g_free(name);
        }
        if (states)
            g_object_unref(states);
        if (!showing)
            return;
        const int children = atspi_accessible_get_child_count(node, nullptr);
        for (int i = 0; i < children; ++i) {
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
                walk(child, depth + 1);
                g_object_unref(child);
            }
        }
    };
    walk(app, 0);
    g_object_unref(app);
    return names;
}

// File › Import without a mouse: F10 opens the File menu, the arrow keys reach Import, the chooser takes a typed
// path and Return, and Return closes the result, which names the abbreviation left out.
TEST_F(DesktopE2E, ImportFromTheFileMenuByKeyboardAlone)
{
    RunningApp app;
    app.start();
    const QString file = app.home() + "/to-import.csv";
    ASSERT_TRUE(writeFile(file, "abbreviation,name,text\n;kbd,Keyboard,Typed without a mouse\n;thx,Again,taken\n"));
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    focusWindow(window);
    settle(300);

    const QString importRow = QStringLiteral("Import Zivadari…");
    for (const char* opener : {"F10", "alt+f"}) {
        SCOPED_TRACE(opener);
        xdotool({"key", opener});
        // The arrow keys walk the open File menu down to Import; its rows say which has the keyboard.
        QStringList passed;
        for (int i = 0; i < 12 && !passed.contains(importRow); ++i) {
            xdotool({"key", "Down"});
            settle(150);
            passed << focusedNames(app.pid());
        }
        ASSERT_TRUE(passed.contains(importRow)) << "no Import row; " << passed.join(", ").toStdString();
        if (QLatin1String(opener) == QLatin1String("F10")) {
            xdotool({"key", "Escape"});
            xdotool({"key", "Escape"});
            settle(300);
        }
    }
    xdotool({"key", "Return"});
    QString chooser;
    ASSERT_TRUE(waitUntil([&] { return !(chooser = windowNamed(app.pid(), "Import Zivadari")).isEmpty(); }, 10000))
        << "no file chooser";
    settle(500);
    typeText(file);
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return app.abbreviations().contains(";kbd"); }, 10000)) << "nothing imported";
    AtspiAccessible* result = nullptr;
    const QString resultText =
        QStringLiteral("1 was left out because its abbreviation is already used. Left out: ;thx");
    EXPECT_TRUE(waitUntil([&] { return (result = accessibleNamed(app.pid(), resultText, ATSPI_ROLE_LABEL)); }, 5000))
        << accessibleApplications(app.pid()).toStdString();
    if (result)
        g_object_unref(result);
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil(
        [&] {
            AtspiAccessible* still = accessibleNamed(app.pid(), resultText, ATSPI_ROLE_LABEL);
            if (still)
                g_object_unref(still);
            return !still;
        },
        5000))
        << "Return left the result open";
}

// Every settings page by keyboard alone: the section list takes Down to the next page, Tab walks that page's controls
// and comes back to the list, and each button or switch that has the keyboard shows the accent ring all around it,
// on the screen, in both appearances.
TEST_F(DesktopE2E, TabThroughEachSettingsPageShowsTheRingOnEveryButtonAndSwitch)
{
    const QStringList pages {"General", "Expansion", "Animation", "Clipboard History", "About"};
    const auto isSectionList = [](const FocusedControl& c) {
        // The section list, whatever role the toolkit gives it.
        return c.name == QLatin1String("Zivadari") && c.role != ATSPI_ROLE_PUSH_BUTTON;
    };
    const auto ringed = [](AtspiRole role) {
        return role == ATSPI_ROLE_PUSH_BUTTON || role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_TOGGLE_BUTTON;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        RunningApp app;
        app.writeSettings({{"appearance", dark ? "dark" : "light"}});
        app.start();
        const QString window = openSettingsFromTheTray(app);
        ASSERT_FALSE(window.isEmpty()) << "no settings window";
        focusWindow(window);
        std::optional<FocusedControl> focused = focusedControl(app.pid());
        QStringList passed;
        for (int i = 0; i < 60 && !(focused && isSectionList(*focused)); ++i) {
            focused = tabFrom(app.pid(), focused);
            ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
            passed << QString::fromStdString(focused->describe());
        }
        ASSERT_TRUE(focused && isSectionList(*focused))
            << "Tab never reached the section list; it passed " << passed.join(", ").toStdString();
        const QColor accent = accentColour(dark);
        int checked = 0;
        for (const QString& page : pages) {
            SCOPED_TRACE(page.toStdString());
            // The General page is open; each next one is one Down away.
            if (page != pages.first())
                xdotool({"key", "Down"});
            // The page is drawn anew; Tab goes on from the list into it.
            settle(500);
            passed.clear();
            QStringList unringed;
            int stops = 0;
            for (; stops < 60; ++stops) {
                focused = tabFrom(app.pid(), focused);
                ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
                if (isSectionList(*focused))
                    break;
                passed << QString::fromStdString(focused->describe());
                if (!ringed(focused->role) || focused->extents.isEmpty())
                    continue;
                std::optional<RingSides> ring;
                if (waitUntil([&] { return (ring.emplace(focused->extents, accent)).surround(); }, 3000))
                    ++checked;
                else
                    unringed << QString::fromStdString(focused->describe() + ": " + ring->describe());
            }
            EXPECT_LT(stops, 60) << "Tab never came back to the section list: " << passed.join(", ").toStdString();
            EXPECT_GT(passed.size(), 0) << "Tab found no control on the page";
            EXPECT_TRUE(unringed.isEmpty()) << "no ring around " << unringed.join("; ").toStdString() << "\nTab passed "
                                            << passed.join(", ").toStdString();
        }
        EXPECT_GE(checked, 8) << "too few buttons and switches were seen";
    }
}

// The mean lightness (0 to 255) of what the screen shows of `window`.
int meanLightness(const XConnection& x, const QString& window)
{
    const ScreenGrab screen(x.geometry(Window(window.toULong())));
    if (screen.isNull())
        return -1;
    const QImage& picture = screen.image();
    qint64 sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x2 = 0; x2 < picture.width(); ++x2)
            sum += QColor(picture.pixel(x2, y)).lightness();
    return int(sum / std::max<qint64>(1, qint64(picture.width()) * picture.height()));
}

// In a session without a settings portal, as a default Xfce one is, the Automatic appearance takes the theme that the
// XSETTINGS manager announces: the settings window opens dark under Adwaita-dark and turns light as the theme does.
TEST_F(DesktopE2E, AutomaticAppearanceFollowsTheDesktopThemeFromXSettings)
{
    e2e::StandInSettingsManager manager(test::xsettingsBytes({{"Net/ThemeName", QStringLiteral("Adwaita-dark")}}));
    RunningApp app;
    app.start();
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    XConnection x;
    int lightness = -1;
    EXPECT_TRUE(waitUntil([&] { return (lightness = meanLightness(x, window)) >= 0 && lightness < 90; }, 5000))
        << "not dark under Adwaita-dark: mean lightness " << lightness;
    manager.publish(test::xsettingsBytes({{"Net/ThemeName", QStringLiteral("Adwaita")}}, false, 2));
    EXPECT_TRUE(waitUntil([&] { return (lightness = meanLightness(x, window)) > 170; }, 5000))
        << "not light under Adwaita: mean lightness " << lightness;
}

// LibreOffice Writer with a profile of its own that skips the first-start dialogs. Its launcher starts the
// program that opens the window (again, for a new profile), which is ended by the pid its window names.
class WriterDocument
{
public:
    // `toolkit`: "gen" for LibreOffice's own X11 interface, "gtk3" for GTK's.
    explicit WriterDocument(const QString& toolkit)
    {
        const QString profile = m_profile.path();
        writeFile(profile + "/user/registrymodifications.xcu",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
                  "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" "
                  "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                  "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
                  "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                  "</oor:items>\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SAL_USE_VCLPLUGIN", toolkit);
        m_launcher.setProcessEnvironment(env);
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.setStandardErrorFile(QProcess::nullDevice());
        m_launcher.start("/usr/lib/libreoffice/program/soffice",
                         {"--writer", "--norestore", "--nologo",
                          "-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString()});
        m_window = firstVisibleWindow({"--name", "LibreOffice Writer"}, 90000);
        if (m_window.isEmpty())
            return;
        QProcess owner;
        owner.start("xdotool", {"getwindowpid", m_window});
        owner.waitForFinished(3000);
        m_pid = QString::fromUtf8(owner.readAllStandardOutput()).trimmed().toLongLong();
        m_focused = QProcess::execute("timeout", {"10", "xdotool", "windowfocus", "--sync", m_window}) == 0;
    }
    ~WriterDocument()
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGKILL);
        m_launcher.kill();
        m_launcher.waitForFinished(5000);
        focusEditor();
    }

    bool isFocused() const { return m_focused; }

    // The document's text, copied the user's way: with its own X11 interface Writer is not on the accessibility
    // bus. The clipboard holds it afterwards.
    QString text() const
    {
        const QString before = clipboardText();
        xdotool({"key", "--clearmodifiers", "ctrl+a", "ctrl+c"});
        QString copied;
        waitUntil([&] { return (copied = clipboardText()) != before; }, 3000);
        return copied.replace("\r\n", "\n").trimmed();
    }

    void clear() const { xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}); }

private:
    QTemporaryDir m_profile;
    QProcess m_launcher;
    QString m_window;
    qint64 m_pid = 0;
    bool m_focused = false;
};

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
// Where a typing target's text is read back: its text view over AT-SPI, what a terminal passed to `cat`, or its
// window's title after "field:" (the test's own web page, whose title follows its textarea).
enum class ReadBack { Accessibility, Terminal, Title };

struct TypingTarget
{
    const char* name;
    QString program; // empty: the session's mousepad
    QStringList arguments;
    ReadBack readBack = ReadBack::Accessibility;
    QStringList environment = {}; // NAME=value entries for the program
};

// A typing target running and focused, with its text readable; the text so far is kept so that a run can be told
// apart in a terminal, whose output only grows.
class TypingWindow
{
public:
    explicit TypingWindow(const TypingTarget& target)
        : m_target(target)
    {
        QStringList arguments = target.arguments;
        if (target.readBack == ReadBack::Terminal)
            arguments += m_capture.command();
        if (target.program.isEmpty()) {
            focusEditor();
            m_ready = m_editor.find();
            return;
        }
        m_window = std::make_unique<ForeignWindow>(target.program, arguments, target.environment);
        if (!m_window->isFocused()) {
            m_problem = m_window->hasWindow() ? "its window did not get the focus" : "no window of it was shown";
            return;
        }
        // A browser starts slowly on a busy machine and shows its page on the accessibility bus later still.
        if (target.readBack == ReadBack::Terminal)
            m_ready = waitUntil([&] { return m_capture.isReady(); }, 30000);
        else if (target.readBack == ReadBack::Title)
            m_ready = waitUntil([&] { return windowName(m_window->window()).startsWith(titlePrefix); }, 30000);
        else
            m_ready = waitUntil([&] { return m_editor.find(m_window->pid()); }, 30000);
        if (!m_ready)
            m_problem = target.readBack == ReadBack::Terminal ? "the terminal runs no cat"
                : target.readBack == ReadBack::Title          ? "the page's title never followed its textarea"
                                                              : "no text view of it on the accessibility bus";
    }

    bool isReady() const { return m_ready; }
    const char* problem() const { return m_problem; }

    QString text() const
    {
        switch (m_target.readBack) {
        case ReadBack::Terminal:
            return m_capture.text();
        case ReadBack::Title:
            return windowName(m_window->window()).mid(titlePrefix.size());
        case ReadBack::Accessibility:
            break;
        }
        return m_editor.text();
    }

    // Empties an editor; a terminal's run starts where its output ends.
    void startRun()
    {
        m_before = 0;
        if (m_target.readBack == ReadBack::Terminal) {
            m_before = text().size();
            return;
        }
        xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"});
        ASSERT_TRUE(waitUntil([&] { return text().isEmpty(); })) << text().toStdString();
    }

    QString runText() const { return text().mid(m_before); }

private:
    static inline const QString titlePrefix = QStringLiteral("field:");

    const TypingTarget& m_target;
    TerminalCapture m_capture;
    Editor m_editor;
    std::unique_ptr<ForeignWindow> m_window;
    bool m_ready = false;
    const char* m_problem = "";
    qsizetype m_before = 0;
};

// Chooses the application listed as `name` in the picker behind "Add App…" on the Expansion page, with the keyboard.
// A click low in the sidebar gives the section list the keyboard; Down goes from General, where the window opens,
// to Expansion, and Tab goes from the list into the page, down to "Add App…". Once the page shows, the click and
// the Tabs do.
void excludeThroughThePicker(const RunningApp& app, const QString& window, const QString& name, bool pageShown)
{
    focusWindow(window);
    const QSize size = windowSize(window);
    xdotool({"mousemove", "--window", window, "20", QString::number(size.height() - 180), "click", "1"});
    if (!pageShown)
        xdotool({"key", "--delay", "80", "Down"});
    QStringList passed;
    ASSERT_TRUE(tabTo(app.pid(), QStringLiteral("Add App…"), ATSPI_ROLE_PUSH_BUTTON, passed))
        << "Tab never reached \"Add App…\"; it passed " << passed.join(", ").toStdString();
    const QStringList before = visibleWindows(app.pid());
    xdotool({"key", "space"});
    const QString picker = newWindow(app.pid(), before);
    ASSERT_FALSE(picker.isEmpty()) << "no picker after \"Add App…\"";
    focusWindow(picker);
    // The filter has the keyboard; Tab goes to the list, Home goes to its first row and Space chooses it (Home alone
    // chooses nothing when that row is the current one already), Return adds it.
    typeText(name);
    xdotool({"key", "--delay", "80", "Tab", "Home", "space", "Return"});
}

// Four ordinary applications, chosen in the picker by the names the desktop's menus give them: none of them
// expands afterwards, whatever the spelling of its windows' class (FeatherPad's is "FeatherPad", Chromium's
// "Chromium" where its entry names "chromium", GNOME Text Editor's windows carry its GTK application id).
TEST_F(DesktopE2E, OrdinaryApplicationsChosenInThePickerAreExcluded)
{
    RunningApp app;
    app.start();
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    const QStringList names {"FeatherPad", "Chromium Web Browser", "Text Editor", "Mousepad"};
    const auto excluded = [&] {
        QFile settings(app.settingsPath());
        if (!settings.open(QIODevice::ReadOnly))
            return QJsonArray {};
        return QJsonDocument::fromJson(settings.readAll()).object().value("excludedApps").toArray();
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const qsizetype count = excluded().size();
        ASSERT_NO_FATAL_FAILURE(excludeThroughThePicker(app, window, name, count > 0));
        ASSERT_TRUE(waitUntil([&] { return excluded().size() == count + 1; }, 10000))
            << QJsonDocument(excluded()).toJson().toStdString();
    }

    QTemporaryDir browserHome;
    QFile page(browserHome.filePath("textarea.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<!doctype html><title>excluded</title><textarea autofocus rows=10 cols=60></textarea>");
    page.close();
    const TypingTarget targets[] = {
        {"mousepad", {}, {}},
        {"FeatherPad", "featherpad", {"--standalone"}},
        {"GNOME Text Editor", "gnome-text-editor", {"--standalone"}},
        {"Chromium",
         "chromium",
         {"--no-sandbox", "--no-first-run", "--disable-gpu", "--force-renderer-accessibility",
          "--user-data-dir=" + browserHome.filePath("chromium"),
          "--app=" + QUrl::fromLocalFile(page.fileName()).toString()}},
    };
    for (const TypingTarget& target : targets) {
        SCOPED_TRACE(target.name);
        TypingWindow typing(target);
        // Under xfwm4 Chromium's page reached the accessibility bus within 30 s in only about half the runs here (on
        // the typing table's bare server it always does); without it nothing can be read back, and the others keep
        // the rule checked.
        if (!typing.isReady() && target.program == QLatin1String("chromium")) {
            std::printf("e2e: Chromium's page never reached the accessibility bus: not typed into\n");
            continue;
        }
        ASSERT_TRUE(typing.isReady()) << typing.problem();
        typing.startRun();
        typeText(";thx");
        ASSERT_TRUE(waitUntil([&] { return typing.runText() == ";thx"; })) << typing.runText().toStdString();
        settle(1000);
        EXPECT_EQ(typing.runText().toStdString(), ";thx") << "an excluded application expands";
    }
}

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

// Busy processes on every core, as long as it lives.
class MachineLoad
{
public:
    explicit MachineLoad(int workersPerCore)
    {
        const int workers = workersPerCore * std::max(1, QThread::idealThreadCount());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start("stress-ng", {"--cpu", QString::number(workers), "--timeout", "600s", "--quiet"});
        m_running = m_process.waitForStarted(5000);
    }
    ~MachineLoad()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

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

// A window of the test's own that logs the key presses it receives, with the keysym they give and the state they
// came with. It takes no paste: an insertion into it keeps the user's keys held for the hold's longest time, long
// enough to press keys inside it on purpose.
class KeyLogWindow
{
public:
    struct Press
    {
        std::string keysym;
        bool shifted = false;
        bool operator==(const Press&) const = default;
    };

    KeyLogWindow()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 300, 100, 0, 0, 0);
        // The program expands only in windows that say which application they are.
        XClassHint hint {const_cast<char*>("keylog"), const_cast<char*>("KeyLog")};
        XSetClassHint(m_display, m_window, &hint);
        XSelectInput(m_display, m_window, KeyPressMask);
        // A key held on purpose across a hold must not repeat meanwhile.
        XKeyboardState keyboard;
        XGetKeyboardControl(m_display, &keyboard);
        m_autoRepeat = keyboard.global_auto_repeat == AutoRepeatModeOn;
        XAutoRepeatOff(m_display);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        m_focused =
            QProcess::execute("timeout", {"10", "xdotool", "windowfocus", "--sync", QString::number(m_window)}) == 0;
    }
    ~KeyLogWindow()
    {
        if (m_display) {
            if (m_autoRepeat)
                XAutoRepeatOn(m_display);
            XCloseDisplay(m_display);
        }
        focusEditor();
    }
    KeyLogWindow(const KeyLogWindow&) = delete;
    KeyLogWindow& operator=(const KeyLogWindow&) = delete;

    bool isFocused() const { return m_focused; }

    // Every press received so far.
    const std::vector<Press>& presses()
    {
        while (m_display && XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress)
                continue;
            char text[8];
            KeySym keysym = NoSymbol;
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            const char* name = XKeysymToString(keysym);
            m_presses.push_back({name ? name : "?", (event.xkey.state & ShiftMask) != 0});
        }
        return m_presses;
    }

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    bool m_focused = false;
    bool m_autoRepeat = false;
    std::vector<Press> m_presses;
};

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

// Expansion through the program's input method engine: IBus runs in the session, the engine is the input source,
// and the fields get their keys through IBus, GTK's through its input module and xterm's through XIM. The keys are
// typed on the server's keyboard device; the fields' text is read back as in the tests above.
struct Stroke
{
    KeySym keysym;
    bool shifted = false;
};

QList<Stroke> strokesFor(const QString& text)
{
    QList<Stroke> strokes;
    for (const QChar c : text) {
        if (c == ' ')
            strokes.append(Stroke {XK_space});
        else if (c == ';')
            strokes.append(Stroke {XK_semicolon});
        else
            strokes.append(Stroke {KeySym(c.toLower().toLatin1()), c.isUpper()});
    }
    return strokes;
}

void typeStrokes(OtherKeyboard& keyboard, const QList<Stroke>& strokes, int msPerKey)
{
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(msPerKey * i));
        if (strokes[i].shifted)
            keyboard.press(XK_Shift_L);
        keyboard.tap(strokes[i].keysym);
        if (strokes[i].shifted)
            keyboard.release(XK_Shift_L);
    }
}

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

// The program with its engine chosen as the input source of the session's IBus. `session` is the session type the
// program is told; under a Wayland one it leaves every key to the engine.
class EngineRun
{
public:
    explicit EngineRun(const QString& session)
    {
        if (!m_ibus.isRunning())
            return;
        m_app.setEnvironment("XDG_SESSION_TYPE", session);
        m_app.start();
        m_ready = m_app.running() && m_ibus.chooseEngine("lumeno-zivadari");
    }
    bool isReady() const { return m_ready; }
    std::string problem() const
    {
        if (!m_ibus.isRunning())
            return "the session's IBus did not start";
        if (!m_app.running())
            return "the program is not running";
        return "the engine did not become the input source: " + m_ibus.lastChoice();
    }
    RunningApp& app() { return m_app; }

private:
    SessionIBus m_ibus;
    RunningApp m_app;
    bool m_ready = false;
};

// Each run's text, typed at one speed, is exact or not; the counts per speed are recorded for the notes.
void expectExactRuns(TypingWindow& window, OtherKeyboard& keyboard, const QList<Stroke>& typed, const QString& expected,
                     const QList<int>& msPerKey, int runs, const char* name)
{
    for (const int ms : msPerKey) {
        int exact = 0;
        for (int run = 0; run < runs; ++run) {
            window.startRun();
            typeStrokes(keyboard, typed, ms);
            const bool good = waitUntil([&] { return window.runText() == expected; }, 3000);
            EXPECT_TRUE(good) << ms << " ms per key: " << window.runText().toStdString();
            exact += good ? 1 : 0;
        }
        std::printf("e2e: %s, %d ms per key: %d of %d exact\n", name, ms, exact, runs);
        std::fflush(stdout);
    }
}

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

// A user who imports a large CSV file goes back to another application at once and types on, at their own speeds,
// until the file's snippets are in the library and saved: every key and every expansion typed while the file is read
// and its snippets are put into the library arrives in the editor, in order. The session has no notification server,
// so the result is kept until the user comes back to the program's window: no alert takes the keyboard meanwhile,
// and it comes, once, when the user does. Run under a window manager (see tests/e2e/CMakeLists.txt).
// E2E_IMPORT_ROWS sets the file's size. Run on request (--gtest_also_run_disabled_tests) until the abbreviation
// trie is no longer built on the main thread when the imported library is taken in.
class ImportE2E : public AppE2E
{
};

// One stretch of typing, a key every `msPerKey`.
struct Burst
{
    QString keys;
    int msPerKey;
};

// Words at ordinary speeds, and right after each abbreviation a burst typed straight on, as a fast typist does.
const QList<Burst> typingRound {
    {"we type on ", 90}, {";thx", 60},       {" and on ", 12}, {"slowly ", 160}, {";thx", 25},
    {"x ", 8},           {"then more ", 45}, {";thx", 110},    {" ", 20},
};

TEST_F(ImportE2E, EveryKeyTypedWhileALargeImportIsAppliedArrivesInOrder)
{
    const int rows =
        qEnvironmentVariableIsSet("E2E_IMPORT_ROWS") ? qEnvironmentVariableIntValue("E2E_IMPORT_ROWS") : 200000;
    RunningApp app;
    app.start();
    const QString file = app.home() + "/large.csv";
    QByteArray csv = "abbreviation,name,text\n";
    for (int i = 0; i < rows; ++i)
        csv += QStringLiteral(";imp%1,Row %1,\"Dear customer,\nthank you for order %1.\"\n").arg(i).toUtf8();
    ASSERT_TRUE(writeFile(file, csv));
    csv.clear();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    const XConnection x;
    const Window editorWindow = qEnvironmentVariable("E2E_EDITOR_WINDOW").toULong();

    const QString settings = openSettingsFromTheTray(app);
    ASSERT_FALSE(settings.isEmpty()) << "no settings window";
    focusWindow(settings);
    settle(300);
    xdotool({"key", "ctrl+shift+i"});
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "Import Zivadari").isEmpty(); }, 10000))
        << "no file chooser";
    settle(500);
    typeText(file);
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return windowNamed(app.pid(), "Import Zivadari").isEmpty(); }, 10000))
        << "the file chooser stayed open";
    const auto chosen = std::chrono::steady_clock::now();
    const QStringList before = visibleWindows(app.pid());
    focusEditor();
    ASSERT_TRUE(x.hasFocus(editorWindow)) << "the editor did not get the keyboard";

    // Typed key by key while the editor has the keyboard: nothing of the program may take it.
    QString typed;
    const auto type = [&](const Burst& burst) {
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype i = 0; i < burst.keys.size(); ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(burst.msPerKey * i));
            if (!x.hasFocus(editorWindow))
                return false;
            const QChar c = burst.keys[i];
            keyboard.tap(c == ' ' ? XK_space : c == ';' ? XK_semicolon : KeySym(c.toLatin1()));
            typed += c;
        }
        return true;
    };
    const auto expected = [&] { return QString(typed).replace(";thx", thanks); };
    // The saved library holds the imported rows once the import was taken in: some 40 bytes a row at least.
    const auto imported = [&] { return QFileInfo(app.libraryPath()).size() > qint64(rows) * 40; };
    const QString alertText = QStringLiteral("%1 snippets imported").arg(rows);
    bool focused = true;
    bool importDone = false;
    int rounds = 0;
    int roundsAfter = 0;
    double slowestRound = 0;
    const QDeadlineTimer deadline(180000);
    // A round more once the import is in: the keys typed right after it arrive too.
    while (focused && roundsAfter < 1 && !deadline.hasExpired()) {
        for (qsizetype i = 0; i < typingRound.size() && focused; ++i)
            focused = type(typingRound[i]);
        ++rounds;
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(editor->becomes(expected(), 20000))
            << "round " << rounds << " typed \"" << typed.toStdString() << "\", the editor has \""
            << editor->text().toStdString() << "\"";
        slowestRound = std::max(
            slowestRound, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        if (importDone)
            ++roundsAfter;
        importDone = importDone || imported();
    }
    const double typingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count();
    ASSERT_TRUE(importDone) << "the import was not saved after " << typingSeconds << " s of typing";
    EXPECT_TRUE(focused) << "the editor lost the keyboard while the user typed in it";
    EXPECT_EQ(newWindow(app.pid(), before, 0), QString()) << "a window of the program opened while the user typed";
    std::printf("e2e: typed %lld keys (%lld expansions) in %d rounds over %.1f s while %d rows were imported; the "
                "slowest round arrived %.0f ms after its last key\n",
                qint64(typed.size()), qint64(typed.count(";thx")), rounds, typingSeconds, rows, slowestRound);
    std::fflush(stdout);
    EXPECT_EQ(editor->text(), expected());

    // The user comes back to the settings window: the result comes then, once.
    focusWindow(settings);
    const auto alertShown = [&] {
        AtspiAccessible* alert = accessibleNamed(app.pid(), alertText, ATSPI_ROLE_LABEL);
        if (alert)
            g_object_unref(alert);
        return alert != nullptr;
    };
    ASSERT_TRUE(waitUntil(alertShown, 10000)) << accessibleApplications(app.pid()).toStdString();
    const QString alertWindow = newWindow(app.pid(), before);
    ASSERT_FALSE(alertWindow.isEmpty()) << "the alert is no window of its own";
    focusWindow(alertWindow);
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !alertShown(); }, 10000)) << "the alert did not close";
    settle(1500);
    EXPECT_FALSE(alertShown()) << "the result was shown again";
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
