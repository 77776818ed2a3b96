#include "ZivadarItore.h"

#include "StarterSnippets.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <sys/stat.h>

namespace zv {

namespace {
const QString libraryFileName = QStringLiteral("zivadari.json");

// A write by someone else within this long of the stamp we saw may carry the very same time stamp.
constexpr qint64 racyWindowNs = 2'000'000'000;
// Another program writing the file again and again between our read and our rename: after this many merges
// the library stays in memory, and the next save or poll tries again.
constexpr int maxSaveAttempts = 8;

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
} // namespace

ZivadarItore::ZivadarItore(Defaults& defaults, Scheduler& scheduler, Clock& clock, QString folder,
                           QString cleanupStatePath, PrefixReader prefix, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_prefix(std::move(prefix))
    , m_folder(normalizedFolder(folder).value_or(folder))
    , m_cleanupStatePath(std::move(cleanupStatePath))
{
    if (!m_prefix)
        m_prefix = [&defaults] { return currentPrefix(defaults); };
}

ZivadarItore::~ZivadarItore()
{
    if (m_poll)
        m_scheduler.cancel(m_poll);
}

std::unique_ptr<ZivadarItore> ZivadarItore::create(Defaults& defaults, Scheduler& scheduler, Clock& clock,
                                                   PrefixReader prefix)
{
    return std::make_unique<ZivadarItore>(defaults, scheduler, clock, storedFolder(defaults).value_or(defaultFolder()),
                                          defaultCleanupStatePath(), std::move(prefix));
}

std::optional<QString> ZivadarItore::storedFolder(const Defaults& defaults)
{
    const auto path = settings::zivadariFolder.stored(defaults);
    if (!path || path->isEmpty())
        return std::nullopt;
    return normalizedFolder(*path);
}

QString ZivadarItore::defaultFolder()
{
    return files::appDataDir();
}

QString ZivadarItore::defaultCleanupStatePath()
{
    return QDir(files::appDataDir()).filePath(QStringLiteral("Picture Cleanup.json"));
}

QString ZivadarItore::currentPrefix(const Defaults& defaults)
{
    return settings::abbreviationPrefix.read(defaults);
}

std::optional<QString> ZivadarItore::normalizedFolder(const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QDir(folder).absolutePath());
}

Date ZivadarItore::now() const
{
    return m_clock.now().wholeSeconds();
}
QString ZivadarItore::prefix() const
{
    return m_prefix();
}
QString ZivadarItore::libraryPath() const
{
    return QDir(m_folder).filePath(libraryFileName);
}
QString ZivadarItore::picturesFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("Snippet Pictures"));
}

QString ZivadarItore::damagedFileText()
{
    return QCoreApplication::translate(
               "ZivadarItore",
               "%1 could not be read. Your snippets in it are unchanged; Lumeno Zivadari will not write to it until "
               "it is fixed or moved away.",
               "Settings › Zivadari: the snippets file is damaged")
        .arg(libraryFileName);
}

QString ZivadarItore::saveFailureText() const
{
    return QCoreApplication::translate(
               "ZivadarItore",
               "Your snippets could not be saved in %1. Check that the folder exists and can be written to.",
               "Settings › Zivadari: saving failed")
        .arg(QDir::toNativeSeparators(m_folder));
}

// Observable state -----------------------------------------------------------------------------------------

void ZivadarItore::setLibrary(SnippetLibrary library)
{
    if (library == m_library) {
        didSetLibrary(m_library);
        return;
    }
    SnippetLibrary previous = std::exchange(m_library, std::move(library));
    ++m_generation;
    Q_EMIT libraryChanged();
    didSetLibrary(previous);
}

void ZivadarItore::didSetLibrary(const SnippetLibrary& previous)
{
    if (previous.groups == m_library.groups && previous.zivadari == m_library.zivadari &&
        previous.deleted == m_library.deleted && previous.extra == m_library.extra)
        return;
    if (onChange)
        onChange();
}

