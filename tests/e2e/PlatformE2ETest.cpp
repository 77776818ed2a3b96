// The X11 and AT-SPI platform classes against real programs: mousepad as the application in front, xdotool as
// the user's keyboard and mouse, xclip as another clipboard client. Run by tests/e2e/run.
#include "core/QtScheduler.h"
#include "expansion/CaretLocator.h"
#include "platform/KeyCodes.h"
#include "platform/desktop/DesktopPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "E2ESupport.h"
#include "ServerLayout.h"

// Xlib last: its macros (Status, Bool, None) break Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "OtherKeyboard.h"
#include "StandInSettingsManager.h"

using namespace zv;
using zv::e2e::waitUntil;
using zv::e2e::xdotool;

namespace {

// The services as the program builds them, with a scheduler of their own.
struct Platform
{
    QtScheduler scheduler;
    DesktopPlatform services {scheduler};
};

class PlatformE2E : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { platform = new Platform; }
    static void TearDownTestSuite()
    {
        delete platform;
        platform = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(platform->services.display().isOpen()) << platform->services.display().failure().toStdString();
        ASSERT_TRUE(platform->services.queries().isAvailable());
        clearDocument();
    }

    // The editor's whole text, read over the accessibility bus (the caret is at its end after typing).
    static QString documentText()
    {
        auto& q = platform->services.queries();
        const auto element = q.focusedElement();
        const auto selection = q.selectedTextRange(element);
        if (!selection)
            return QStringLiteral("<no text element>");
        return q.stringForRange(element, {0, selection->location}).value_or(QStringLiteral("<unreadable>"));
    }

    static bool documentBecomes(const QString& text)
    {
        return waitUntil([&] { return documentText() == text; });
    }

    static void clearDocument()
    {
        xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"});
        ASSERT_TRUE(documentBecomes({})) << documentText().toStdString();
    }

    static Platform* platform;
};

Platform* PlatformE2E::platform = nullptr;

TEST_F(PlatformE2E, TrustedOnAnX11ServerWithRecordAndXTest)
{
    EXPECT_TRUE(platform->services.accessibility().isTrusted());
    EXPECT_FALSE(platform->services.accessibility().isSecureInput());
}

// The same server as the XWayland of a Wayland session: it has RECORD and XTEST, yet the tap would see the keys of
// X11 windows alone, so watching keys is not offered there.
TEST_F(PlatformE2E, NotTrustedInAWaylandSessionWhateverXWaylandOffers)
{
    const X11Display& display = platform->services.display();
    ASSERT_TRUE(display.hasRecord() && display.hasXTest());
    EXPECT_FALSE(X11Accessibility(display, SessionType::Wayland, {}, {}).isTrusted());
    EXPECT_TRUE(X11Accessibility(display, SessionType::X11, {}, {}).isTrusted());
}

namespace {
int otherConnectionErrors = 0;
int countError(Display*, XErrorEvent*)
{
    ++otherConnectionErrors;
    return 0;
}
} // namespace

TEST_F(PlatformE2E, XErrorsOfOurConnectionsFailOnlyTheRequestAndOtherConnectionsKeepTheirHandler)
{
    // Another part of the process (a toolkit, a library) with its own Xlib connection and its own handler, set
    // before one of our connections opens.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    const auto before = XSetErrorHandler(countError);
    {
        X11Display ours;
        ASSERT_TRUE(ours.isOpen());
        const Window noSuchWindow = ours.clientIdBase() | 0x1fffff;
        XWindowAttributes attributes {};
        EXPECT_FALSE(XGetWindowAttributes(ours.display(), noSuchWindow, &attributes));
        EXPECT_FALSE(XGetWindowAttributes(platform->services.display().display(), noSuchWindow, &attributes));
        EXPECT_EQ(otherConnectionErrors, 0) << "our errors are ours";
        EXPECT_FALSE(XGetWindowAttributes(other, noSuchWindow, &attributes));
        EXPECT_EQ(otherConnectionErrors, 1) << "theirs reach their handler";
    }
    // With one of ours still open the routing stays; theirs still reach their handler.
    XWindowAttributes attributes {};
    EXPECT_FALSE(XGetWindowAttributes(other, 0x1fffff, &attributes));
    EXPECT_EQ(otherConnectionErrors, 2);
    XSetErrorHandler(before);
    XCloseDisplay(other);
}

