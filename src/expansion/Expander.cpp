#include "Expander.h"

#include "TypedKeys.h"
#include "core/Text.h"
#include "platform/KeyCodes.h"

#include <QStringList>

#include <algorithm>

namespace zv {

using typed_keys::chordFlags;
using typed_keys::isResetKey;
using typed_keys::maxKeyText;

Expander::Expander(Deps deps, QObject* parent)
    : QObject(parent)
    , m_tap(deps.tap)
    , m_workspace(deps.workspace)
    , m_accessibility(deps.accessibility)
    , m_scheduler(deps.scheduler)
    , m_snippets(deps.snippets)
    , m_preferences(deps.preferences)
    , m_pipeline(deps.pipeline)
    , m_gate(deps.gate)
    , m_log(deps.log)
{
    m_abbreviations.setBackground(deps.background);
    // What was typed before a pause does not complete an abbreviation after it.
    connect(&m_gate, &ExpansionGate::pausedUntilChanged, this, [this] { m_matcher.reset(); });
}

Expander::~Expander()
{
    m_scheduler.cancel(m_startRetry);
    // The tap's handler refers to this expander.
    if (m_isRunning)
        m_tap.stop();
}

void Expander::refresh()
{
    // Runs on every change of a setting or of the permission: with a large library, rebuilding the list each time
    // would cost more than the change.
    if (!m_abbreviations.isCurrent())
        reloadAbbreviations();
    if (m_preferences.expansionEnabled() && m_accessibility.isTrusted()) {
        if (!m_tap.isRunning())
            start();
    } else if (m_tap.isRunning()) {
        stop();
    }
}

void Expander::reloadAbbreviations()
{
    m_abbreviations.load();
}

void Expander::start()
{
    if (!m_tap.start([this](const TapEvent& event) { handle(event); })) {
        setIsRunning(false);
        // Nothing announces that starting would work now (a recording connection refused, say): try again.
        if (!m_startRetry)
            m_startRetry = m_scheduler.after(startRetryInterval, [this] {
                m_startRetry = 0;
                refresh();
            });
        return;
    }
    setIsRunning(true);
    disconnect(m_activationWatch);
    m_activationWatch = connect(&m_workspace, &Workspace::frontApplicationChanged, this, &Expander::appDidActivate);
}

void Expander::stop()
{
    interruptTypedAfter();
    m_tap.stop();
    disconnect(std::exchange(m_activationWatch, {}));
    m_matcher.reset();
    setIsRunning(false);
}

void Expander::handle(const TapEvent& event)
{
    switch (event.type) {
    case TapEvent::Type::TapDisabled:
        // Keys may have been missed while the tap was down.
        interruptTypedAfter();
        if (m_tap.isRunning())
            m_tap.enable();
        m_matcher.reset();
        return;
    case TapEvent::Type::MouseDown:
        interruptTypedAfter();
        m_matcher.reset();
        return;
    case TapEvent::Type::KeyDown:
        handleKeyDown(event);
        return;
    }
}

void Expander::handleKeyDown(const TapEvent& event)
{
    // Our own Delete presses, pastes and typed text never touch what the user typed.
    if (event.own)
        return;
    noteTypedAfter(event);
    if (const std::optional<ExpansionReason> reason = m_gate.refusal(ExpansionGate::Via::KeyTap)) {
        if (m_log)
            m_log->noteRefused(*reason);
        m_matcher.reset();
        return;
    }
    const typed_keys::Step step = typed_keys::feed(m_matcher, event.keyCode, event.flags, event.text);
    if (step.match)
        expand(*step.match, event.arrival.value_or(m_scheduler.elapsed()));
}

void Expander::expand(const QString& abbreviation, double arrival)
{
    const Snippet* snippet = typed_keys::snippetFor(m_snippets.snippets(), abbreviation);
    if (!snippet)
        return;
    // The wait after the last key counts from its arrival in this process, not from when the tap handed it on.
    const double wait = ExpansionPipeline::typedAbbreviationDelay;
    const double delay = std::max(0.0, wait - (m_scheduler.elapsed() - arrival));
    auto typedAfter = std::make_shared<TypedAfterSoFar>();
    m_typedAfter.append(typedAfter);
    const QString application = m_log ? m_log->frontApplication() : QString();
    // Keys the tap has not delivered yet reached the application before the Delete presses too.
    auto takeTypedAfter = [this, alive = std::weak_ptr(m_alive), typedAfter, application, abbreviation] {
        if (alive.expired())
            return TypedAfter {{}, true, {}};
        m_tap.deliverPending();
        TypedAfter typed = *typedAfter;
        // What the application shows of a sequence that Space would not finish cannot be told.
        typed.interrupted = typed.interrupted || (typedAfter->openSequence && !typed.unfinished.isEmpty());
        if (typed.interrupted && m_log)
            m_log->noteInterrupted(application, abbreviation);
        return typed;
    };
    auto expanded = [this, alive = std::weak_ptr(m_alive), application, abbreviation] {
        if (alive.expired())
            return;
        if (m_log)
            m_log->noteExpanded(application, abbreviation);
        m_gate.playChime();
    };
    m_pipeline.performExpansion(*snippet, abbreviation, std::move(expanded), delay, std::move(takeTypedAfter),
                                ExpansionTiming::startIfLogging(m_scheduler, arrival, wait));
}

void Expander::noteTypedAfter(const TapEvent& event)
{
    m_typedAfter.removeIf([](const std::weak_ptr<TypedAfterSoFar>& entry) { return entry.expired(); });
    if (m_typedAfter.isEmpty())
        return;
    // A key that moves the caret or is no text cannot be replayed after the snippet.
    if ((event.flags & chordFlags) || isResetKey(event.keyCode)) {
        interruptTypedAfter();
        return;
    }
    for (const auto& weak : std::as_const(m_typedAfter)) {
        const auto entry = weak.lock();
        if (event.keyCode != keys::Delete) {
            entry->text += event.text.left(maxKeyText);
            followSequence(*entry, event);
        } else if (entry->text.isEmpty() || !entry->unfinished.isEmpty()) {
            // The abbreviation itself lost a character, or a sequence took the Delete as toolkits each see fit.
            entry->interrupted = true;
        } else {
            entry->text = text::firstGraphemes(entry->text, text::graphemeCount(entry->text) - 1);
        }
    }
}

void Expander::followSequence(TypedAfterSoFar& entry, const TapEvent& event)
{
    switch (event.sequence) {
    case TapEvent::Sequence::Clear:
        entry.unfinished.clear();
        entry.openSequence = false;
        return;
    case TapEvent::Sequence::Unchanged:
        return;
    case TapEvent::Sequence::Open:
        entry.openSequence = true;
        [[fallthrough]];
    case TapEvent::Sequence::Pending:
        entry.unfinished.append({event.keyCode, event.flags});
        return;
    }
}

// The expansions waiting for their insertion are dropped: the user's text stays as typed.
void Expander::interruptTypedAfter()
{
    for (const auto& weak : std::as_const(m_typedAfter)) {
        if (const auto entry = weak.lock())
            entry->interrupted = true;
    }
}

void Expander::appDidActivate()
{
    interruptTypedAfter();
    m_matcher.reset();
    m_accessibility.checkSecureInputAgain();
}

void Expander::setIsRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged(running);
}

} // namespace zv
