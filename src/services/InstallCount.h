#pragma once

#include "ServiceEnvironment.h"
#include "core/Clock.h"
#include "core/Date.h"
#include "core/Scheduler.h"
#include "platform/HttpTransport.h"
#include "platform/MachineId.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zv {

class Defaults;

// Tells the vendor's site at most once per UTC day that this installation is in use, under the installation
// number: a one-way hash of this application's own machine id (never the raw one), or a stored random number
// when the computer has none.
class InstallCount : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        HttpTransport& transport;
        // The loop's waits: a clock that keeps counting while the computer sleeps.
        Scheduler& scheduler;
        Clock& clock;
        Defaults& defaults;
        // Nothing: the stored number serves.
        const MachineId* machineId = nullptr;
    };

    // `mayCount` false (a test run) means nothing is ever sent.
    InstallCount(Deps deps, ServiceEnvironment environment, bool mayCount = true, QObject* parent = nullptr);
    ~InstallCount() override;

    static constexpr double firstCountDelay = 60;
    static constexpr double retryInterval = 3600;
    static constexpr double requestTimeout = 20;
    static inline const QString product = QStringLiteral("zivadari");

    // "countInstallation": on unless a Boolean false is stored. Every assignment notifies.
    bool isEnabled() const;
    void setEnabled(bool on);

    // A 36-character lowercase UUID text, worked out on every read.
    QString installationID() const;

    void start();
    // Counts when allowed, switched on and not yet done on now's UTC day; `done` runs when that is settled.
    void countIfDue(Date now, std::function<void()> done = {});

    QUrl endpoint() const;
    // The request of one count (its body: sorted keys, no white space).
    HttpRequest countRequest() const;

    static QString dayString(Date date);
    static QString hashedID(const QString& product, const QString& machineId);
    static bool isValidStoredID(const QString& text);
    static QString localePath(const std::optional<QString>& language);
    QUrl reviewURL(const QString& number, const std::optional<QString>& language) const;
    QUrl ideasURL(const QString& number, const std::optional<QString>& language) const;
    void openIdeasPage() const;

Q_SIGNALS:
    void isEnabledChanged();

private:
    void runLoopCycle();

    Deps m_deps;
    ServiceEnvironment m_env;
    bool m_mayCount;
    Scheduler::TimerId m_loopTimer = 0;
    HttpTransport::RequestId m_request = 0;
};

} // namespace zv