TEST_F(PlatformE2E, TapSeesTheUsersKeysAndClicksAndKnowsItsOwn)
{
    QList<TapEvent> events;
    ASSERT_TRUE(platform->services.tap().start([&](const TapEvent& e) { events.append(e); }));

    xdotool({"type", "--delay", "20", "aB"});
    ASSERT_TRUE(waitUntil([&] { return events.size() >= 3; })) << events.size();
    // a, Shift (xdotool presses it for B), B
    const QList<TapEvent> typed = events;
    EXPECT_EQ(typed.first(), (TapEvent {TapEvent::Type::KeyDown, keys::A, 0, "a", false}));
    EXPECT_EQ(typed.last(), (TapEvent {TapEvent::Type::KeyDown, keys::B, keys::ShiftFlag, "B", false}));

    events.clear();
    platform->services.poster().postText("cd");
    platform->services.poster().postKey(keys::Delete, 0);
    ASSERT_TRUE(waitUntil([&] { return events.size() >= 3; }));
    for (const TapEvent& e : events)
        EXPECT_TRUE(e.own) << e.keyCode;
    EXPECT_EQ(events[0].text, "c");
    EXPECT_EQ(events[2].keyCode, keys::Delete);
    EXPECT_TRUE(documentBecomes("aBc"));

    events.clear();
    // A scroll-wheel step is no click; the click after it is.
    xdotool({"click", "4"});
    xdotool({"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); }));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(events, (QList<TapEvent> {{TapEvent::Type::MouseDown, 0, 0, {}, false}}));

    platform->services.tap().stop();
    events.clear();
    xdotool({"type", "x"});
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(events.isEmpty());
    xdotool({"windowfocus", "--sync", qEnvironmentVariable("E2E_EDITOR_WINDOW")});
}

// A hot key's press goes to this program, not to the application in front: it is no part of what the user types
// there. Once the combination is given back, its press is an ordinary key again.
TEST_F(PlatformE2E, TapLeavesOutThePressesOfRegisteredHotKeys)
{
    X11HotKeys& hotKeys = platform->services.hotKeys();
    std::vector<int> fired;
    hotKeys.setHandler([&](int id) { fired.push_back(id); });
    QList<TapEvent> events;
    ASSERT_TRUE(platform->services.tap().start([&](const TapEvent& e) { events.append(e); }));
    auto pressesOf = [&](int keyCode) {
        return std::count_if(events.begin(), events.end(), [&](const TapEvent& e) {
            return e.type == TapEvent::Type::KeyDown && e.keyCode == keyCode;
        });
    };

    const struct
    {
        const char* name;
        bool registered;
        std::vector<int> fired;
        qsizetype seen;
    } cases[] = {
        {"registered: the handler has it, the tap does not", true, {7}, 0},
        {"given back: the tap sees it", false, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.registered)
            ASSERT_TRUE(hotKeys.registerHotKey(7, keys::F7, keys::AltFlag));
        else
            hotKeys.unregisterHotKey(7);
        events.clear();
        fired.clear();
        xdotool({"key", "alt+F7"});
        xdotool({"key", "b"}); // its press comes after the hot key's
        ASSERT_TRUE(waitUntil([&] { return pressesOf(keys::B) == 1; }));
        waitUntil([&] { return fired == c.fired; }, 1000);
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(pressesOf(keys::F7), c.seen);
    }
    platform->services.tap().stop();
    hotKeys.setHandler({});
    EXPECT_TRUE(documentBecomes("bb"));
}

TEST_F(PlatformE2E, TapGivesTheTextOfDeadKeysAndComposeSequences)
{
    // The server's layout changes under the tap; each sequence is what the user types in that layout.
    const struct
    {
        const char* name;
        QStringList layout;
        QStringList keys;
        QStringList texts;
    } cases[] = {
        {"US international, dead acute then e",
         {"-layout", "us", "-variant", "intl"},
         {"dead_acute", "e"},
         {"", QString::fromUtf8("é")}},
        {"Spanish, dead diaeresis then u", {"-layout", "es"}, {"dead_diaeresis", "u"}, {"", QString::fromUtf8("ü")}},
        {"US with a Compose key",
         {"-layout", "us", "-option", "compose:ralt"},
         {"Multi_key", "o", "c"},
         {"", "", QString::fromUtf8("©")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ServerLayout layout(c.layout);
        ASSERT_TRUE(layout.isApplied());
        QList<TapEvent> events;
        ASSERT_TRUE(platform->services.tap().start([&](const TapEvent& e) {
            // Shift, which xdotool may press for a key, types nothing.
            if (e.type == TapEvent::Type::KeyDown && e.keyCode != keys::Shift)
                events.append(e);
        }));
        // The tap reads the new keymap from the server's notice of it.
        waitUntil([] { return false; }, 300);
        xdotool(QStringList {"key", "--delay", "20"} + c.keys);
        ASSERT_TRUE(waitUntil([&] { return events.size() >= c.keys.size(); })) << events.size();
        QStringList texts;
        for (const TapEvent& e : events)
            texts.append(e.text);
        EXPECT_EQ(texts, c.texts);
        platform->services.tap().stop();
    }
}

TEST_F(PlatformE2E, PosterTypesAnyCharacterAndTheEngineKeys)
{
    // Characters of the layout with and without Shift, characters on no key, and one outside the BMP.
    const QString text = QString::fromUtf8("Hello, World! é€ñéé→\U0001F600");
    platform->services.poster().postText(text);
    ASSERT_TRUE(documentBecomes(text)) << documentText().toStdString();

    platform->services.poster().postKey(keys::Delete, 0);
    platform->services.poster().postText("\r\nx");
    platform->services.poster().postKey(keys::Delete, 0);
    platform->services.poster().postKey(keys::Delete, 0);
    platform->services.poster().postKey(keys::LeftArrow, 0);
    platform->services.poster().postKey(keys::Return, keys::ShiftFlag);
    const QString expected = QString::fromUtf8("Hello, World! é€ñéé\n→");
    EXPECT_TRUE(waitUntil([&] {
        const auto element = platform->services.queries().focusedElement();
        return platform->services.queries().stringForRange(element, {0, int(expected.size())}) == expected;
    })) << documentText().toStdString();
}

// Whether any key of the server's current keymap carries `keysym` (asked of the server, not Xlib's cache).
bool serverKeymapHas(Display* display, KeySym keysym)
{
    int min = 0, max = 0, perKey = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display, min, max - min + 1, &perKey);
    bool found = false;
    for (int i = 0; syms && i < (max - min + 1) * perKey && !found; ++i)
        found = syms[i] == keysym;
    XFree(syms);
    return found;
}

TEST_F(PlatformE2E, PosterTypesLineBreaksAndTabsAsKeys)
{
    platform->services.poster().postText("a\nb\tc\r\nd");
    EXPECT_TRUE(documentBecomes("a\nb\tc\nd")) << documentText().toStdString();
}

TEST_F(PlatformE2E, SpareKeysGiveTheirCharactersBack)
{
    Display* display = platform->services.display().display();
    // Earlier tests may have typed é a moment ago.
    ASSERT_TRUE(waitUntil([&] { return !serverKeymapHas(display, XK_eacute); }, 2000))
        << "the test needs a layout without é";
    platform->services.poster().postText(QString::fromUtf8("é"));
    EXPECT_TRUE(serverKeymapHas(display, XK_eacute));
    ASSERT_TRUE(documentBecomes(QString::fromUtf8("é")));
    EXPECT_TRUE(waitUntil([&] { return !serverKeymapHas(display, XK_eacute); }, 2000))
        << "the spare key code keeps its character";
}

TEST_F(PlatformE2E, ModifiersTheUserHoldsAreReleasedAroundPostedKeysAndRestored)
{
    e2e::OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    // The server keeps each keyboard device's keys apart: Shift held on the XTEST keyboard (as xdotool holds it)
    // and Shift held on another keyboard (as on the physical one) are different cases.
    const struct
    {
        const char* name;
        std::function<void(bool)> shift;
        std::function<void()> typeD;
    } holders[] = {
        {"XTEST keyboard",
         [](bool down) {
             xdotool({down ? "keydown" : "keyup", "shift"});
         },
         [] {
             xdotool({"key", "d"});
         }},
        {"another keyboard",
         [&keyboard](bool down) { down ? keyboard.press(XK_Shift_L) : keyboard.release(XK_Shift_L); },
         [&keyboard] { keyboard.tap(XK_d); }},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        clearDocument();
        holder.shift(true);
        platform->services.poster().postText("ab");
        platform->services.poster().postKey(keys::C, 0);
        // The poster only flushes; the other keyboard speaks on a connection of its own, so without this round trip
        // the server may take the user's "d" before our "c".
        XSync(platform->services.display().display(), False);
        // Shift is down again for the user's next key.
        holder.typeD();
        holder.shift(false);
        EXPECT_TRUE(documentBecomes("abcD")) << documentText().toStdString();
        // Once the user has let go, Shift is up on every device: posted Shift chords and the user's capitals work.
        platform->services.poster().postText("E");
        EXPECT_TRUE(documentBecomes("abcDE")) << documentText().toStdString();
        xdotool({"type", "F"});
        EXPECT_TRUE(documentBecomes("abcDEF")) << documentText().toStdString();
    }
}

// A key pressed before a hold of the keyboard and let go during it: the application saw the press, the hold kept
// the release, and the core keyboard still counts the key as down. The same key typed by the program meanwhile
// must arrive all the same, and the user's key works as before once the hold ends.
TEST_F(PlatformE2E, PostedKeysArriveWhileAHoldKeepsTheReleaseOfTheSameKey)
{
    e2e::OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    X11KeyboardHold hold(platform->services.display());
    ASSERT_TRUE(hold.isAvailable());
    keyboard.press(XK_space);
    ASSERT_TRUE(documentBecomes(" ")) << documentText().toStdString();
    ASSERT_TRUE(hold.hold());
    keyboard.release(XK_space);
    platform->services.poster().postText(" x");
    hold.release();
    EXPECT_TRUE(documentBecomes("  x")) << documentText().toStdString();
    keyboard.tap(XK_space);
    EXPECT_TRUE(documentBecomes("  x ")) << documentText().toStdString();
}

TEST_F(PlatformE2E, PasteChordPastesWhatThePasteboardHolds)
{
    platform->services.pasteboard().write(
        {{{pasteboard_type::PlainText, QString::fromUtf8("pasted ✓").toUtf8()}, {pasteboard_type::Transient, {}}}});
    const qint64 written = platform->services.pasteboard().changeCount();
    platform->services.poster().postPaste();
    EXPECT_TRUE(documentBecomes(QString::fromUtf8("pasted ✓"))) << documentText().toStdString();
    // The X server's notice of our own ownership, and the editor reading the clipboard, change nothing: the delayed
    // restore of the previous content compares this count.
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(platform->services.pasteboard().changeCount(), written);
}

// What `xclip` reads from `selection` ("clipboard" or "primary"), as another client does; the event loop runs
// meanwhile, so that this process can answer when it owns the selection.
QByteArray readSelection(const QString& selection)
{
    QProcess reader;
    reader.start("xclip", {"-selection", selection, "-o"});
    if (!waitUntil([&] { return reader.state() == QProcess::NotRunning; }, 3000)) {
        reader.kill();
        reader.waitForFinished(1000);
        return "<xclip did not answer>";
    }
    return reader.readAllStandardOutput();
}

// Select-all in the editor made it the owner of PRIMARY; a newer owner must have heard of that (the X server
// ignores an owner change with an older time), as the program has long before the user types anything.
void selectionOwnerKnown()
{
    waitUntil([] { return false; }, 300);
}

TEST_F(PlatformE2E, ContentCountsAsTakenOnlyWhenTheFocusedApplicationReadsIt)
{
    Pasteboard* selection = platform->services.pasteboard().pasteSelection();
    ASSERT_TRUE(selection) << "the X11 clipboard has a PRIMARY selection";
    for (Pasteboard* pasteboard : {static_cast<Pasteboard*>(&platform->services.pasteboard()), selection}) {
        const bool primary = pasteboard == selection;
        SCOPED_TRACE(primary ? "PRIMARY" : "CLIPBOARD");
        clearDocument();
        selectionOwnerKnown();
        pasteboard->write({{{pasteboard_type::PlainText, "for the editor"}, {pasteboard_type::Transient, {}}}});
        int taken = 0;
        QString takenType;
        pasteboard->whenContentTaken([&](const QString& type) {
            ++taken;
            takenType = type;
        });

        // A clipboard manager's read comes from another client than the one in front: no paste.
        EXPECT_EQ(readSelection(primary ? "primary" : "clipboard"), "for the editor");
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(taken, 0);

        if (primary) {
            // The editor pastes PRIMARY with the middle button at the pointer.
            xdotool({"mousemove", "--window", qEnvironmentVariable("E2E_EDITOR_WINDOW"), "100", "100"});
            xdotool({"click", "2"});
        } else {
            platform->services.poster().postPaste();
        }
        EXPECT_TRUE(waitUntil([&] { return taken == 1; }));
        EXPECT_EQ(takenType, pasteboard_type::PlainText) << "a plain-text editor reads the text";
        EXPECT_TRUE(documentBecomes("for the editor")) << documentText().toStdString();
    }
}

TEST_F(PlatformE2E, PasteSelectionIsThePrimarySelection)
{
    Pasteboard* selection = platform->services.pasteboard().pasteSelection();
    ASSERT_TRUE(selection);
    selectionOwnerKnown();
    const qint64 before = selection->changeCount();
    selection->write({{{pasteboard_type::PlainText, "selected by us"}}});
    EXPECT_EQ(selection->changeCount(), before + 1);
    EXPECT_EQ(readSelection("primary"), "selected by us");
    EXPECT_NE(readSelection("clipboard"), "selected by us");

    QProcess writer;
    writer.start("xclip", {"-selection", "primary", "-quiet", "-i"});
    writer.write("selected elsewhere");
    writer.closeWriteChannel();
    EXPECT_TRUE(waitUntil([&] { return selection->string() == "selected elsewhere"; }));
    EXPECT_TRUE(waitUntil([&] { return selection->changeCount() > before + 1; }));
    writer.kill();
    writer.waitForFinished(2000);
}

TEST_F(PlatformE2E, PasteboardTypesRoundTripWithAnotherClient)
{
    const QByteArray html = "<b>bold</b>";
    platform->services.pasteboard().write({{{pasteboard_type::PlainText, "plain"}, {pasteboard_type::Html, html}}});
    QProcess reader;
    reader.start("xclip", {"-selection", "clipboard", "-o", "-t", "text/html"});
    ASSERT_TRUE(waitUntil([&] { return reader.state() == QProcess::NotRunning; }));
    EXPECT_EQ(reader.readAllStandardOutput(), html);

    const qint64 before = platform->services.pasteboard().changeCount();
    int notices = 0;
    const QObject listener;
    QObject::connect(&platform->services.pasteboard(), &Pasteboard::changed, &listener, [&] { ++notices; });
    QProcess writer;
    writer.start("xclip", {"-selection", "clipboard", "-quiet", "-t", "text/html", "-i"});
    writer.write("<i>theirs</i>");
    writer.closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return platform->services.pasteboard().changeCount() > before; }));
    EXPECT_EQ(notices, platform->services.pasteboard().changeCount() - before) << "each change is announced";
    const auto items = platform->services.pasteboard().items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].value(pasteboard_type::Html), "<i>theirs</i>");
    writer.kill();
    writer.waitForFinished(2000);
}

