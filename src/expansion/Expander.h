#pragma once

#include "AbbreviationLoader.h"
#include "AbbreviationMatcher.h"
#include "ExpansionGate.h"
#include "ExpansionLog.h"
#include "ExpansionPipeline.h"
#include "SnippetSource.h"
#include "core/Scheduler.h"
#include "platform/Accessibility.h"
#include "platform/KeyEventTap.h"
#include "platform/Workspace.h"
#include "preferences/Preferences.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// Watches the user's typing in every application through the listen-only key tap (an X11 session) and starts an
// expansion when the typed text ends with an abbreviation. Turns the tap on and off with the setting and the
// permission; what may expand is the gate's to say.
class Expander : public QObject
{
    Q_OBJECT

public:
    // A tap that could not start is tried again after this long, for as long as it should run.
    static constexpr double startRetryInterval = 2.0;

    struct Deps
    {
        KeyEventTap& tap;
        // The front application's activation, which ends what was typed before.
        Workspace& workspace;
        const Accessibility& accessibility;
        Scheduler& scheduler;
        const SnippetSource& snippets;
        const Preferences& preferences;
        ExpansionPipeline& pipeline;
        ExpansionGate& gate;
        // Where each decision is noted, without what was typed; none: nowhere.
        ExpansionLog* log = nullptr;
        // Where a large library's abbreviations are made ready to match; none: a thread of the expander's own.
        BackgroundQueue* background = nullptr;
    };

    explicit Expander(Deps deps, QObject* parent = nullptr);
    ~Expander() override;

    bool isRunning() const { return m_isRunning; }

    void refresh();
    void reloadAbbreviations();
    void start();
    void stop();
    void handle(const TapEvent& event);
    void appDidActivate();

    const AbbreviationMatcher& matcher() const { return m_matcher; }

Q_SIGNALS:
    void isRunningChanged(bool running);

private:
    void setIsRunning(bool running);
    void handleKeyDown(const TapEvent& event);
    // `arrival`: when the key that completed the abbreviation reached this process, for the timing log.
    void expand(const QString& abbreviation, double arrival);
    // Keeps what the user types after matched abbreviations whose insertion is still to come.
    void noteTypedAfter(const TapEvent& event);
    struct TypedAfterSoFar : TypedAfter
    {
        bool openSequence = false; // the unfinished sequence is one that Space would not finish
    };
    static void followSequence(TypedAfterSoFar& entry, const TapEvent& event);
    void interruptTypedAfter();

    KeyEventTap& m_tap;
    Workspace& m_workspace;
    const Accessibility& m_accessibility;
    Scheduler& m_scheduler;
    const SnippetSource& m_snippets;
    const Preferences& m_preferences;
    ExpansionPipeline& m_pipeline;
    ExpansionGate& m_gate;
    ExpansionLog* const m_log;

    bool m_isRunning = false;
    AbbreviationMatcher m_matcher;
    AbbreviationLoader m_abbreviations {m_matcher, m_snippets};
    QMetaObject::Connection m_activationWatch; // while the tap runs
    // One per expansion not yet inserted, owned by the expansion's task.
    QList<std::weak_ptr<TypedAfterSoFar>> m_typedAfter;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Scheduler::TimerId m_startRetry = 0; // while the tap should run but could not start
};

} // namespace zv