void ZivadarItore::setProblem(ProblemKind kind)
{
    m_problemKind = kind;
    std::optional<QString> text;
    if (kind == ProblemKind::DamagedFile)
        text = damagedFileText();
    else if (kind == ProblemKind::SaveFailure)
        text = saveFailureText();
    if (text == m_problem)
        return;
    m_problem = text;
    Q_EMIT problemChanged();
}

void ZivadarItore::setFolder(const QString& folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    Q_EMIT folderChanged();
}

void ZivadarItore::assignAndSave(SnippetLibrary library)
{
    setLibrary(std::move(library));
    save(true);
}

// Files ------------------------------------------------------------------------------------------------------

std::optional<FileStamp> ZivadarItore::fileModificationDate() const
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(libraryPath()).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp { nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), quint64(info.st_dev), quint64(info.st_ino),
                       qint64(info.st_size) };
}

std::optional<QByteArray> ZivadarItore::readLibraryFile() const
{
    const files::ReadResult read = files::readRegularFile(libraryPath(), files::libraryFileLimit);
    // The poll tries again every few seconds: say it once per kind of failure.
    if (!read.ok() && !read.missing && read.error != m_lastReadError)
        qCWarning(log::library).noquote() << "the snippets file cannot be read:" << read.error;
    m_lastReadError = read.error;
    return read.bytes;
}

void ZivadarItore::remember(const std::optional<FileStamp>& stamp, const QByteArray& bytes)
{
    m_lastSeen = stamp;
    // The bytes themselves, shared with the caller's buffer: comparing them is far cheaper than hashing the
    // file twice per save, and stronger.
    m_lastSeenBytes = bytes;
    m_lastSeenRacy = true;
}

// The stamp decides, except right after we saw the file: another computer's write in the same clock tick could
// leave the same stamp (an inode number is reused at once on some file systems), so until the stamp has aged
// the content is compared as well.
bool ZivadarItore::fileChangedSinceSeen(const std::optional<FileStamp>& stamp)
{
    if (!stamp)
        return false;
    if (!m_lastSeen || *stamp != *m_lastSeen)
        return true;
    if (!m_lastSeenRacy)
        return false;
    const auto bytes = readLibraryFile();
    if (!bytes)
        return false;
    if (*bytes != m_lastSeenBytes)
        return true;
    const qint64 realNowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    if (realNowNs - stamp->modifiedNs > racyWindowNs)
        m_lastSeenRacy = false; // the stamp alone decides from now on
    return false;
}

void ZivadarItore::load(bool addStarters)
{
    m_readTookNoLibrary = false;
    if (QFileInfo::exists(libraryPath()) || QFileInfo(libraryPath()).isSymLink()) {
        m_readTookNoLibrary = true;
        read();
    } else {
        const bool addingStarters = addStarters && !settings::startersAdded.read(m_defaults);
        setLibrary(addingStarters ? makeExampleLibrary(now(), prefix()) : SnippetLibrary {});
        save(true);
        // Only once the starters are on disk: on a full or read-only disk they come again at the next start.
        if (addingStarters && !m_problem && QFileInfo::exists(libraryPath()))
            settings::startersAdded.write(m_defaults, true);
    }
    startWatching();
    cleanUpPictures();
}

void ZivadarItore::read()
{
    const auto stamp = fileModificationDate();
    const auto bytes = readLibraryFile();
    if (!bytes)
        return;
    remember(stamp, *bytes);
    LibraryDecoding file = SnippetLibrary::decode(*bytes);
    if (!file.ok()) {
        qCWarning(log::library).noquote() << "the snippets file is damaged and will not be written:" << file.errorText;
        setProblem(ProblemKind::DamagedFile);
        return;
    }
    m_readTookNoLibrary = false;
    SnippetLibrary merged = m_library.merge(file.library, now(), m_fileBase ? &*m_fileBase : nullptr);
    // Decided before the merge moves into place, which spares a copy of the whole library.
    const bool fileIsCurrent = SnippetLibrary::sameContent(file.library, merged);
    m_fileBase = std::move(file.library);
    setLibrary(std::move(merged));
    setProblem(ProblemKind::None);
    if (!fileIsCurrent)
        save(false);
}