TEST_F(PlatformE2E, WorkspaceReportsTheEditorInFront)
{
    const auto front = platform->services.workspace().frontApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->identifier, "Mousepad");
    EXPECT_EQ(front->pid, qEnvironmentVariable("E2E_EDITOR_PID").toLongLong());
}

// Plays the window manager: says which window is active, as EWMH window managers do on the root window.
void setActiveWindow(Display* display, Window window)
{
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    if (window == None)
        XDeleteProperty(display, DefaultRootWindow(display), active);
    else
        XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&window), 1);
    XFlush(display);
}

TEST_F(PlatformE2E, WorkspaceTellsWhenAnotherApplicationComesToTheFront)
{
    QWidget ours;
    ours.resize(100, 100);
    ours.show();
    ASSERT_TRUE(waitUntil([&] { return ours.windowHandle() && ours.windowHandle()->isExposed(); }));
    int activations = 0;
    auto listener = std::make_unique<QObject>();
    QObject::connect(&platform->services.workspace(), &Workspace::frontApplicationChanged, listener.get(),
                     [&] { ++activations; });
    Display* display = platform->services.display().display();

    setActiveWindow(display, ours.winId());
    ASSERT_TRUE(waitUntil([&] { return activations == 1; })) << activations;
    EXPECT_EQ(platform->services.workspace().frontApplication()->pid, QCoreApplication::applicationPid());

    setActiveWindow(display, qEnvironmentVariable("E2E_EDITOR_WINDOW").toULong());
    ASSERT_TRUE(waitUntil([&] { return activations == 2; })) << activations;
    EXPECT_EQ(platform->services.workspace().frontApplication()->identifier, "Mousepad");

    listener.reset();
    setActiveWindow(display, None);
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(activations, 2);
}

