#include "platform/SessionRoute.h"

#include "support/FakeAccessibility.h"
#include "support/FakeInputMethodEngine.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Every session the program meets, and the one route each answers: the key tap wherever an X11 server can be
// watched, else the engine on IBus, else the compositor's input method, else nothing and why.
TEST(SessionRouteTest, EachSessionHasOneRouteOrTheReasonItHasNone)
{
    using R = TypingRoute;
    using N = NoRouteReason;
    const struct
    {
        const char* name;
        SessionOffers offers;
        RouteAnswer answer;
    } cases[] = {
        {"X11", {SessionType::X11, true, false, false, false}, {R::KeyTap, N::None}},
        {"X11 with IBus (the engine stands by)", {SessionType::X11, true, true, false, false}, {R::KeyTap, N::None}},
        {"X11 without RECORD or XTEST, with IBus",
         {SessionType::X11, false, true, false, false},
         {R::IBusEngine, N::None}},
        {"X11 without RECORD or XTEST",
         {SessionType::X11, false, false, false, false},
         {R::None, N::KeyTapUnavailable}},
        {"Wayland with IBus", {SessionType::Wayland, false, true, false, false}, {R::IBusEngine, N::None}},
        {"Wayland, a wlroots compositor without IBus",
         {SessionType::Wayland, false, false, true, false},
         {R::CompositorInputMethod, N::None}},
        {"Wayland with neither", {SessionType::Wayland, false, false, false, false}, {R::None, N::NoInputMethod}},
        {"Wayland, another input method on the seat",
         {SessionType::Wayland, false, false, false, true},
         {R::None, N::SeatTaken}},
        // XWayland answers as an X server would, but sees the keys of X11 windows alone.
        {"Wayland whose XWayland could be watched",
         {SessionType::Wayland, true, false, false, false},
         {R::None, N::NoInputMethod}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseTypingRoute(c.offers), c.answer);
    }
}

// The live object reads the offers from the permission and the engine, and says when the answer changes.
TEST(SessionRouteTest, FollowsThePermissionAndTheEngine)
{
    FakeAccessibility keyTap;
    keyTap.trusted = false;
    FakeInputMethodEngine engine;
    SessionRoute route(SessionType::X11, keyTap, &engine);
    int changes = 0;
    QObject::connect(&route, &SessionRoute::changed, [&] { ++changes; });
    EXPECT_EQ(route.answer(), (RouteAnswer {TypingRoute::None, NoRouteReason::KeyTapUnavailable}));
    EXPECT_TRUE(route.asksKeyTapPermission());

    ASSERT_TRUE(engine.start([](const InputMethodEvent&) { return false; }));
    EXPECT_EQ(route.answer().route, TypingRoute::IBusEngine);
    EXPECT_EQ(changes, 1);

    keyTap.setTrusted(true);
    EXPECT_EQ(route.answer().route, TypingRoute::KeyTap);
    EXPECT_EQ(changes, 2);
    route.recheck();
    EXPECT_EQ(changes, 2) << "nothing changed";

    SessionRoute wayland(SessionType::Wayland, keyTap, &engine);
    EXPECT_EQ(wayland.answer().route, TypingRoute::IBusEngine);
    EXPECT_FALSE(wayland.asksKeyTapPermission());
}

} // namespace
} // namespace zv::test
