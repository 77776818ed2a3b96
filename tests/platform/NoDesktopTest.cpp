#include "expansion/CaretLocator.h"
#include "platform/atspi/AtspiQueries.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11KeyEventTap.h"
#include "platform/x11/X11KeyPoster.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11Workspace.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace zv;

// Started where there is no X server: every class says "not available" and nothing crashes.
TEST(NoDesktop, X11ClassesFailCleanlyWithoutADisplay)
{
    test::ManualScheduler scheduler;
    X11Display display(QStringLiteral(":4711"));
    EXPECT_FALSE(display.isOpen());
    EXPECT_FALSE(display.failure().isEmpty());

    X11KeyboardLayout layout(display);
    EXPECT_FALSE(layout.isValid());
    EXPECT_EQ(layout.characterForKeyCode(9), std::nullopt);

    X11KeyEventTap tap(display, layout, scheduler);
    EXPECT_FALSE(tap.start([](const TapEvent&) {}));
    EXPECT_FALSE(tap.isRunning());
    tap.stop();

    X11KeyPoster poster(display, layout, scheduler);
    EXPECT_FALSE(poster.isAvailable());
    poster.postKey(51, 0);
    poster.postText("x");
    poster.postPaste();

    EXPECT_EQ(X11Workspace(display).frontApplication(), std::nullopt);
    EXPECT_FALSE(X11Accessibility(display, SessionType::X11, {}, {}).isTrusted());
    EXPECT_FALSE(X11Accessibility(display, SessionType::X11, {}, {}).isSecureInput());
}

// Without a session bus there is no accessibility bus to find: the queries answer nothing and run jobs at once.
TEST(NoDesktop, NoAccessibilityBusMeansNoAnswers)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zv-test-bus");
    AtspiQueries queries;
    EXPECT_FALSE(queries.isAvailable());
    EXPECT_FALSE(queries.focusedElement());
    EXPECT_FALSE(queries.isPasswordFocused());
    EXPECT_FALSE(CaretInfo::locate(queries, "sig"));
    bool ran = false;
    queries.perform([&] { ran = true; });
    EXPECT_TRUE(ran);
}
