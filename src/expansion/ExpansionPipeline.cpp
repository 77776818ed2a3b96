#include "ExpansionPipeline.h"

#include "core/Text.h"

namespace zv {

ExpansionPipeline::ExpansionPipeline(Deps deps, Ports ports)
    : m_inserter(deps.inserter)
    , m_typewriter(deps.typewriter)
    , m_accessibility(deps.accessibility)
    , m_pasteboard(deps.pasteboard)
    , m_scheduler(deps.scheduler)
    , m_expansion(std::move(deps.expansion))
    , m_preferences(deps.preferences)
    , m_ports(std::move(ports))
{ }

ExpansionPipeline::~ExpansionPipeline()
{
    for (Scheduler::TimerId id : std::as_const(m_pending))
        m_scheduler.cancel(id);
}

ExpansionEffect ExpansionPipeline::effectiveEffect() const
{
    if (m_accessibility.isSecureInput())
        return ExpansionEffect::Off;
    const ExpansionEffect chosen = m_preferences.expansionAnimation();
    if (m_ports.reduceMotion && m_ports.reduceMotion() && chosen != ExpansionEffect::Typewriter)
        return ExpansionEffect::Off;
    return chosen;
}

void ExpansionPipeline::performExpansion(const Snippet& snippet, const QString& abbreviation,
                                         std::function<void()> completion, double delay, TypedAfterQuery typedAfter,
                                         std::shared_ptr<ExpansionTiming> timing)
{
    const int deleteCount = text::graphemeCount(abbreviation);
    m_pasteboard.prepareToWrite();
    const ExpansionEffect effect = snippet.rich ? ExpansionEffect::Off : effectiveEffect();
    // The matched snippet and the chosen effect travel with the task: a change of the library or the settings in
    // the meantime does not touch an expansion already started.
    auto id = std::make_shared<Scheduler::TimerId>(0);
    *id = m_scheduler.after(delay,
                            [this, id, effect, snippet, deleteCount, completion = std::move(completion),
                             typedAfter = std::move(typedAfter), timing] {
                                m_pending.remove(*id);
                                markStep(timing.get(), ExpansionTiming::Step::Wait);
                                auto insert = [this, effect, snippet, deleteCount, completion, typedAfter, timing] {
                                    markStep(timing.get(), ExpansionTiming::Step::Ready);
                                    finishInsertion(effect, snippet, deleteCount, completion, typedAfter, timing.get());
                                };
                                const double giveUpAt = m_scheduler.elapsed() + longestHoldWait;
                                whenPasteboardReady([this, insert, giveUpAt] { whenKeysHeld(insert, giveUpAt); },
                                                    maxReadyChecks);
                            });
    m_pending.insert(*id);
    markStep(timing.get(), ExpansionTiming::Step::Start);
    // The wait has begun: the pasteboards' owners answer while the application takes the typed keys, not after.
    if (effect != ExpansionEffect::Typewriter)
        m_inserter.prepare(snippet);
    if (isOverlayEffect(effect) && m_ports.showOverlay) {
        const ExpandedText expanded = m_expansion.expandText(snippet.text, m_inserter.clipboardText(snippet));
        m_ports.showOverlay(effect, expanded.text, abbreviation);
    }
    markStep(timing.get(), ExpansionTiming::Step::Prepare);
}

// On a busy machine the wait can end before the platform is ready for the paste's write; a write then could be
// refused and the paste bring the previous content. A few more short waits, and at most a fifth of a second.
void ExpansionPipeline::whenPasteboardReady(std::function<void()> task, int checksLeft)
{
    if (m_pasteboard.isReadyToWrite() || checksLeft <= 0) {
        task();
        return;
    }
    auto id = std::make_shared<Scheduler::TimerId>(0);
    *id = m_scheduler.after(readyCheckInterval, [this, id, task = std::move(task), checksLeft] {
        m_pending.remove(*id);
        whenPasteboardReady(task, checksLeft - 1);
    });
    m_pending.insert(*id);
}

// A key typed while the hold is still to come would reach the application during the insertion, and land inside
// the snippet or be deleted with the abbreviation.
void ExpansionPipeline::whenKeysHeld(std::function<void()> task, double giveUpAt)
{
    if (m_inserter.isHoldAnswered() || m_scheduler.elapsed() >= giveUpAt) {
        task();
        return;
    }
    auto id = std::make_shared<Scheduler::TimerId>(0);
    *id = m_scheduler.after(readyCheckInterval, [this, id, task = std::move(task), giveUpAt] {
        m_pending.remove(*id);
        whenKeysHeld(task, giveUpAt);
    });
    m_pending.insert(*id);
}

void ExpansionPipeline::insertSnippetWithEffect(const Snippet& snippet, double delay)
{
    performExpansion(snippet, QString(), {}, delay);
}

void ExpansionPipeline::finishInsertion(ExpansionEffect effect, const Snippet& snippet, int deleteCount,
                                        const std::function<void()>& completion, const TypedAfterQuery& typedAfter,
                                        ExpansionTiming* timing)
{
    if (effect == ExpansionEffect::Typewriter && !snippet.rich && m_accessibility.isTrusted() &&
        !m_accessibility.isSecureInput()) {
        // Keys typed meanwhile go after the snippet, which only the paste puts in at once. The paste asks
        // itself, once, just before its Delete presses.
        const TypedAfter typedSoFar = typedAfter ? typedAfter() : TypedAfter {};
        markStep(timing, ExpansionTiming::Step::Typed);
        if (typedSoFar.interrupted)
            return;
        if (typedSoFar.text.isEmpty() && typedSoFar.unfinished.isEmpty()) {
            m_typewriter.typeSnippet(snippet, deleteCount);
            if (completion)
                completion();
            return;
        }
    }
    if (!m_inserter.insert(snippet, deleteCount, typedAfter, timing))
        return;
    // Written once the paste keystroke is out, so that writing it is not in its own figures.
    if (timing)
        timing->log();
    if (completion)
        completion();
}

} // namespace zv