TEST_F(PlatformE2E, KeyboardLayoutReadsTheCharactersOfTheCurrentLayout)
{
    EXPECT_EQ(platform->services.layout().characterForKeyCode(keys::Q), "q");
}

// Pixels of the screen that are darker than the editor's white page.
struct Ink
{
    QImage screen;
    bool dark(int x, int y) const { return qGray(screen.pixel(x, y)) < 128; }
    // Leftmost and rightmost dark column in the band of rows [top, bottom).
    std::optional<std::pair<int, int>> columns(int top, int bottom, int left, int right) const
    {
        std::optional<std::pair<int, int>> span;
        for (int x = std::max(0, left); x < std::min(screen.width(), right); ++x) {
            for (int y = std::max(0, top); y < std::min(screen.height(), bottom); ++y) {
                if (dark(x, y)) {
                    span = span ? std::pair {span->first, x} : std::pair {x, x};
                    break;
                }
            }
        }
        return span;
    }
};

TEST_F(PlatformE2E, CaretRectanglesMatchTheGlyphsOnScreen)
{
    xdotool({"type", "--delay", "10", "hello sig"});
    ASSERT_TRUE(documentBecomes("hello sig"));

    const auto info = CaretInfo::locate(platform->services.queries(), "sig");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->startIndex, 6);
    ASSERT_TRUE(info->fontSize);
    EXPECT_GE(*info->fontSize, 6);

    const auto caret = CaretInfo::locate(platform->services.queries(), {});
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->startIndex, 9);
    EXPECT_NEAR(caret->start.left(), info->start.right(), 1.5);

    const QRectF r = info->start;
    SCOPED_TRACE(QStringLiteral("abbreviation at %1,%2 %3x%4, line from %5")
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(info->lineStartX)
                     .toStdString());
    const int top = int(r.top()) + 2, bottom = int(r.bottom()) - 2;
    // The editor reports its text before it has painted it: wait for the ink to reach the abbreviation's end.
    Ink ink;
    std::optional<std::pair<int, int>> line;
    waitUntil(
        [&] {
            ink.screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            line = ink.columns(top, bottom, int(r.left()) - 400, int(r.right()) + 200);
            return line && line->second >= r.right() - 3;
        },
        2000);
    // The abbreviation's glyphs lie inside its rectangle: ink there, and the line's ink starts at lineStartX and
    // ends at the rectangle's right edge (the caret is drawn there).
    const auto inside = ink.columns(top, bottom, int(r.left()), int(r.right()));
    ASSERT_TRUE(inside);
    EXPECT_LE(inside->first - r.left(), 3);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->first, info->lineStartX, 3);
    EXPECT_NEAR(line->second, r.right(), 3);
    // The space before the abbreviation is blank.
    EXPECT_FALSE(ink.columns(top, bottom, int(r.left()) - 3, int(r.left()) - 1));

    const auto rects = CaretLocator::lineRects(platform->services.queries(), "hello sig", 0);
    ASSERT_TRUE(rects && rects->size() == 1 && rects->first());
    EXPECT_NEAR(rects->first()->left(), info->lineStartX, 1);
}

