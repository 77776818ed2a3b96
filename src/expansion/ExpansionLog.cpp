#include "ExpansionLog.h"

#include "platform/Workspace.h"

#include <QCoreApplication>

namespace zv {

namespace {

QString reasonText(ExpansionReason reason, const QString& applicationName)
{
    switch (reason) {
    case ExpansionReason::Paused:
        return QCoreApplication::translate("ExpansionLog", "paused",
                                           "Settings › Expansion, why an abbreviation did not expand");
    case ExpansionReason::TurnedOff:
        return QCoreApplication::translate("ExpansionLog", "expansion is turned off",
                                           "Settings › Expansion, why an abbreviation did not expand");
    case ExpansionReason::Excluded:
        return QCoreApplication::translate("ExpansionLog", "%1 is excluded",
                                           "Settings › Expansion, why an abbreviation did not expand: %1 is the app")
            .arg(applicationName);
    case ExpansionReason::PasswordField:
        return QCoreApplication::translate("ExpansionLog", "a password field",
                                           "Settings › Expansion, why an abbreviation did not expand");
    case ExpansionReason::OwnWindow:
        return QCoreApplication::translate("ExpansionLog", "nothing expands in this program's own windows",
                                           "Settings › Expansion, why an abbreviation did not expand");
    case ExpansionReason::NoApplication:
        return QCoreApplication::translate("ExpansionLog", "no app is in front",
                                           "Settings › Expansion, why an abbreviation did not expand");
    case ExpansionReason::Interrupted:
        return QCoreApplication::translate("ExpansionLog", "a click or a caret key came first",
                                           "Settings › Expansion, why a matched abbreviation was not inserted");
    }
    return {};
}

} // namespace

ExpansionLog::ExpansionLog(const Clock& clock, const Workspace& workspace, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_workspace(workspace)
{ }

QString ExpansionLog::frontApplication() const
{
    const std::optional<RunningApplication> front = m_workspace.frontApplication();
    if (!front)
        return {};
    for (const std::optional<QString>& name : {front->identifier, front->applicationId, front->instance}) {
        if (name && !name->isEmpty())
            return *name;
    }
    return {};
}

void ExpansionLog::noteExpanded(const QString& application, const QString& abbreviation)
{
    add({application, abbreviation, std::nullopt, m_clock.now()});
}

void ExpansionLog::noteInterrupted(const QString& application, const QString& abbreviation)
{
    add({application, abbreviation, ExpansionReason::Interrupted, m_clock.now()});
}

void ExpansionLog::noteRefused(ExpansionReason reason)
{
    ExpansionDecision decision {frontApplication(), {}, reason, m_clock.now()};
    if (!m_decisions.isEmpty()) {
        ExpansionDecision& newest = m_decisions.first();
        if (newest.reason == reason && newest.abbreviation.isEmpty() && newest.application == decision.application) {
            newest.at = decision.at;
            Q_EMIT changed();
            return;
        }
    }
    add(std::move(decision));
}

void ExpansionLog::add(ExpansionDecision decision)
{
    m_decisions.prepend(std::move(decision));
    if (m_decisions.size() > capacity)
        m_decisions.resize(capacity);
    Q_EMIT changed();
}

QString ExpansionLog::sentence(const ExpansionDecision& decision, const QString& applicationName, const QString& time)
{
    const QString name = applicationName.isEmpty()
        ? QCoreApplication::translate("ExpansionLog", "An unknown app",
                                      "Settings › Expansion: the app of a decision, when the desktop does not say")
        : applicationName;
    if (!decision.reason)
        return QCoreApplication::translate("ExpansionLog", "%1 — %2 expanded at %3",
                                           "Settings › Expansion: %1 the app, %2 the abbreviation, %3 the time")
            .arg(name, decision.abbreviation, time);
    if (*decision.reason == ExpansionReason::Interrupted)
        return QCoreApplication::translate(
                   "ExpansionLog", "%1 — %2 not expanded at %3: %4",
                   "Settings › Expansion: %1 the app, %2 the abbreviation, %3 the time, %4 the reason")
            .arg(name, decision.abbreviation, time, reasonText(*decision.reason, name));
    return QCoreApplication::translate("ExpansionLog", "%1 — not expanded: %2 (%3)",
                                       "Settings › Expansion: %1 the app, %2 the reason, %3 the time")
        .arg(name, reasonText(*decision.reason, name), time);
}

} // namespace zv
