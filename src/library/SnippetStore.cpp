#include "SnippetStore.h"

#include "LibraryEditing.h"
#include "LibraryMerge.h"
#include "LibraryPreread.h"
#include "StarterSnippets.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "core/Settings.h"
#include "core/Text.h"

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
const QString picturesFolderName = QStringLiteral("Snippet Pictures");

// A write by someone else within this long of the stamp we saw may carry the very same time stamp.
constexpr qint64 racyWindowNs = 2'000'000'000;
// Another program writing the file again and again between our read and our rename: after this many merges
// the library stays in memory, and the next save or poll tries again.
constexpr int maxSaveAttempts = 8;

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A copy of the library read; an early reading brings one made on its worker.
SnippetLibrary copyOf(const SnippetLibrary& library, LibraryFileReading* early)
{
    if (early && early->copy)
        return *std::exchange(early->copy, std::nullopt);
    return library;
}
} // namespace

SnippetStore::SnippetStore(Defaults& defaults, Scheduler& scheduler, Clock& clock, QString folder,
                           QString cleanupStatePath, PrefixReader prefix, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_prefix(std::move(prefix))
    , m_folder(normalizedFolder(folder).value_or(folder))
    , m_pictures(QDir(m_folder).filePath(picturesFolderName), std::move(cleanupStatePath))
{
    if (!m_prefix)
        m_prefix = [&defaults] { return currentPrefix(defaults); };
}

SnippetStore::~SnippetStore()
{
    if (m_poll)
        m_scheduler.cancel(m_poll);
}

std::unique_ptr<SnippetStore> SnippetStore::create(Defaults& defaults, Scheduler& scheduler, Clock& clock,
                                                   PrefixReader prefix)
{
    return std::make_unique<SnippetStore>(defaults, scheduler, clock, storedFolder(defaults).value_or(defaultFolder()),
                                          defaultCleanupStatePath(), std::move(prefix));
}

std::optional<QString> SnippetStore::storedFolder(const Defaults& defaults)
{
    return folderSetting(settings::zivadariFolder.stored(defaults));
}

std::optional<QString> SnippetStore::folderSetting(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return normalizedFolder(*stored);
}

QString SnippetStore::defaultFolder()
{
    return files::appDataDir();
}

QString SnippetStore::defaultCleanupStatePath()
{
    return QDir(files::appDataDir()).filePath(QStringLiteral("Picture Cleanup.json"));
}

QString SnippetStore::standardLibraryPath(const DefaultsMap& values)
{
    const QString folder = folderSetting(settings::zivadariFolder.stored(values)).value_or(defaultFolder());
    return QDir(normalizedFolder(folder).value_or(folder)).filePath(libraryFileName);
}

QString SnippetStore::currentPrefix(const Defaults& defaults)
{
    return settings::abbreviationPrefix.read(defaults);
}

std::optional<QString> SnippetStore::normalizedFolder(const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QDir(folder).absolutePath());
}

Date SnippetStore::now() const
{
    return m_clock.now().wholeSeconds();
}
QString SnippetStore::prefix() const
{
    return m_prefix();
}
QString SnippetStore::libraryPath() const
{
    return QDir(m_folder).filePath(libraryFileName);
}

QString SnippetStore::damagedFileText()
{
    return QCoreApplication::translate(
               "SnippetStore",
               "%1 could not be read. Your snippets in it are unchanged; Lumeno Zivadari will not write to it until "
               "it is fixed or moved away.",
               "Settings › Zivadari: the snippets file is damaged")
        .arg(libraryFileName);
}

QString SnippetStore::saveFailureText() const
{
    return QCoreApplication::translate(
               "SnippetStore",
               "Your snippets could not be saved in %1. Check that the folder exists and can be written to.",
               "Settings › Zivadari: saving failed")
        .arg(QDir::toNativeSeparators(m_folder));
}

// Observable state -----------------------------------------------------------------------------------------

void SnippetStore::setLibrary(SnippetLibrary library)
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

void SnippetStore::didSetLibrary(const SnippetLibrary& previous)
{
    if (previous.groups == m_library.groups && previous.snippets == m_library.snippets &&
        previous.deleted == m_library.deleted && previous.extra == m_library.extra)
        return;
    Q_EMIT contentChanged();
}

