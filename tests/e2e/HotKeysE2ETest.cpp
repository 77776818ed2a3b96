// The X11 hot keys under a real X server: xdotool presses them as the user, a second connection stands in for
// another program that holds a combination or sends fake key events. Run by tests/e2e/run.
#include "platform/KeyCodes.h"
#include "platform/x11/X11HotKeys.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include "E2ESupport.h"

// Xlib last: its macros (Status, Bool, None) break Qt headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace zv;
using zv::e2e::waitUntil;
using zv::e2e::xdotool;

namespace {

struct Presses
{
    explicit Presses(X11HotKeys& hotKeys)
    {
        hotKeys.setHandler([this](int id) { ids.push_back(id); });
    }
    std::vector<int> ids;
};

// Another client on the same server.
struct OtherClient
{
    OtherClient()
        : display(XOpenDisplay(nullptr))
    { }
    ~OtherClient()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display* display;
};

} // namespace

TEST(X11HotKeys, PressOfARegisteredCombinationReachesTheHandler)
{
    X11HotKeys hotKeys;
    ASSERT_TRUE(hotKeys.isAvailable());
    Presses presses(hotKeys);
    ASSERT_TRUE(hotKeys.registerHotKey(1, keys::F7, keys::AltFlag));
    ASSERT_TRUE(hotKeys.registerHotKey(2, keys::F7, keys::AltFlag | keys::ShiftFlag));

    xdotool({"key", "alt+F7"});
    ASSERT_TRUE(waitUntil([&] { return presses.ids.size() == 1; }));
    xdotool({"key", "shift+alt+F7"});
    ASSERT_TRUE(waitUntil([&] { return presses.ids.size() == 2; }));
    EXPECT_EQ(presses.ids, (std::vector<int> {1, 2}));

    // Caps Lock on does not disable the shortcut.
    xdotool({"key", "Caps_Lock"});
    xdotool({"key", "alt+F7"});
    xdotool({"key", "Caps_Lock"});
    ASSERT_TRUE(waitUntil([&] { return presses.ids.size() == 3; }));

    hotKeys.unregisterHotKey(1);
    xdotool({"key", "alt+F7"});
    xdotool({"key", "shift+alt+F7"}); // arrives after the first, so the first had its chance
    ASSERT_TRUE(waitUntil([&] { return presses.ids.size() == 4; }));
    EXPECT_EQ(presses.ids.back(), 2);
}

TEST(X11HotKeys, CombinationAnotherClientHoldsIsTaken)
{
    OtherClient other;
    ASSERT_NE(other.display, nullptr);
    const Window root = DefaultRootWindow(other.display);
    const int f8 = XKeysymToKeycode(other.display, XK_F8);
    XGrabKey(other.display, f8, ControlMask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(other.display, False);

    X11HotKeys hotKeys;
    EXPECT_FALSE(hotKeys.registerHotKey(1, keys::F8, keys::CtrlFlag));
    EXPECT_TRUE(hotKeys.registerHotKey(2, keys::F8, keys::AltFlag));

    // Our failed attempt released nothing of the other client's grab.
    XUngrabKey(other.display, f8, ControlMask, root);
    XSync(other.display, False);
    EXPECT_TRUE(hotKeys.registerHotKey(1, keys::F8, keys::CtrlFlag));
}

TEST(X11HotKeys, KeyEventsSentByAnotherClientAreIgnored)
{
    X11HotKeys hotKeys;
    Presses presses(hotKeys);
    ASSERT_TRUE(hotKeys.registerHotKey(1, keys::F9, keys::AltFlag));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Ask for key events on the root window, so that a sent event would really reach this program.
    XSelectInput(x11->display(), DefaultRootWindow(x11->display()), KeyPressMask);
    XSync(x11->display(), False);

    OtherClient other;
    XKeyEvent fake {};
    fake.type = KeyPress;
    fake.display = other.display;
    fake.window = DefaultRootWindow(other.display);
    fake.root = fake.window;
    fake.keycode = XKeysymToKeycode(other.display, XK_F9);
    fake.state = Mod1Mask;
    fake.same_screen = True;
    XSendEvent(other.display, fake.window, False, KeyPressMask, reinterpret_cast<XEvent*>(&fake));
    XSync(other.display, False);

    xdotool({"key", "alt+F9"}); // the real press after it marks when the fake one has been read
    ASSERT_TRUE(waitUntil([&] { return !presses.ids.empty(); }));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(presses.ids, std::vector<int> {1});
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
