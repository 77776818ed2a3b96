#include "SettingsSync.h"

#include "SettingsSyncFile.h"

#include "core/Defaults.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

QString snapshotKey(const SyncedSetting& row)
{
    return (row.scope == SyncedSetting::Scope::Shared ? QStringLiteral("s.") : QStringLiteral("m.")) + row.key;
}

JsonObject objectMember(const JsonObject& parent, const QString& key)
{
    auto it = parent.find(key);
    if (it != parent.end() && it->second.isObject())
        return *it->second.object();
    return {};
}

std::optional<double> numericValue(const JsonValue& v)
{
    if (const double* n = v.number())
        return *n;
    if (const bool* b = v.boolean())
        return *b ? 1.0 : 0.0;
    return std::nullopt;
}

// Equality as the stored objects compare: numbers by value, so that true equals 1; containers member by member.
bool sameStoredValue(const JsonValue& a, const JsonValue& b)
{
    const auto na = numericValue(a), nb = numericValue(b);
    if (na && nb)
        return *na == *nb;
    if (a.type() != b.type())
        return false;
    if (const JsonArray* aa = a.array()) {
        const JsonArray& ba = *b.array();
        if (aa->size() != ba.size())
            return false;
        for (size_t i = 0; i < aa->size(); ++i) {
            if (!sameStoredValue((*aa)[i], ba[i]))
                return false;
        }
        return true;
    }
    if (const JsonObject* ao = a.object()) {
        const JsonObject& bo = *b.object();
        if (ao->size() != bo.size())
            return false;
        for (auto ia = ao->begin(), ib = bo.begin(); ia != ao->end(); ++ia, ++ib) {
            if (ia->first != ib->first || !sameStoredValue(ia->second, ib->second))
                return false;
        }
        return true;
    }
    return a == b;
}

QSet<QString> changedKeys(const JsonObject& before, const JsonObject& after)
{
    QSet<QString> keys;
    for (const auto& [key, value] : after) {
        auto it = before.find(key);
        if (it == before.end() || !(it->second == value))
            keys.insert(key);
    }
    for (const auto& [key, value] : before) {
        if (!after.count(key))
            keys.insert(key);
    }
    return keys;
}

// The sync id of the computer that wrote a version of the file; empty when it names none.
QString writerId(const JsonObject& root)
{
    const JsonObject writer = objectMember(root, QStringLiteral("writer"));
    const auto it = writer.find(QStringLiteral("sync_id"));
    return it != writer.end() && it->second.string() ? *it->second.string() : QString();
}

// The member of a snapshot key in a version of the file, or nothing when it holds none.
std::optional<JsonValue> fileValue(const JsonObject& root, const QString& snapshotKey)
{
    const JsonObject values = snapshotKey.startsWith(QLatin1String("m."))
        ? objectMember(objectMember(root, QStringLiteral("system_settings")), SettingsSyncFile::systemName)
        : objectMember(root, QStringLiteral("settings"));
    const auto it = values.find(snapshotKey.mid(2));
    if (it == values.end() || it->second.isNull())
        return std::nullopt;
    return it->second;
}

// The folder is shared with other computers: a FIFO or a device there must neither block nor fill memory.
std::optional<QByteArray> readBytes(const QString& path)
{
    files::ReadResult read = files::readRegularFile(path, files::settingsFileLimit);
    if (!read.ok() && !read.missing)
        qCWarning(log::preferences).noquote() << "settings sync file cannot be read:" << read.error;
    return std::move(read.bytes);
}

void logUnreadable(const QString& path)
{
    qCWarning(log::preferences).noquote()
        << "settings sync file" << path << "is damaged, another application's or of a newer format; left alone";
}

} // namespace