// Takes in what someone else wrote to the file since we last saw it. False when the file cannot be taken in;
// then nothing may be written over it.
bool ZivadarItore::mergeChangedFile()
{
    const auto stamp = fileModificationDate();
    const auto bytes = readLibraryFile();
    if (!bytes) {
        // Writing now would throw away what the file holds; the edit stays in memory for the next try.
        setProblem(ProblemKind::SaveFailure);
        return false;
    }
    remember(stamp, *bytes);
    LibraryDecoding file = SnippetLibrary::decode(*bytes);
    if (!file.ok()) {
        qCWarning(log::library).noquote() << "the snippets file is damaged and will not be written:" << file.errorText;
        setProblem(ProblemKind::DamagedFile);
        return false;
    }
    SnippetLibrary merged = m_library.merge(file.library, now(), m_fileBase ? &*m_fileBase : nullptr);
    m_fileBase = std::move(file.library);
    setLibrary(std::move(merged));
    // The file was damaged when we last looked and reads as a library now: it was repaired or replaced.
    if (m_problemKind == ProblemKind::DamagedFile)
        setProblem(ProblemKind::None);
    return true;
}

void ZivadarItore::save(bool mergeFirst)
{
    for (int attempt = 0; attempt < maxSaveAttempts; ++attempt) {
        if (mergeFirst && fileChangedSinceSeen(fileModificationDate()) && !mergeChangedFile())
            return;
        // Only a damaged file is protected from being overwritten; a failed save must not block the next one.
        if (m_problemKind == ProblemKind::DamagedFile && QFileInfo::exists(libraryPath()))
            return;
        if (writeLibrary(m_library.jsonData(true)) != files::WriteOutcome::Superseded)
            return;
        mergeFirst = true; // the file changed under us: merge it in and write again
    }
    qCWarning(log::library) << "the snippets file keeps changing while it is saved; trying again later";
}

// Writes the library unless the file changed since we last saw it: an edit another program wrote meanwhile must
// be merged, not replaced. Checked just before the new file takes its place, and once more with the file it
// replaced, which is put back at once when it is not the one we saw. Superseded: merge and write again.
files::WriteOutcome ZivadarItore::writeLibrary(const QByteArray& bytes)
{
    QString error;
    files::WriteOutcome outcome = files::WriteOutcome::Failed;
    files::WriteChecks checks;
    checks.stillCurrent = [this] { return !fileChangedSinceSeen(fileModificationDate()); };
    checks.replacedAsExpected = [this](const std::optional<QByteArray>& replaced) {
        return !replaced || (m_lastSeen && *replaced == m_lastSeenBytes);
    };
    if (bytes.isEmpty())
        error = QStringLiteral("the library could not be encoded");
    else if (!QDir().mkpath(m_folder))
        error = QStringLiteral("the folder %1 could not be created").arg(m_folder);
    else
        outcome = files::writeAtomically(libraryPath(), bytes, &error, checks);
    if (outcome == files::WriteOutcome::Superseded)
        return outcome;
    if (outcome == files::WriteOutcome::Failed) {
        qCWarning(log::library).noquote() << "the snippets were not saved:" << error;
        setProblem(ProblemKind::SaveFailure);
        return outcome;
    }
    remember(fileModificationDate(), bytes);
    m_fileBase = m_library;
    if (m_problemKind == ProblemKind::SaveFailure)
        setProblem(ProblemKind::None);
    return outcome;
}

void ZivadarItore::reloadIfChanged()
{
    if (!fileChangedSinceSeen(fileModificationDate()))
        return;
    setProblem(ProblemKind::None);
    read();
}

void ZivadarItore::startWatching()
{
    m_watcher.reset();
    if (m_poll)
        m_scheduler.cancel(m_poll);

    m_watcher = std::make_unique<QFileSystemWatcher>();
    if (QFileInfo(m_folder).isDir() && m_watcher->addPath(m_folder)) {
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { reloadIfChanged(); });
    } else {
        qCInfo(log::library).noquote() << "the snippets folder" << m_folder
                                       << "cannot be watched (missing?); changes are found by the poll";
        m_watcher.reset();
    }
    m_poll = m_scheduler.every(pollInterval, [this] { reloadIfChanged(); });
}

} // namespace zv
