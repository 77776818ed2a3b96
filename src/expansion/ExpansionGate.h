#pragma once

#include "ExpansionLog.h"
#include "core/Clock.h"
#include "core/Date.h"
#include "core/Scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

namespace zv {

class Accessibility;
class Preferences;
class Sound;
class Workspace;

// What every way of expanding asks before it looks at a key, whichever route the keys take: whether expansion is on
// and not paused, whether the user types a secret, and whether the application in front may get expansions (not this
// program's own windows, not one the user excluded). It owns the pause and rings the chime after an expansion.
class ExpansionGate : public QObject
{
    Q_OBJECT

public:
    // A pause "until resumed" ends at this date.
    static Date distantFuture() { return Date::fromSeconds(64'092'211'200.0); }
    static inline const QString chimeName = QStringLiteral("Tink");

    // How the keys reach the program, for the rules that differ between the routes.
    enum class Via {
        // The key tap: it sees every key of the session, so it needs to know the application in front, and the
        // accessibility bus tells it about secret fields.
        KeyTap,
        // The input method: the focused field itself says whether it is secret, and an application the workspace
        // does not know may get expansions (XWayland knows only X11 windows).
        InputMethod,
    };

    struct Deps
    {
        const Workspace& workspace;
        const Accessibility& accessibility;
        Sound& sound;
        // The end of a timed pause: a clock that keeps counting while the computer sleeps, so that the pause ends
        // (and the tray icon brightens) at its date, also after a suspend.
        Scheduler& continuous;
        const Clock& clock;
        const Preferences& preferences;
        // This process: nothing expands while one of its own windows is in front.
        qint64 ownPid;
    };

    explicit ExpansionGate(Deps deps, QObject* parent = nullptr);
    ~ExpansionGate() override;

    // Why nothing may expand now, in the order the user would fix it; none when it may. `secretField`: the field
    // the input method serves says it is a password field.
    std::optional<ExpansionReason> refusal(Via via, bool secretField = false) const;

    std::optional<Date> pausedUntil() const { return m_pausedUntil; }
    // A pause whose end has passed no longer counts, even before its timer has fired.
    bool isPaused() const;
    void pause(double seconds, bool indefinitely);
    void resume();

    void playChime();

Q_SIGNALS:
    void pausedUntilChanged();
    // A pause has ended, by its timer or by the user: the status icon shows it.
    void resumed();

private:
    // Why the application in front may not get expansions, if it may not.
    std::optional<ExpansionReason> frontApplicationRefusal(Via via) const;
    void setPausedUntil(std::optional<Date> until);
    void cancelResumeTimer();

    Deps m_deps;
    std::optional<Date> m_pausedUntil;
    Scheduler::TimerId m_resumeTimer = 0;
};

} // namespace zv
