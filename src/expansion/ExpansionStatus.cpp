#include "ExpansionStatus.h"

#include <QCoreApplication>

namespace zv {

namespace {

QString notAllowedYet()
{
    return QCoreApplication::translate("ExpansionStatus", "Typing into other apps is not allowed yet.");
}

QString notChosen()
{
    return QCoreApplication::translate(
        "ExpansionStatus",
        "Lumeno Zivadari is not chosen as the input source. The welcome guide and Help › "
        "When Nothing Expands say how.");
}

ExpansionStatus withoutRoute(NoRouteReason reason)
{
    switch (reason) {
    case NoRouteReason::SeatTaken:
        return {false,
                QCoreApplication::translate(
                    "ExpansionStatus",
                    "Another input method already runs on this desktop, and the compositor allows only one. "
                    "Quit it, or start IBus, then restart Lumeno Zivadari.")};
    case NoRouteReason::NoInputMethod:
        return {false,
                QCoreApplication::translate("ExpansionStatus",
                                            "IBus is not running. Help › When Nothing Expands says how to start it.")};
    case NoRouteReason::KeyTapUnavailable:
    case NoRouteReason::None:
        break;
    }
    return {false, notAllowedYet()};
}

} // namespace

// The first reason that stops expansion is the one to fix first.
// The texts are the second line of the status row in Settings › Expansion.
ExpansionStatus expansionStatus(const ExpansionFacts& facts)
{
    if (!facts.enabled)
        return {false, QCoreApplication::translate("ExpansionStatus", "Expansion is turned off.")};
    if (facts.paused)
        return {false, QCoreApplication::translate("ExpansionStatus", "Paused from the tray menu.")};
    switch (facts.route.route) {
    case TypingRoute::KeyTap:
        if (facts.keyTapRunning)
            return {true, QCoreApplication::translate("ExpansionStatus", "Typing is read in this X11 session.")};
        return {false, notAllowedYet()};
    case TypingRoute::CompositorInputMethod:
        if (facts.inputMethodChosen)
            return {
                true,
                QCoreApplication::translate("ExpansionStatus", "Lumeno Zivadari is the compositor's input method.")};
        return {false, notChosen()};
    case TypingRoute::IBusEngine:
        if (facts.inputMethodChosen)
            return {true,
                    QCoreApplication::translate("ExpansionStatus", "Lumeno Zivadari is the input source of IBus.")};
        if (!facts.inputMethodListed)
            return {false,
                    QCoreApplication::translate("ExpansionStatus",
                                                "IBus does not offer Lumeno Zivadari as an input source: its "
                                                "component file is missing from /usr/share/ibus/component.")};
        return {false, notChosen()};
    case TypingRoute::None:
        break;
    }
    return withoutRoute(facts.route.reason);
}

} // namespace zv
