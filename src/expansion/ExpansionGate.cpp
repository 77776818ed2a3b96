#include "ExpansionGate.h"

#include "platform/Accessibility.h"
#include "platform/Sound.h"
#include "platform/Workspace.h"
#include "preferences/Preferences.h"

namespace zv {

ExpansionGate::ExpansionGate(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
{ }

ExpansionGate::~ExpansionGate()
{
    cancelResumeTimer();
}

std::optional<ExpansionReason> ExpansionGate::refusal(Via via, bool secretField) const
{
    if (isPaused())
        return ExpansionReason::Paused;
    if (!m_deps.preferences.expansionEnabled())
        return ExpansionReason::TurnedOff;
    if (secretField || (via == Via::KeyTap && m_deps.accessibility.isSecureInput()))
        return ExpansionReason::PasswordField;
    return frontApplicationRefusal(via);
}

std::optional<ExpansionReason> ExpansionGate::frontApplicationRefusal(Via via) const
{
    const std::optional<RunningApplication> front = m_deps.workspace.frontApplication();
    if (!front)
        return via == Via::KeyTap ? std::optional(ExpansionReason::NoApplication) : std::nullopt;
    if (front->pid == m_deps.ownPid)
        return ExpansionReason::OwnWindow;
    if (front->isNamedIn(m_deps.preferences.excludedApps()))
        return ExpansionReason::Excluded;
    return std::nullopt;
}

bool ExpansionGate::isPaused() const
{
    return m_pausedUntil && m_pausedUntil->seconds > m_deps.clock.now().seconds;
}

void ExpansionGate::pause(double seconds, bool indefinitely)
{
    setPausedUntil(indefinitely ? distantFuture() : m_deps.clock.now().plus(seconds));
    cancelResumeTimer();
    if (!indefinitely)
        m_resumeTimer = m_deps.continuous.after(seconds, [this] {
            m_resumeTimer = 0;
            resume();
        });
}

void ExpansionGate::resume()
{
    setPausedUntil(std::nullopt);
    cancelResumeTimer();
    Q_EMIT resumed();
}

void ExpansionGate::playChime()
{
    if (m_deps.preferences.playSound())
        m_deps.sound.play(chimeName);
}

void ExpansionGate::cancelResumeTimer()
{
    if (m_resumeTimer)
        m_deps.continuous.cancel(std::exchange(m_resumeTimer, 0));
}

void ExpansionGate::setPausedUntil(std::optional<Date> until)
{
    const bool same =
        m_pausedUntil.has_value() == until.has_value() && (!until || m_pausedUntil->seconds == until->seconds);
    m_pausedUntil = until;
    if (!same)
        Q_EMIT pausedUntilChanged();
}

} // namespace zv
