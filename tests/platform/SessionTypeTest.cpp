#include "platform/SessionType.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(SessionType, TheLoginManagersWordDecidesAndAWaylandDisplayOtherwise)
{
    const struct
    {
        const char* xdgSessionType;
        const char* waylandDisplay;
        SessionType expected;
    } cases[] = {
        {"wayland", "wayland-0", SessionType::Wayland},
        {"Wayland", "", SessionType::Wayland},
        {"x11", "", SessionType::X11},
        // A nested compositor in an X11 session leaves the session what it is.
        {"x11", "wayland-1", SessionType::X11},
        // sway or labwc started from a console: the session stays a "tty" one.
        {"tty", "wayland-1", SessionType::Wayland},
        {"", "wayland-0", SessionType::Wayland},
        {"tty", "", SessionType::X11},
        {"", "", SessionType::X11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdgSessionType) + " / " + c.waylandDisplay);
        EXPECT_EQ(sessionTypeOf(QString::fromLatin1(c.xdgSessionType), QString::fromLatin1(c.waylandDisplay)),
                  c.expected);
    }
}
