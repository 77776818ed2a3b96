#pragma once

#include "platform/DesktopNotifications.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

namespace zv {

// The program's desktop notifications, one per cause: a cause keeps one notification, which a later one of the
// same cause replaces, and what it has told is not told again while the cause lasts (every copy that the history
// cannot record is one cause, not one notification each).
class DesktopNotices : public QObject
{
    Q_OBJECT
public:
    enum class Cause {
        ClipboardHistoryStopped,
        UpdateAvailable,
        ImportDone,
    };

    // `desktop` none: nothing is shown, and every caller hears so.
    explicit DesktopNotices(DesktopNotifications* desktop, QObject* parent = nullptr);

    // Tells `occurrence` of `cause` (which keyring problem, which build, which import) unless it is what the cause
    // told last. `told` learns whether the desktop shows it (false where there is no notification server: tell it
    // another way) and is not called for a repeat; `clicked` runs when the user clicks it, when the notice has a
    // click label.
    void tell(Cause cause, const QString& occurrence, const DesktopNotifications::Notice& notice,
              std::function<void(bool shown)> told = {}, std::function<void()> clicked = {});
    // The cause is over (the history records again): its next occurrence is told again, even the same one.
    void end(Cause cause);

private:
    struct Told
    {
        QString occurrence;
        quint32 id = 0; // the desktop's, once it answered; 0 before or when nothing was shown
        std::function<void()> clicked;
    };
    void activated(quint32 id);

    QPointer<DesktopNotifications> m_desktop;
    QHash<Cause, Told> m_told;
};

} // namespace zv