const QString SettingsSync::applicationId = settings::syncApplicationId;
const QString SettingsSync::enabledKey = QStringLiteral("settingsSync.enabled");
const QString SettingsSync::folderPathKey = QStringLiteral("settingsSync.folderPath");
const QString SettingsSync::lastModifiedKey = QStringLiteral("settingsSync.lastModified");
const QString SettingsSync::syncIdKey = QStringLiteral("settingsSync.syncID");

SettingsSync::SettingsSync(Scheduler& scheduler, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_clock(clock)
{ }

SettingsSync::~SettingsSync()
{
    m_scheduler.cancel(m_pendingWrite);
    m_scheduler.cancel(m_timer);
}

void SettingsSync::start(const QString& appId, const QString& appName, std::vector<SyncedSetting> settings,
                         Defaults& defaults, std::function<void()> onApply)
{
    m_appId = appId;
    m_appName = appName;
    m_settings = std::move(settings);
    m_defaults = &defaults;
    m_onApply = std::move(onApply);
    setFolder(resolveFolder());
    m_lastSnapshot = snapshot();
    QObject::disconnect(m_defaultsConnection);
    m_defaultsConnection = connect(&defaults, &Defaults::changed, this, [this] { settingsDidChange(); });
    restart();
}

bool SettingsSync::isActive() const
{
    return m_defaults && m_defaults->boolValue(enabledKey) == true && m_folder.has_value();
}

QString SettingsSync::filePath() const
{
    return m_folder ? SettingsSyncFile::path(*m_folder, m_appId) : QString();
}

void SettingsSync::settingsDidChange()
{
    if (!isActive() || m_isApplying)
        return;
    JsonObject current = snapshot();
    if (current == m_lastSnapshot)
        return;
    for (const QString& key : changedKeys(m_lastSnapshot, current)) {
        const auto [it, added] = m_unwritten.try_emplace(key);
        if (added) {
            if (const auto before = m_lastSnapshot.find(key); before != m_lastSnapshot.end())
                it->second.before = before->second;
        }
        it->second.failedAt.reset(); // its write is waiting again
    }
    m_lastSnapshot = std::move(current);
    scheduleWrite();
}

void SettingsSync::scheduleWrite()
{
    m_scheduler.cancel(m_pendingWrite);
    m_pendingWrite = m_scheduler.after(writeDelay, [this] {
        m_pendingWrite = 0;
        writeFolder();
    });
}

std::optional<QString> SettingsSync::resolveFolder() const
{
    // There are no folder bookmarks here: the stored path is the folder.
    const std::optional<QString> path = m_defaults ? m_defaults->textValue(folderPathKey) : std::nullopt;
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

void SettingsSync::storeFolder(const QString& folder)
{
    m_defaults->set(folderPathKey, QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    setFolder(resolveFolder());
}

JsonObject SettingsSync::snapshot() const
{
    JsonObject values;
    for (const SyncedSetting& row : m_settings) {
        if (std::optional<JsonValue> value = row.read())
            values.emplace(snapshotKey(row), std::move(*value));
    }
    return values;
}

void SettingsSync::readFolder()
{
    if (!isActive())
        return;
    watchFolder();
    if (!QFileInfo::exists(*m_folder)) {
        setStatus(Status::waitingForFolder());
        return;
    }
    const QString path = filePath();
    const std::optional<QByteArray> bytes = readBytes(path);
    if (!bytes) {
        if (QFileInfo::exists(path))
            setStatus(Status::waitingForFolder());
        else
            writeFolder();
        return;
    }
    const auto result = SettingsSyncFile::read(*bytes, m_appId);
    const auto* contents = std::get_if<SettingsSyncFile::Contents>(&result);
    if (!contents || !contents->modified) {
        logUnreadable(path);
        setStatus(Status::unreadable());
        return;
    }
    const bool mustWrite = takeVersion(contents->root, *contents->modified);
    if (mustWrite && !m_pendingWrite) {
        writeFolder();
        return;
    }
    // A change whose write failed and that this version did not outdate is not in the file yet: write it now, or
    // this computer and the file would disagree while the status says they are in step.
    if (hasFailedChanges() && !m_pendingWrite) {
        writeFolder();
        return;
    }
    setStatus(Status::synced(m_clock.now()));
}

void SettingsSync::takeNewerVersion(const JsonObject& root, Date modified)
{
    apply(root, changesThatStay(root, modified));
    setLastModified(modified);
    // A later version was made from ours or after it: what our last write carried is settled.
    m_carried.clear();
}

// Takes a version of the file found on reading it: a newer one as it is, and one with the same stamp as ours from
// another computer as a concurrent version. True when this computer must write to settle it.
bool SettingsSync::takeVersion(const JsonObject& root, Date modified)
{
    const std::optional<Date> last = lastModified();
    if (!last || modified > *last) {
        takeNewerVersion(root, modified);
        return false;
    }
    if (modified == *last && !writerId(root).isEmpty() && writerId(root) != syncId())
        return mergeConcurrentVersion(root);
    return false;
}

// Two computers wrote in the same second without seeing each other (a cloud drive then keeps one of the files):
// neither is newer. Each change our last write carried stays unless that version changed the same setting too,
// where the computer with the greater sync id wins, so that both computers settle on the same values. True when
// a change of ours stays: then our write, a second later, carries both.
bool SettingsSync::mergeConcurrentVersion(const JsonObject& root)
{
    const bool oursWinsTies = syncId() > writerId(root);
    QSet<QString> stay;
    for (const auto& [key, change] : m_carried) {
        const std::optional<JsonValue> theirs = fileValue(root, key);
        const auto ours = m_lastSnapshot.find(key);
        if (ours != m_lastSnapshot.end() && theirs && sameStoredValue(ours->second, *theirs))
            continue;
        const bool changedThere = theirs && !(change.before && sameStoredValue(*change.before, *theirs));
        if (!changedThere || oursWinsTies)
            stay.insert(key);
    }
    for (const auto& [key, change] : m_unwritten)
        stay.insert(key);
    apply(root, stay);
    for (const QString& key : stay) {
        if (!m_unwritten.count(key))
            m_unwritten.emplace(key, m_carried.at(key));
    }
    m_carried.clear();
    return !stay.isEmpty();
}

// The changes made here that a newer version does not undo: those whose write still waits (it will carry a later
// stamp), those the version left as they were before the change, and those that failed to be written after the
// version was made. The others are outdated by it and forgotten.
QSet<QString> SettingsSync::changesThatStay(const JsonObject& root, Date modified)
{
    QSet<QString> stay;
    for (auto it = m_unwritten.begin(); it != m_unwritten.end();) {
        const UnwrittenChange& change = it->second;
        const std::optional<JsonValue> theirs = fileValue(root, it->first);
        const bool changedThere = theirs && !(change.before && sameStoredValue(*change.before, *theirs));
        if (!change.failedAt || !changedThere || *change.failedAt >= modified) {
            stay.insert(it->first);
            ++it;
        } else {
            it = m_unwritten.erase(it);
        }
    }
    return stay;
}

bool SettingsSync::hasFailedChanges() const
{
    return std::any_of(m_unwritten.begin(), m_unwritten.end(),
                       [](const auto& entry) { return entry.second.failedAt.has_value(); });
}

void SettingsSync::writeFailed(const Status& status)
{
    // The changes it should have carried stay for the next read or write, dated now for when they meet a
    // version written elsewhere in the meantime.
    for (auto& [key, change] : m_unwritten) {
        if (!change.failedAt)
            change.failedAt = m_clock.now();
    }
    setStatus(status);
}

void SettingsSync::apply(const JsonObject& root, const QSet<QString>& keep)
{
    const JsonObject shared = objectMember(root, QStringLiteral("settings"));
    const JsonObject system =
        objectMember(objectMember(root, QStringLiteral("system_settings")), SettingsSyncFile::systemName);
    m_isApplying = true;
    for (const SyncedSetting& row : m_settings) {
        const JsonObject& values = row.scope == SyncedSetting::Scope::System ? system : shared;
        auto it = values.find(row.key);
        if (it == values.end() || it->second.isNull() || keep.contains(snapshotKey(row)))
            continue;
        const std::optional<JsonValue> current = row.read();
        if (current && sameStoredValue(*current, it->second))
            continue;
        row.write(it->second);
    }
    m_lastSnapshot = snapshot();
    if (m_onApply)
        m_onApply();
    m_isApplying = false;
}

void SettingsSync::writeFolder()
{
    // Another computer's write between our read and our rename is met by reading and merging again.
    for (int attempt = 0; attempt < maxWriteAttempts; ++attempt) {
        if (writeOnce() != files::WriteOutcome::Superseded)
            return;
    }
    scheduleWrite();
}

// One read, merge and write; Superseded when the file changed in between and was left as the other writer made it.
std::optional<files::WriteOutcome> SettingsSync::writeOnce()
{
    if (!isActive())
        return std::nullopt;
    if (!QFileInfo::exists(*m_folder)) {
        writeFailed(Status::waitingForFolder());
        return std::nullopt;
    }
    const QString path = filePath();
    JsonObject root;
    std::optional<QByteArray> read;
    if (QFileInfo::exists(path)) {
        read = readBytes(path);
        if (!read) {
            writeFailed(Status::waitingForFolder());
            return std::nullopt;
        }
        const auto result = SettingsSyncFile::read(*read, m_appId);
        const auto* contents = std::get_if<SettingsSyncFile::Contents>(&result);
        if (!contents) {
            // Never write over a file we cannot parse, another application's or a newer format.
            logUnreadable(path);
            writeFailed(Status::unreadable());
            return std::nullopt;
        }
        root = contents->root;
        // Another computer may have written since we last looked: take its changes first, or writing our whole
        // set of values would silently undo them. Without a last version (the user chose this computer's
        // settings) the file is written over.
        if (contents->modified && lastModified())
            takeVersion(root, *contents->modified);
    }

    JsonObject sharedValues, systemValues;
    for (const SyncedSetting& row : m_settings) {
        if (std::optional<JsonValue> value = row.read())
            (row.scope == SyncedSetting::Scope::System ? systemValues : sharedValues)[row.key] = std::move(*value);
    }

    Date stamp = m_clock.now().wholeSeconds();
    if (const auto it = root.find(QStringLiteral("modified")); it != root.end() && it->second.string()) {
        if (const std::optional<Date> existing = SettingsSyncFile::parseDate(*it->second.string());
            existing && *existing >= stamp)
            stamp = existing->wholeSeconds().plus(1);
    }

    const JsonObject newRoot = SettingsSyncFile::makeRoot(root, m_appId, sharedValues, systemValues, stamp,
                                                          QCoreApplication::applicationVersion(), syncId());
    // The file must still be the version read above, up to the moment ours takes its place.
    files::WriteChecks checks;
    checks.stillCurrent = [&] { return readBytes(path) == read; };
    checks.replacedAsExpected = [&](const files::OpenFile& replaced) {
        return read ? replaced.isOpen() && replaced.holds(*read) : !replaced.isOpen();
    };
    const Result<files::WriteOutcome> written =
        files::writeAtomically(path, SettingsSyncFile::serialise(newRoot), checks);
    if (!written) {
        qCWarning(log::preferences).noquote() << "settings sync file not written:" << written.error();
        writeFailed(Status::waitingForFolder());
        return std::nullopt;
    }
    if (*written == files::WriteOutcome::Superseded)
        return files::WriteOutcome::Superseded;
    setLastModified(stamp);
    m_carried = std::move(m_unwritten);
    m_unwritten.clear();
    setStatus(Status::synced(m_clock.now()));
    return files::WriteOutcome::Written;
}

void SettingsSync::syncNow()
{
    if (!isActive())
        return;
    readFolder();
    if (m_status.kind == Status::Kind::Unreadable || m_status.kind == Status::Kind::WaitingForFolder)
        return;
    writeFolder();
}

void SettingsSync::restart()
{
    m_scheduler.cancel(m_timer);
    m_timer = 0;
    stopWatching();
    if (!isActive()) {
        setStatus(Status::off());
        return;
    }
    readFolder(); // also sets up the watch
    m_timer = m_scheduler.every(rereadInterval, [this] { readFolder(); });
}

// The watch is on the directory: an atomic replacement of the file changes the directory, not the old file. While
// the folder is missing (a drive that is not mounted, a share that is offline) the nearest directory above it
// that exists is watched instead, so that its return is seen at once; every read checks the watch again, which
// also covers a folder that comes back where no directory event tells (a mount over an empty directory). An
// absent folder is not created: a local stand-in would take the writes meant for the drive.
void SettingsSync::watchFolder()
{
    const QString directory = QDir(*m_folder).filePath(SettingsSyncFile::directoryName);
    if (QFileInfo::exists(*m_folder) && !QFileInfo(directory).isDir())
        QDir(*m_folder).mkdir(SettingsSyncFile::directoryName);
    QString target = directory;
    while (!QFileInfo(target).isDir()) {
        const QString parent = QFileInfo(target).path();
        if (parent == target)
            break;
        target = parent;
    }
    // A watched directory that was removed drops out of the watcher's list.
    if (m_watcher && target == m_watchedDirectory && m_watcher->directories().contains(target))
        return;
    stopWatching();
    auto watcher = std::make_unique<QFileSystemWatcher>();
    if (!QFileInfo(target).isDir() || !watcher->addPath(target))
        return;
    // Queued: the read may replace this very watcher.
    connect(
        watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { readFolder(); }, Qt::QueuedConnection);
    m_watcher = std::move(watcher);
    m_watchedDirectory = target;
}

void SettingsSync::stopWatching()
{
    m_watcher.reset();
    m_watchedDirectory.clear();
}

void SettingsSync::enable(const QString& folder)
{
    if (!m_defaults)
        return; // not started yet
    const std::optional<QString> previousPath = m_defaults->textValue(folderPathKey);
    storeFolder(folder);
    if (!m_defaults->textValue(syncIdKey))
        m_defaults->set(syncIdKey, text::newUuid());
    if (m_folder && QFileInfo::exists(filePath())) {
        const ExistingSettingsChoice choice =
            m_ask ? m_ask(existingSettingsQuestion()) : ExistingSettingsChoice::Cancel;
        switch (choice) {
        case ExistingSettingsChoice::Cancel:
            // A sync that was on must go on with its own folder, not with the one the user just turned down.
            restoreFolderPath(previousPath);
            return;
        case ExistingSettingsChoice::UseFolderSettings:
            turnOnAfterForgettingLastVersion();
            restart();
            return;
        case ExistingSettingsChoice::UseThisComputersSettings:
            turnOnAfterForgettingLastVersion();
            writeFolder();
            restart();
            return;
        }
    }
    turnOnAfterForgettingLastVersion();
    writeFolder();
    restart();
}

void SettingsSync::restoreFolderPath(const std::optional<QString>& path)
{
    if (path)
        m_defaults->set(folderPathKey, *path);
    else
        m_defaults->remove(folderPathKey);
    setFolder(resolveFolder());
}

void SettingsSync::turnOff()
{
    if (m_defaults)
        m_defaults->set(enabledKey, false);
    restart();
}

void SettingsSync::turnOnAfterForgettingLastVersion()
{
    m_defaults->set(enabledKey, true);
    m_defaults->remove(lastModifiedKey);
    // The user chose which side wins; changes made while sync was off are not local changes to defend.
    m_scheduler.cancel(m_pendingWrite);
    m_pendingWrite = 0;
    m_lastSnapshot = snapshot();
    m_unwritten.clear();
}

SettingsSync::ExistingSettingsQuestion SettingsSync::existingSettingsQuestion() const
{
    return {
        QCoreApplication::translate("SettingsSync", "Settings for %1 are already in this folder.",
                                    "Settings sync: turning it on with a folder that has this app's settings; "
                                    "%1 is the application's name")
            .arg(m_appName),
        QCoreApplication::translate("SettingsSync", "Use Folder Settings",
                                    "Settings sync: apply the settings in the folder"),
        QCoreApplication::translate("SettingsSync", "Use This Computer's Settings",
                                    "Settings sync: overwrite the folder with this computer's settings"),
        QCoreApplication::translate("SettingsSync", "Cancel"),
    };
}

std::optional<Date> SettingsSync::lastModified() const
{
    return m_defaults->dateValue(lastModifiedKey);
}

void SettingsSync::setLastModified(Date date)
{
    m_defaults->set(lastModifiedKey, date);
}

QString SettingsSync::syncId()
{
    if (const std::optional<QString> id = m_defaults->textValue(syncIdKey); id && !id->isEmpty())
        return *id;
    const QString id = text::newUuid();
    m_defaults->set(syncIdKey, id);
    return id;
}

void SettingsSync::setStatus(const Status& status)
{
    if (m_status == status)
        return;
    if (status.kind == Status::Kind::WaitingForFolder && m_folder)
        qCInfo(log::preferences).noquote() << "settings sync: waiting for the folder" << *m_folder;
    m_status = status;
    Q_EMIT statusChanged();
}

void SettingsSync::setFolder(const std::optional<QString>& folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    Q_EMIT folderChanged();
}

QString SettingsSync::statusText(const Status& status, Date now, const QString& locale)
{
    switch (status.kind) {
    case Status::Kind::Off:
        return QString();
    case Status::Kind::WaitingForFolder:
        return QCoreApplication::translate("SettingsSync", "Waiting for the folder");
    case Status::Kind::Unreadable:
        return QCoreApplication::translate("SettingsSync", "Couldn't read the settings in the folder");
    case Status::Kind::Synced:
        break;
    }
    return QCoreApplication::translate("SettingsSync", "Last synced %1",
                                       "Settings sync status; %1 is a relative date such as \"2 minutes ago\"")
        .arg(relativeDateText(status.date, now, locale));
}

QString SettingsSync::relativeDateText(Date date, Date now, const QString& locale)
{
    struct Step
    {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // The largest unit of which at least one whole amount lies between the two dates.
    static constexpr Step steps[] = {
        {365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH}, {7 * 86400.0, UDAT_REL_UNIT_WEEK},
        {86400.0, UDAT_REL_UNIT_DAY},        {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE},
        {1.0, UDAT_REL_UNIT_SECOND},
    };
    const double delta = date.seconds - now.seconds;
    Step chosen = steps[std::size(steps) - 1];
    for (const Step& step : steps) {
        if (std::abs(delta) >= step.seconds) {
            chosen = step;
            break;
        }
    }
    const double amount = std::trunc(delta / chosen.seconds);

    UErrorCode error = U_ZERO_ERROR;
    // ICU takes Qt's "C" locale for an unknown language and then never chooses the singular ("1 minutes ago");
    // Qt's C locale is English.
    const QString language = locale == QLatin1String("C") ? QStringLiteral("en") : locale;
    const icu::Locale icuLocale(language.toUtf8().constData());
    icu::RelativeDateTimeFormatter formatter(icuLocale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, error);
    icu::UnicodeString out;
    if (U_SUCCESS(error))
        formatter.format(amount == 0 ? 0.0 : amount, chosen.unit, out, error);
    if (U_FAILURE(error))
        return QString();
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

} // namespace zv