TEST_F(PlatformE2E, LocatorSkipsASelection)
{
    xdotool({"type", "--delay", "10", "select me"});
    ASSERT_TRUE(documentBecomes("select me"));
    xdotool({"key", "--clearmodifiers", "shift+Left", "shift+Left"});
    auto& q = platform->services.queries();
    ASSERT_TRUE(waitUntil([&] { return q.selectedTextRange(q.focusedElement()) == TextRange {7, 2}; }));
    EXPECT_FALSE(CaretInfo::locate(q, "me"));
    EXPECT_TRUE(CaretLocator::boundsForRange(q, q.focusedElement(), 7, 2));
    xdotool({"key", "End"});
}

// How long the caret question takes (focused element, its selection, the caret's rectangle), asked as the panels
// ask it: on the queries' worker. It prints its figures for bench/README.md and asserts no time.
TEST_F(PlatformE2E, CaretQuestionTimeIsPrinted)
{
    xdotool({"type", "--delay", "10", "time the caret"});
    ASSERT_TRUE(documentBecomes("time the caret"));
    auto& q = platform->services.queries();
    constexpr int Rounds = 200;
    std::vector<double> onWorker, fromMain;
    for (int round = 0; round < Rounds; ++round) {
        std::promise<std::pair<bool, double>> asked;
        q.perform([&q, &asked] {
            QElapsedTimer timer;
            timer.start();
            const auto element = q.focusedElement();
            const auto range = q.selectedTextRange(element);
            const bool found = range && q.boundsForRange(element, *range);
            asked.set_value({found, timer.nsecsElapsed() / 1e6});
        });
        const auto [found, ms] = asked.get_future().get();
        ASSERT_TRUE(found) << "round " << round;
        onWorker.push_back(ms);

        QElapsedTimer timer;
        timer.start();
        const auto element = q.focusedElement();
        const auto range = q.selectedTextRange(element);
        ASSERT_TRUE(range && q.boundsForRange(element, *range)) << "round " << round;
        fromMain.push_back(timer.nsecsElapsed() / 1e6);
    }
    for (auto* figures : {&onWorker, &fromMain}) {
        std::sort(figures->begin(), figures->end());
        std::printf("caret question %s: median %.3f ms, p90 %.3f ms, min %.3f ms, max %.3f ms (%d rounds)\n",
                    figures == &onWorker ? "on the worker" : "from the main thread", (*figures)[Rounds / 2],
                    (*figures)[Rounds * 9 / 10], figures->front(), figures->back(), Rounds);
    }
}

