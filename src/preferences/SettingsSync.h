#pragma once

#include "SyncedSetting.h"

#include "core/Clock.h"
#include "core/Date.h"
#include "core/Files.h"
#include "core/JsonValue.h"
#include "core/Scheduler.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;

namespace zv {

class Defaults;

// Keeps this computer's settings in step with the settings file in a folder that the user chose. The newest
// version wins: a version is applied only when it is later than the one this computer last applied or wrote, and
// every version written here is stamped later than the one it replaces. Local changes reach the engine through
// the user defaults' change signal and are written 2 seconds after the last of them; the file is read at start,
// every 300 seconds, when the folder changes and on request.
class SettingsSync : public QObject
{
    Q_OBJECT
public:
    struct Status
    {
        enum class Kind { Off, Synced, WaitingForFolder, Unreadable };
        Kind kind = Kind::Off;
        Date date; // when the last read or write finished; only meaningful for Synced

        static Status off() { return {Kind::Off, {}}; }
        static Status synced(Date when) { return {Kind::Synced, when}; }
        static Status waitingForFolder() { return {Kind::WaitingForFolder, {}}; }
        static Status unreadable() { return {Kind::Unreadable, {}}; }

        friend bool operator==(const Status& a, const Status& b)
        {
            return a.kind == b.kind && (a.kind != Kind::Synced || a.date == b.date);
        }
    };

    enum class ExistingSettingsChoice { UseFolderSettings, UseThisComputersSettings, Cancel };
    // The texts of the question asked when sync is turned on with a folder that already holds our settings.
    struct ExistingSettingsQuestion
    {
        QString message;
        QString useFolderSettings; // the default button
        QString useThisComputersSettings;
        QString cancel;
    };
    // The window that asks; an unset port answers Cancel.
    using AskAboutExistingSettings = std::function<ExistingSettingsChoice(const ExistingSettingsQuestion&)>;

    static const QString applicationId; // "zivadari"
    static constexpr double writeDelay = 2;
    static constexpr double rereadInterval = 300;
    // Reads and merges before a write that another writer's file superseded, before the write waits writeDelay.
    static constexpr int maxWriteAttempts = 3;

    static const QString enabledKey;
    static const QString folderPathKey;
    static const QString lastModifiedKey;
    static const QString syncIdKey;

    SettingsSync(Scheduler& scheduler, const Clock& clock, QObject* parent = nullptr);
    ~SettingsSync() override;

    void setAskAboutExistingSettings(AskAboutExistingSettings ask) { m_ask = std::move(ask); }

    void start(const QString& appId, const QString& appName, std::vector<SyncedSetting> settings, Defaults& defaults,
               std::function<void()> onApply);

    bool isActive() const;
    Status status() const { return m_status; }
    std::optional<QString> folder() const { return m_folder; }
    QString filePath() const;
    // The directory the engine watches: the folder's settings directory, or while that is missing the nearest
    // directory above it that exists; empty when nothing is watched.
    QString watchedDirectory() const { return m_watchedDirectory; }

    // Turns sync on with the chosen folder, asking which side wins when the folder already holds our settings.
    // Cancelling that question leaves everything as it was, the folder included.
    void enable(const QString& folder);
    // Stores false under enabledKey and restarts: the sync stops watching and its status becomes off.
    void turnOff();
    void syncNow();
    void readFolder();
    void writeFolder();
    // Rebuilds the re-read timer and the folder watch for the state of this moment; turning sync off is storing
    // false under enabledKey and restarting.
    void restart();

    ExistingSettingsQuestion existingSettingsQuestion() const;

    // The status line of the settings window, with the date relative to `now` in the given ICU locale.
    static QString statusText(const Status& status, Date now, const QString& locale);
    static QString relativeDateText(Date date, Date now, const QString& locale);

Q_SIGNALS:
    void statusChanged();
    void folderChanged();

private:
    // A change made here that the file does not hold yet.
    struct UnwrittenChange
    {
        std::optional<JsonValue> before; // the value the change started from
        // When a write that should have carried it failed; absent while its write is still waiting.
        std::optional<Date> failedAt;
    };

    void settingsDidChange();
    void scheduleWrite();
    std::optional<QString> resolveFolder() const;
    void storeFolder(const QString& folder);
    void restoreFolderPath(const std::optional<QString>& path);
    JsonObject snapshot() const;
    void apply(const JsonObject& root, const QSet<QString>& keep);
    void takeNewerVersion(const JsonObject& root, Date modified);
    bool takeVersion(const JsonObject& root, Date modified);
    bool mergeConcurrentVersion(const JsonObject& root);
    std::optional<files::WriteOutcome> writeOnce();
    QSet<QString> changesThatStay(const JsonObject& root, Date modified);
    bool hasFailedChanges() const;
    void writeFailed(const Status& status);
    void watchFolder();
    std::optional<Date> lastModified() const;
    void setLastModified(Date date);
    QString syncId();
    void setStatus(const Status& status);
    void setFolder(const std::optional<QString>& folder);
    void turnOnAfterForgettingLastVersion();
    void stopWatching();

    Scheduler& m_scheduler;
    const Clock& m_clock;
    AskAboutExistingSettings m_ask;

    Status m_status;
    std::optional<QString> m_folder;
    QString m_appId;
    QString m_appName;
    std::vector<SyncedSetting> m_settings;
    std::function<void()> m_onApply;
    Defaults* m_defaults = nullptr;
    QMetaObject::Connection m_defaultsConnection;
    JsonObject m_lastSnapshot;
    // By snapshot key, the changes made here since the last version this computer wrote. A newer version from
    // another computer does not undo them while their write waits; once a write failed, the newest change wins.
    std::map<QString, UnwrittenChange> m_unwritten;
    // The changes the last write of this computer carried, until a later version settles them: a version written
    // elsewhere in the same second may have taken the file's place without them.
    std::map<QString, UnwrittenChange> m_carried;
    bool m_isApplying = false;
    Scheduler::TimerId m_pendingWrite = 0;
    Scheduler::TimerId m_timer = 0;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QString m_watchedDirectory;
};

} // namespace zv
