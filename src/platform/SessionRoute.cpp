#include "platform/SessionRoute.h"

#include "platform/Accessibility.h"
#include "platform/InputMethodEngine.h"

namespace zv {

RouteAnswer chooseTypingRoute(const SessionOffers& offers)
{
    const bool x11 = offers.session == SessionType::X11;
    if (x11 && offers.keyTap)
        return {TypingRoute::KeyTap, NoRouteReason::None};
    if (offers.ibusEngine)
        return {TypingRoute::IBusEngine, NoRouteReason::None};
    if (!x11 && offers.compositorInputMethod)
        return {TypingRoute::CompositorInputMethod, NoRouteReason::None};
    if (x11)
        return {TypingRoute::None, NoRouteReason::KeyTapUnavailable};
    return {TypingRoute::None, offers.seatTaken ? NoRouteReason::SeatTaken : NoRouteReason::NoInputMethod};
}

SessionRoute::SessionRoute(SessionType session, const Accessibility& keyTap, InputMethodEngine* engine, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_keyTap(keyTap)
    , m_engine(engine)
    , m_last(answer())
{
    connect(&m_keyTap, &Accessibility::trustChanged, this, &SessionRoute::recheck);
    if (m_engine)
        connect(m_engine, &InputMethodEngine::changed, this, &SessionRoute::recheck);
}

SessionOffers SessionRoute::offers() const
{
    SessionOffers offers;
    offers.session = m_session;
    offers.keyTap = m_session == SessionType::X11 && m_keyTap.isTrusted();
    if (m_engine && m_engine->isRunning()) {
        const bool compositor = m_engine->framework() == InputMethodFramework::Compositor;
        offers.ibusEngine = !compositor;
        offers.compositorInputMethod = compositor && !m_engine->anotherHoldsTheSeat();
        offers.seatTaken = compositor && m_engine->anotherHoldsTheSeat();
    } else if (m_engine) {
        offers.seatTaken = m_engine->anotherHoldsTheSeat();
    }
    return offers;
}

void SessionRoute::recheck()
{
    const RouteAnswer now = answer();
    if (now == m_last)
        return;
    m_last = now;
    Q_EMIT changed();
}

} // namespace zv