TEST_F(PlatformE2E, SecureInputWhileAPasswordFieldHasTheFocus)
{
    QLineEdit field;
    field.setEchoMode(QLineEdit::Password);
    field.show();
    ASSERT_TRUE(waitUntil([&] { return field.windowHandle() && field.windowHandle()->isExposed(); }));
    xdotool({"windowfocus", "--sync", QString::number(field.winId())});
    EXPECT_TRUE(waitUntil([&] { return platform->services.accessibility().isSecureInput(); }));

    xdotool({"windowfocus", "--sync", qEnvironmentVariable("E2E_EDITOR_WINDOW")});
    EXPECT_TRUE(waitUntil([&] { return !platform->services.accessibility().isSecureInput(); }));
}

// "Automatic" follows the desktop's theme where no portal states a colour scheme, as in a default Xfce session: a
// dark theme announced over XSETTINGS makes it dark, a change of theme is followed at once, and the manager's end
// leaves no dark behind.
TEST_F(PlatformE2E, DesktopThemeFromAnXSettingsManagerIsFollowedLive)
{
    DesktopSettings& desktop = platform->services.desktop();
    const X11XSettings& xsettings = platform->services.xsettings();
    ASSERT_FALSE(xsettings.hasManager()) << "the session already runs a settings manager";
    EXPECT_FALSE(desktop.prefersDark());
    int changes = 0;
    QObject::connect(&desktop, &DesktopSettings::changed, [&] { ++changes; });

    e2e::StandInSettingsManager manager(
        test::xsettingsBytes({{"Net/ThemeName", QStringLiteral("Adwaita-dark")}, {"Xft/DPI", 98304}}));
    EXPECT_TRUE(waitUntil([&] { return desktop.prefersDark(); })) << "the dark theme was not seen";
    EXPECT_EQ(changes, 1);

    manager.publish(test::xsettingsBytes({{"Net/ThemeName", QStringLiteral("Adwaita")}}, false, 2));
    EXPECT_TRUE(waitUntil([&] { return !desktop.prefersDark(); })) << "the light theme was not followed";
    manager.publish(test::xsettingsBytes(
        {{"Net/ThemeName", QStringLiteral("Adwaita")}, {"Gtk/ApplicationPreferDarkTheme", 1}}, true, 3));
    EXPECT_TRUE(waitUntil([&] { return desktop.prefersDark(); })) << "the request for the dark variant was not seen";

    manager.quit();
    EXPECT_TRUE(waitUntil([&] { return !xsettings.hasManager() && !desktop.prefersDark(); }))
        << "the manager's end left the dark theme";
    EXPECT_EQ(changes, 4);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
