#pragma once

#include "ExpansionTiming.h"
#include "SnippetExpansion.h"
#include "TextInserter.h"
#include "Typewriter.h"
#include "core/Scheduler.h"
#include "library/SnippetLibrary.h"
#include "platform/Accessibility.h"
#include "platform/Pasteboard.h"
#include "preferences/ExpansionEffect.h"
#include "preferences/Preferences.h"

#include <QSet>

#include <functional>

namespace zv {

// What happens once an expansion is decided: choose the effect, start its overlay at the caret, and a moment
// later paste the snippet or type it out, then run the caller's completion.
class ExpansionPipeline
{
public:
    static constexpr double typedAbbreviationDelay = 0.03;
    static constexpr double searchPanelDelay = 0.08;
    // While the pasteboard is not ready to write when the wait ends: checked this often, this many times. What it
    // waits for is usually queued already, behind whatever kept the main thread busy: the first check finds it.
    static constexpr double readyCheckInterval = 0.001;
    static constexpr int maxReadyChecks = 200;
    // The user's keys, asked for when the expansion starts, are normally taken before the wait ends; on a busy
    // machine the insertion waits for them, checking as often as for the pasteboard, and this long at the most.
    static constexpr double longestHoldWait = 0.5;

    struct Deps
    {
        TextInserter& inserter;
        Typewriter& typewriter;
        // Nothing is drawn while keyboard input is secret.
        const Accessibility& accessibility;
        Pasteboard& pasteboard;
        Scheduler& scheduler;
        // Fills in the placeholders of the text an effect draws.
        SnippetExpansion expansion;
        const Preferences& preferences;
    };

    // What the pipeline asks of the windows above it, wired by the start-up.
    struct Ports
    {
        // Both optional. Shows an effect at the caret (effect, expanded plain text, abbreviation as typed); returns
        // at once. The insertion never waits for it. Empty: no effect is drawn.
        std::function<void(ExpansionEffect, const QString& text, const QString& abbreviation)> showOverlay;
        // The desktop's "reduce animations" setting; empty: animations are not reduced.
        std::function<bool()> reduceMotion;
    };

    explicit ExpansionPipeline(Deps deps, Ports ports = {});
    ~ExpansionPipeline();

    // The chosen effect, or off while keyboard input is secret; with reduced motion only the typewriter stays.
    ExpansionEffect effectiveEffect() const;
    // A typed abbreviation: replaces it by the snippet after `delay` seconds, then runs `completion` (not when the
    // expansion was interrupted). `typedAfter` tells what the user typed in the meantime; `timing`, when given,
    // is marked on the way and logged once the paste keystroke is requested.
    void performExpansion(const Snippet& snippet, const QString& abbreviation, std::function<void()> completion,
                          double delay, TypedAfterQuery typedAfter = {},
                          std::shared_ptr<ExpansionTiming> timing = nullptr);
    // A snippet chosen in the search panel: nothing to delete, no completion, whatever the expander's pause.
    void insertSnippetWithEffect(const Snippet& snippet, double delay = searchPanelDelay);
    void finishInsertion(ExpansionEffect effect, const Snippet& snippet, int deleteCount,
                         const std::function<void()>& completion, const TypedAfterQuery& typedAfter = {},
                         ExpansionTiming* timing = nullptr);

private:
    void whenPasteboardReady(std::function<void()> task, int checksLeft);
    void whenKeysHeld(std::function<void()> task, double giveUpAt);
    TextInserter& m_inserter;
    Typewriter& m_typewriter;
    const Accessibility& m_accessibility;
    Pasteboard& m_pasteboard;
    Scheduler& m_scheduler;
    SnippetExpansion m_expansion;
    const Preferences& m_preferences;
    Ports m_ports;
    QSet<Scheduler::TimerId> m_pending;
};

} // namespace zv