void SnippetStore::setProblem(ProblemKind kind)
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

void SnippetStore::setFolder(const QString& folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    m_pictures.setFolder(QDir(m_folder).filePath(picturesFolderName));
    Q_EMIT folderChanged();
}

void SnippetStore::assignAndSave(SnippetLibrary library)
{
    setLibrary(std::move(library));
    save(true);
}

// Files ------------------------------------------------------------------------------------------------------

FileStamp FileStamp::of(const struct stat& info)
{
    return FileStamp {nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), quint64(info.st_dev), quint64(info.st_ino),
                      qint64(info.st_size)};
}

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp::of(info);
}

std::optional<FileStamp> SnippetStore::fileModificationDate() const
{
    return FileStamp::of(libraryPath());
}

std::optional<QByteArray> SnippetStore::readLibraryFile() const
{
    const files::ReadResult read = files::readRegularFile(libraryPath(), files::libraryFileLimit);
    // The poll tries again every few seconds: say it once per kind of failure.
    if (!read.ok() && !read.missing && read.error != m_lastReadError)
        qCWarning(log::library).noquote() << "the snippets file cannot be read:" << read.error;
    m_lastReadError = read.error;
    return read.bytes;
}

void SnippetStore::remember(const std::optional<FileStamp>& stamp, const QByteArray& bytes)
{
    m_lastSeen = stamp;
    // The bytes themselves, shared with the caller's buffer: comparing them is far cheaper than hashing the
    // file twice per save, and stronger.
    m_lastSeenBytes = bytes;
    m_lastSeenRacy = true;
}

// The stamp decides, except right after we saw the file: a write in the same tick of the file system's clock
// leaves the time stamps as they were. Where the content's time stamp is older than the status change's, no write
// can hide so (see FileStamp::showsEveryLaterWrite); otherwise, until the stamp has aged, the content is compared.
bool SnippetStore::fileChangedSinceSeen(const std::optional<FileStamp>& stamp)
{
    if (!stamp)
        return false;
    if (!m_lastSeen || *stamp != *m_lastSeen)
        return true;
    if (!m_lastSeenRacy || m_lastSeen->showsEveryLaterWrite())
        return false;
    const files::OpenFile file = files::OpenFile::open(libraryPath());
    if (!file.isOpen())
        return false;
    if (!file.holds(m_lastSeenBytes))
        return true;
    const qint64 realNowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    if (realNowNs - stamp->modifiedNs > racyWindowNs)
        m_lastSeenRacy = false; // the stamp alone decides from now on
    return false;
}

