#pragma once

#include "AbbreviationLoader.h"
#include "AbbreviationMatcher.h"
#include "ExpansionLog.h"
#include "ExpansionPipeline.h"
#include "SnippetSource.h"
#include "core/Clock.h"
#include "core/Date.h"
#include "core/Scheduler.h"
#include "platform/Accessibility.h"
#include "platform/KeyEventTap.h"
#include "platform/Sound.h"
#include "platform/Workspace.h"
#include "preferences/Preferences.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// Watches the user's typing in every application through the listen-only key tap and starts an expansion when
// the typed text ends with an abbreviation. Owns the pause state and turns the tap on and off with the setting
// and the permission.
class Expander : public QObject
{
    Q_OBJECT

public:
    // A pause "until resumed" ends at this date.
    static Date distantFuture() { return Date::fromSeconds(64'092'211'200.0); }
    static inline const QString chimeName = QStringLiteral("Tink");
    // A tap that could not start is tried again after this long, for as long as it should run.
    static constexpr double startRetryInterval = 2.0;

    struct Deps
    {
        KeyEventTap& tap;
        // The front application and its activation, which ends what was typed before.
        Workspace& workspace;
        const Accessibility& accessibility;
        Sound& sound;
        Scheduler& scheduler;
        // The end of a timed pause: a clock that keeps counting while the computer sleeps, so that the pause ends
        // (and the tray icon brightens) at its date, also after a suspend.
        Scheduler& continuous;
        const Clock& clock;
        const SnippetSource& snippets;
        const Preferences& preferences;
        ExpansionPipeline& pipeline;
        // This process: nothing expands while one of its own windows is in front.
        qint64 ownPid;
        // Where each decision is noted, without what was typed; none: nowhere.
        ExpansionLog* log = nullptr;
        // Where a large library's abbreviations are made ready to match; none: a thread of the expander's own.
        BackgroundQueue* background = nullptr;
    };

    struct Ports
    {
        // Shows the user where to grant the permission to watch and post keys. Optional: empty, nothing opens.
        std::function<void()> showAccessibilitySettings;
    };

    explicit Expander(Deps deps, Ports ports = {}, QObject* parent = nullptr);
    ~Expander() override;

    bool isRunning() const { return m_isRunning; }
    std::optional<Date> pausedUntil() const { return m_pausedUntil; }
    // A pause whose end has passed no longer counts, even before its timer has fired.
    bool isPaused() const;

    void refresh();
    void reloadAbbreviations();
    void start();
    void stop();
    void handle(const TapEvent& event);
    bool shouldExpand(bool paused) const;
    // Why nothing may expand now, in the order that shouldExpand asks; none when it may.
    std::optional<ExpansionReason> refusal(bool paused) const;
    // Whether the application in front may get expansions as far as the workspace knows it: not this program, not
    // one the user excluded. One it does not know may (a Wayland session's XWayland knows only X11 windows).
    bool frontApplicationAllows() const;
    void appDidActivate();
    void playChime();
    void pause(double seconds, bool indefinitely);
    void resume();
    void openAccessibilitySettings();

    const AbbreviationMatcher& matcher() const { return m_matcher; }

Q_SIGNALS:
    void isRunningChanged(bool running);
    void pausedUntilChanged();
    // A pause has ended, by its timer or by the user: the status icon shows it.
    void resumed();

private:
    void setIsRunning(bool running);
    void setPausedUntil(std::optional<Date> until);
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
    void cancelResumeTimer();

    KeyEventTap& m_tap;
    Workspace& m_workspace;
    const Accessibility& m_accessibility;
    Sound& m_sound;
    Scheduler& m_scheduler;
    Scheduler& m_continuous;
    const Clock& m_clock;
    const SnippetSource& m_snippets;
    const Preferences& m_preferences;
    ExpansionPipeline& m_pipeline;
    const qint64 m_ownPid;
    ExpansionLog* const m_log;
    const Ports m_ports;

    bool m_isRunning = false;
    std::optional<Date> m_pausedUntil;
    AbbreviationMatcher m_matcher;
    AbbreviationLoader m_abbreviations {m_matcher, m_snippets};
    QMetaObject::Connection m_activationWatch; // while the tap runs
    Scheduler::TimerId m_resumeTimer = 0;
    // One per expansion not yet inserted, owned by the expansion's task.
    QList<std::weak_ptr<TypedAfterSoFar>> m_typedAfter;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Scheduler::TimerId m_startRetry = 0; // while the tap should run but could not start
};

} // namespace zv
