#include "expansion/ExpansionStatus.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The first thing that stops expansion is named, so the user fixes that first.
TEST(ExpansionStatusTest, SaysWhetherAbbreviationsExpandAndTheFirstReasonWhyNot)
{
    static constexpr RouteAnswer ibus {TypingRoute::IBusEngine, NoRouteReason::None};
    const auto facts = [](auto change) {
        ExpansionFacts f;
        f.route = {TypingRoute::KeyTap, NoRouteReason::None};
        change(f);
        return f;
    };
    const struct
    {
        const char* name;
        ExpansionFacts facts;
        bool active;
        const char* reason;
    } cases[] = {
        {"X11 key tap", facts([](ExpansionFacts& f) { f.keyTapRunning = true; }), true,
         "Typing is read in this X11 session."},
        {"the chosen input source", facts([](ExpansionFacts& f) {
             f.route = ibus;
             f.inputMethodChosen = true;
         }),
         true, "Lumeno Zivadari is the input source of IBus."},
        {"the compositor's input method", facts([](ExpansionFacts& f) {
             f.route = {TypingRoute::CompositorInputMethod, NoRouteReason::None};
             f.inputMethodChosen = true;
         }),
         true, "Lumeno Zivadari is the compositor's input method."},
        {"another input method holds the seat", facts([](ExpansionFacts& f) {
             f.route = {TypingRoute::None, NoRouteReason::SeatTaken};
         }),
         false,
         "Another input method already runs on this desktop, and the compositor allows only one. Quit it, or start "
         "IBus, then restart Lumeno Zivadari."},
        {"switched off before anything else", facts([](ExpansionFacts& f) {
             f.enabled = false;
             f.keyTapRunning = true;
         }),
         false, "Expansion is turned off."},
        {"paused", facts([](ExpansionFacts& f) { f.paused = f.keyTapRunning = true; }), false,
         "Paused from the tray menu."},
        {"X11, the tap not running", facts([](ExpansionFacts&) {}), false,
         "Typing into other apps is not allowed yet."},
        {"X11 without RECORD or XTEST", facts([](ExpansionFacts& f) {
             f.route = {TypingRoute::None, NoRouteReason::KeyTapUnavailable};
         }),
         false, "Typing into other apps is not allowed yet."},
        {"Wayland without IBus", facts([](ExpansionFacts& f) {
             f.route = {TypingRoute::None, NoRouteReason::NoInputMethod};
         }),
         false, "IBus is not running. Help › When Nothing Expands says how to start it."},
        {"Wayland, IBus without the component file", facts([](ExpansionFacts& f) {
             f.route = ibus;
             f.inputMethodListed = false;
         }),
         false,
         "IBus does not offer Lumeno Zivadari as an input source: its component file is missing from "
         "/usr/share/ibus/component."},
        {"Wayland, another input source", facts([](ExpansionFacts& f) { f.route = ibus; }), false,
         "Lumeno Zivadari is not chosen as the input source. The welcome guide and Help › When Nothing Expands say "
         "how."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expansionStatus(c.facts), (ExpansionStatus {c.active, QString::fromUtf8(c.reason)}));
    }
}

} // namespace
} // namespace zv::test