void SnippetStore::load(bool addStarters, LibraryPreread* preread)
{
    std::optional<LibraryFileReading> early = preread ? preread->take(libraryPath()) : std::nullopt;
    m_readTookNoLibrary = false;
    if (early || QFileInfo::exists(libraryPath()) || QFileInfo(libraryPath()).isSymLink()) {
        m_readTookNoLibrary = true;
        readFile(early ? &*early : nullptr);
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

// What the file holds now, remembered as seen; nothing when it cannot be read. A damaged file is said once here
// and protected from being written over.
std::optional<LibraryDecoding> SnippetStore::readAndRemember(LibraryFileReading* early)
{
    const auto stamp = early ? early->stamp : fileModificationDate();
    const auto bytes = early ? std::optional(early->bytes) : readLibraryFile();
    if (!bytes)
        return std::nullopt;
    remember(stamp, *bytes);
    LibraryDecoding file = early ? std::move(early->decoding) : SnippetLibrary::decode(*bytes);
    if (!file.ok()) {
        qCWarning(log::library).noquote() << "the snippets file is damaged and will not be written:" << file.errorText;
        setProblem(ProblemKind::DamagedFile);
    }
    return file;
}

SnippetLibrary SnippetStore::mergedWithFile(const SnippetLibrary& file) const
{
    return m_library.merge(file, now(), m_fileBase ? &*m_fileBase : nullptr);
}

void SnippetStore::read()
{
    readFile(nullptr);
}

void SnippetStore::readFile(LibraryFileReading* early)
{
    std::optional<LibraryDecoding> file = readAndRemember(early);
    if (!file || !file->ok())
        return;
    m_readTookNoLibrary = false;
    // At start nothing is in memory yet, and a file as we write it merges into itself: taken as it is, which
    // spares the merge and the comparison of every snippet with itself.
    const bool settled = m_library.isEmpty() && LibraryMerge::isSettled(file->library, now());
    SnippetLibrary merged = settled ? copyOf(file->library, early) : mergedWithFile(file->library);
    // Decided before the merge moves into place, which spares a copy of the whole library.
    const bool fileIsCurrent = settled || SnippetLibrary::sameContent(file->library, merged);
    m_fileBase = std::move(file->library);
    m_written = {};
    setLibrary(std::move(merged));
    setProblem(ProblemKind::None);
    if (!fileIsCurrent)
        save(false);
}

// Takes in what someone else wrote to the file since we last saw it. False when the file cannot be taken in;
// then nothing may be written over it.
bool SnippetStore::mergeChangedFile()
{
    std::optional<LibraryDecoding> file = readAndRemember();
    if (!file) {
        // Writing now would throw away what the file holds; the edit stays in memory for the next try.
        setProblem(ProblemKind::SaveFailure);
        return false;
    }
    if (!file->ok())
        return false;
    SnippetLibrary merged = mergedWithFile(file->library);
    m_fileBase = std::move(file->library);
    m_written = {};
    setLibrary(std::move(merged));
    // The file was damaged when we last looked and reads as a library now: it was repaired or replaced.
    if (m_problemKind == ProblemKind::DamagedFile)
        setProblem(ProblemKind::None);
    return true;
}

void SnippetStore::save(bool mergeFirst)
{
    for (int attempt = 0; attempt < maxSaveAttempts; ++attempt) {
        if (mergeFirst && fileChangedSinceSeen(fileModificationDate()) && !mergeChangedFile())
            return;
        // Only a damaged file is protected from being overwritten; a failed save must not block the next one.
        if (m_problemKind == ProblemKind::DamagedFile && QFileInfo::exists(libraryPath()))
            return;
        const QByteArray bytes = encoded();
        // It describes the library in memory now, which changes in place: it serves again only once written.
        m_written.snippets = nullptr;
        const Result<files::WriteOutcome> outcome = writeLibrary(bytes);
        if (!outcome) {
            qCWarning(log::library).noquote() << "the snippets were not saved:" << outcome.error();
            setProblem(ProblemKind::SaveFailure);
            return;
        }
        if (*outcome == files::WriteOutcome::Written)
            return;
        mergeFirst = true; // the file changed under us: merge it in and write again
    }
    qCWarning(log::library) << "the snippets file keeps changing while it is saved; trying again later";
}

// Writes the library unless the file changed since we last saw it: an edit another program wrote meanwhile must
// be merged, not replaced. Checked just before the new file takes its place, and once more with the file it
// replaced, which is put back at once when it is not the one we saw. Superseded: merge and write again.
Result<files::WriteOutcome> SnippetStore::writeLibrary(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return Failure {QStringLiteral("the library could not be encoded")};
    if (!QDir().mkpath(m_folder))
        return Failure {QStringLiteral("the folder %1 could not be created").arg(m_folder)};
    files::WriteChecks checks;
    checks.stillCurrent = [this] { return !fileChangedSinceSeen(fileModificationDate()); };
    checks.replacedAsExpected = [this](const files::OpenFile& replaced) { return isLastSeen(replaced); };
    std::optional<struct stat> written;
    const Result<files::WriteOutcome> outcome = files::writeAtomically(libraryPath(), bytes, checks, &written);
    if (outcome && *outcome == files::WriteOutcome::Written)
        didWrite(bytes, written ? std::optional(FileStamp::of(*written)) : fileModificationDate());
    return outcome;
}

// The file a write replaced, now at a temporary name: the one last seen when its identity, size and content time
// are those seen and its stamp proved that no write could hide (its status change time moved with the exchange of
// names); otherwise when it holds the bytes seen. None that cannot be opened stands in the way.
bool SnippetStore::isLastSeen(const files::OpenFile& replaced) const
{
    if (!replaced.isOpen())
        return true;
    if (!m_lastSeen)
        return false;
    if (const auto info = replaced.status()) {
        const FileStamp stamp = FileStamp::of(*info);
        if (m_lastSeen->showsEveryLaterWrite() && stamp.device == m_lastSeen->device &&
            stamp.inode == m_lastSeen->inode && stamp.size == m_lastSeen->size &&
            stamp.modifiedNs == m_lastSeen->modifiedNs)
            return true;
    }
    return replaced.holds(m_lastSeenBytes);
}

// The library as the file's bytes. After an edit of one snippet in place since the last write (the form's
// keystrokes), that snippet alone is written and the rest copied from the last write; otherwise every snippet that
// is unchanged since is copied.
QByteArray SnippetStore::encoded()
{
    m_encodedAfresh.reset();
    if (m_written.snippets && onlyUpdatedSince(m_writtenGeneration)) {
        m_encodedAfresh = m_lastUpdate.index;
        return m_written.replacing(m_lastUpdate.index, m_library.snippets[m_lastUpdate.index]);
    }
    return m_library.jsonData(true, &m_written);
}

void SnippetStore::didWrite(const QByteArray& bytes, const std::optional<FileStamp>& stamp)
{
    remember(stamp, bytes);
    // The file's library was the last write's, and differs from this one in that snippet only.
    if (m_encodedAfresh)
        m_fileBase->snippets[*m_encodedAfresh] = m_library.snippets[*m_encodedAfresh];
    else
        takeAsFileBase(m_library);
    m_writtenGeneration = m_generation;
    m_written.snippets = &m_fileBase->snippets;
    if (m_problemKind == ProblemKind::SaveFailure)
        setProblem(ProblemKind::None);
}

namespace {
// The same values down to the same text buffers: a snippet that a save did not touch.
bool sharesAll(const Snippet& a, const Snippet& b)
{
    const auto same = [](const QString& x, const QString& y) {
        return x.constData() == y.constData() && x.size() == y.size();
    };
    return same(a.id, b.id) && same(a.name, b.name) && same(a.abbreviation, b.abbreviation) && same(a.text, b.text) &&
        a.group.has_value() == b.group.has_value() && (!a.group || same(*a.group, *b.group)) &&
        a.created == b.created && a.modified == b.modified && !a.rich && !b.rich && a.extra.empty() && b.extra.empty();
}
} // namespace

// After each write the file's library is the one in memory. Copying it whole touched every text of every
// snippet (their reference counts) on every keystroke; only the snippets that changed are copied.
void SnippetStore::takeAsFileBase(const SnippetLibrary& library)
{
    if (!m_fileBase || m_fileBase->snippets.size() != library.snippets.size()) {
        m_fileBase = library;
        return;
    }
    std::vector<Snippet>& base = m_fileBase->snippets;
    for (size_t i = 0; i < base.size(); ++i) {
        if (!sharesAll(base[i], library.snippets[i]))
            base[i] = library.snippets[i];
    }
    m_fileBase->groups = library.groups;
    m_fileBase->deleted = library.deleted;
    m_fileBase->extra = library.extra;
    m_fileBase->unreadGroups = library.unreadGroups;
    m_fileBase->unreadSnippets = library.unreadSnippets;
}

void SnippetStore::reloadIfChanged()
{
    if (!fileChangedSinceSeen(fileModificationDate()))
        return;
    setProblem(ProblemKind::None);
    read();
}

void SnippetStore::startWatching()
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

// The pictures of a file that did not read as a library may still be wanted: nothing is cleaned up then.
void SnippetStore::cleanUpPictures()
{
    if (m_readTookNoLibrary && QFileInfo::exists(libraryPath()))
        return;
    m_pictures.cleanUpPictures(m_library, now());
}

// Editing operations ---------------------------------------------------------------------------------------

std::optional<Snippet> SnippetStore::snippet(const QString& id) const
{
    if (const auto index = indexOf(id))
        return m_library.snippets[*index];
    return std::nullopt;
}

// The form asks for its one snippet several times per keystroke: the place where it was found last is tried
// before the whole library is searched.
std::optional<size_t> SnippetStore::indexOf(const QString& id) const
{
    const std::vector<Snippet>& snippets = m_library.snippets;
    if (m_lookupHint < snippets.size() && text::sameId(snippets[m_lookupHint].id, id))
        return m_lookupHint;
    const auto found =
        std::find_if(snippets.begin(), snippets.end(), [&](const Snippet& s) { return text::sameId(s.id, id); });
    if (found == snippets.end())
        return std::nullopt;
    m_lookupHint = size_t(found - snippets.begin());
    return m_lookupHint;
}

bool SnippetStore::onlyUpdatedSince(quint64 seen) const
{
    return m_lastUpdate.generation == m_generation && seen + 1 == m_generation;
}

QString SnippetStore::canonicalGroupID(const QString& id) const
{
    if (const SnippetGroup* g = m_library.group(id))
        return g->id;
    return text::upper(id);
}

Snippet SnippetStore::addSnippet(const std::optional<QString>& group)
{
    const Snippet snippet = LibraryEditing::newSnippet(m_library, group, prefix(), now());
    SnippetLibrary library = m_library;
    library.snippets.push_back(snippet);
    assignAndSave(std::move(library));
    return snippet;
}

SnippetGroup SnippetStore::addGroup(const QString& name)
{
    const SnippetGroup group = LibraryEditing::newGroup(name, now());
    SnippetLibrary library = m_library;
    library.groups.push_back(group);
    assignAndSave(std::move(library));
    return group;
}

void SnippetStore::update(Snippet snippet)
{
    const auto index = indexOf(snippet.id);
    if (!index)
        return;
    Snippet* stored = &m_library.snippets[*index];
    snippet.id = stored->id;
    if (snippet.group)
        snippet.group = canonicalGroupID(*snippet.group);
    if (snippet == *stored)
        return;
    snippet.modified = std::max(now(), stored->modified.plus(1));

    // Changed in place: the form saves on every keystroke, and a copy of a large library per keystroke, compared
    // with the old one twice over, cost more than the file write. The snippet differs, so this is a change.
    m_lastUpdate.previous = std::exchange(*stored, std::move(snippet));
    m_lastUpdate.index = *index;
    m_lastUpdate.generation = ++m_generation;
    Q_EMIT libraryChanged();
    Q_EMIT contentChanged();
    save(true);
}

std::vector<QString> SnippetStore::duplicate(const QSet<QString>& ids)
{
    std::optional<LibraryEditing::Duplication> duplication = LibraryEditing::duplicating(m_library, ids, now());
    if (!duplication)
        return {};
    assignAndSave(std::move(duplication->library));
    return std::move(duplication->copies);
}

// The deletions show the library without the items first and then with their tombstones, as two changes.
void SnippetStore::deleteSnippets(const QSet<QString>& ids)
{
    const QSet<QString> selected = LibraryEditing::upperIds(ids);
    SnippetLibrary library = m_library;
    std::erase_if(library.snippets, [&](const Snippet& s) { return selected.contains(text::upper(s.id)); });
    setLibrary(library);

    const Date date = now();
    for (const QString& id : selected)
        library.deleted.push_back(Tombstone {id, date});
    assignAndSave(std::move(library));
}

void SnippetStore::deleteGroup(const QString& id)
{
    const QString groupId = text::upper(id);
    SnippetLibrary library = m_library;
    std::vector<QString> members;
    for (const Snippet& s : library.snippets) {
        if (s.group && text::sameId(*s.group, groupId))
            members.push_back(s.id);
    }
    std::erase_if(library.groups, [&](const SnippetGroup& g) { return text::sameId(g.id, groupId); });
    setLibrary(library);
    std::erase_if(library.snippets, [&](const Snippet& s) { return s.group && text::sameId(*s.group, groupId); });
    setLibrary(library);

    const Date date = now();
    library.deleted.push_back(Tombstone {groupId, date});
    for (const QString& member : members)
        library.deleted.push_back(Tombstone {member, date});
    assignAndSave(std::move(library));
}

void SnippetStore::move(const QSet<QString>& ids, const std::optional<QString>& group)
{
    const std::optional<QString> target = group ? std::optional(canonicalGroupID(*group)) : std::nullopt;
    assignAndSave(LibraryEditing::moving(m_library, ids, target, now()));
}

void SnippetStore::renameGroup(const QString& id, const QString& name)
{
    SnippetLibrary library = m_library;
    auto group = std::find_if(library.groups.begin(), library.groups.end(),
                              [&](const SnippetGroup& g) { return text::sameId(g.id, id); });
    if (group == library.groups.end() || group->name == name)
        return;
    group->name = name;
    group->modified = now();
    assignAndSave(std::move(library));
}

bool SnippetStore::usesCustomFolder() const
{
    return normalizedFolder(m_folder) != normalizedFolder(defaultFolder());
}

void SnippetStore::changeFolder(const std::optional<QString>& folder)
{
    const QString target = normalizedFolder(folder.value_or(defaultFolder())).value_or(defaultFolder());
    if (target == normalizedFolder(m_folder))
        return;
    const QString oldPictures = m_pictures.folder();
    setFolder(target);
    if (folder)
        settings::zivadariFolder.write(m_defaults, target);
    else
        settings::zivadariFolder.remove(m_defaults);
    SnippetPictures::copyPictures(oldPictures, m_pictures.folder());
    m_lastSeen.reset();
    m_lastSeenBytes.clear();
    m_fileBase.reset();
    m_written = {};
    setProblem(ProblemKind::None);
    save(true);
    startWatching();
}

std::pair<int, int> SnippetStore::changePrefix(const QString& oldPrefix, const QString& newPrefix)
{
    std::optional<LibraryEditing::PrefixChange> change =
        LibraryEditing::changingPrefix(m_library, oldPrefix, newPrefix, now());
    if (!change)
        return {0, 0};
    assignAndSave(std::move(change->library));
    return {change->changed, change->unchanged};
}

// Import and export -----------------------------------------------------------------------------------------

Result<ImportResult> SnippetStore::importLibrary(const QByteArray& bytes)
{
    LibraryDecoding file = SnippetLibrary::decode(bytes);
    if (!file.ok())
        return Failure {file.errorText};
    for (Snippet& s : file.library.snippets)
        m_pictures.storeEmbeddedPictures(s);
    SnippetImportExport::Imported imported = SnippetImportExport::withLibrary(m_library, std::move(file.library));
    assignAndSave(std::move(imported.library));
    return imported.result;
}

ImportResult SnippetStore::importCSV(const QByteArray& bytes, const QString& groupName)
{
    const std::vector<CsvImport::Row> rows = CsvImport::rows(bytes);
    if (rows.empty())
        return {};
    SnippetImportExport::Imported imported = SnippetImportExport::withCsvRows(m_library, rows, groupName, now());
    assignAndSave(std::move(imported.library));
    return imported.result;
}

QByteArray SnippetStore::exportData(const std::optional<QSet<QString>>& ids) const
{
    return SnippetImportExport::exported(m_library, ids, m_pictures).jsonData(false);
}

ImportReport SnippetStore::importFile(const QString& path)
{
    return SnippetImportExport::report(importFileContent(path));
}

Result<ImportResult> SnippetStore::importFileContent(const QString& path)
{
    // A chosen file may be a FIFO or a device: read only a regular file, with a bound on its size.
    const files::ReadResult read = files::readRegularFile(path, files::libraryFileLimit);
    if (!read.ok()) {
        qCWarning(log::library).noquote() << "import: the chosen file could not be read:" << read.error;
        return Failure {read.error};
    }
    if (SnippetImportExport::isLibraryFile(path))
        return importLibrary(*read.bytes);
    return importCSV(*read.bytes, QFileInfo(path).completeBaseName());
}

Result<void> SnippetStore::exportToFile(const QString& path, const std::optional<QSet<QString>>& ids) const
{
    const QByteArray bytes = exportData(ids);
    if (bytes.isEmpty())
        return Failure {SnippetImportExport::exportFailureText()};
    return files::writeAtomically(path, bytes);
}

} // namespace zv
