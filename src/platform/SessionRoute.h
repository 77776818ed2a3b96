#pragma once

#include "platform/SessionType.h"

#include <QObject>

namespace zv {

class Accessibility;
class InputMethodEngine;

// How the keys the user types in other applications reach the program in this session, and so which way of
// expanding runs.
enum class TypingRoute {
    // An X11 session: the key tap reads every key (RECORD) and posts the program's own (XTEST).
    KeyTap,
    // The program's engine on IBus, the input method of GNOME and of most desktops: keys of the focused field.
    IBusEngine,
    // The compositor's own input method protocol (wlroots compositors without IBus).
    CompositorInputMethod,
    // Nothing reaches the program: `reason` says why.
    None,
};

// Why no route serves the session.
enum class NoRouteReason {
    // There is a route.
    None,
    // An X11 session whose server cannot be watched (no display, or no RECORD or XTEST extension), and no IBus.
    KeyTapUnavailable,
    // A Wayland session where neither IBus runs nor the compositor offers an input method.
    NoInputMethod,
    // A Wayland session whose compositor gives the keys to another input method, and no IBus.
    SeatTaken,
};

struct RouteAnswer
{
    TypingRoute route = TypingRoute::None;
    NoRouteReason reason = NoRouteReason::None;

    bool operator==(const RouteAnswer&) const = default;
    // Keys reach the program as an input method (IBus or the compositor's).
    bool isInputMethod() const
    {
        return route == TypingRoute::IBusEngine || route == TypingRoute::CompositorInputMethod;
    }
};

// What the session offers, as the platform layer finds it.
struct SessionOffers
{
    SessionType session = SessionType::X11;
    // The X server can be watched and typed into (X11 session only: XWayland sees X11 windows alone).
    bool keyTap = false;
    // The engine is registered on IBus.
    bool ibusEngine = false;
    // The engine serves as the compositor's input method.
    bool compositorInputMethod = false;
    // The compositor gives the keys to another input method.
    bool seatTaken = false;

    bool operator==(const SessionOffers&) const = default;
};

// The one rule. In an X11 session the key tap reads every application's keys, so it is the route wherever the
// server allows it; the engine registered on IBus then stays out of the way. Without the tap, and in a Wayland
// session, the input method is the route: IBus where it runs, else the compositor's.
RouteAnswer chooseTypingRoute(const SessionOffers& offers);

// The route of this session as it stands, followed as IBus comes and goes: everything that depends on how the
// session types (which expander runs, the status, the permission rows, the welcome guide) asks this one object.
class SessionRoute : public QObject
{
    Q_OBJECT
public:
    // `keyTap` says whether the X server can be watched; `engine` may be null (no input method at all).
    SessionRoute(SessionType session, const Accessibility& keyTap, InputMethodEngine* engine,
                 QObject* parent = nullptr);

    SessionType session() const { return m_session; }
    SessionOffers offers() const;
    RouteAnswer answer() const { return chooseTypingRoute(offers()); }
    // The X11 permission to watch and post keys means something here: an X11 session. In a Wayland session no
    // program may be granted it, so nothing asks the user for it.
    bool asksKeyTapPermission() const { return m_session == SessionType::X11; }

    // Looks at the offers again and says whether the answer changed; the permission's and the engine's notices call
    // it.
    void recheck();

Q_SIGNALS:
    void changed();

private:
    SessionType m_session;
    const Accessibility& m_keyTap;
    InputMethodEngine* m_engine;
    RouteAnswer m_last;
};

} // namespace zv
