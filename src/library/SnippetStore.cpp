#include "SnippetStore.h"

#include "LibraryEditing.h"
#include "LibraryMerge.h"
#include "LibraryPreread.h"
#include "SnippetFolder.h"
#include "StarterSnippets.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "core/SequentialWorker.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

namespace zv {

namespace {
const QString picturesFolderName = QStringLiteral("Snippet Pictures");

// Another program writing the file again and again between our read and our rename: after this many merges
// the library stays in memory, and the next save or poll tries again.
constexpr int maxSaveAttempts = 8;

// A library changed while a file changed elsewhere was merged into it is merged again beside the main thread this
// many times in all; then on it.
constexpr int maxReloadMerges = 3;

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
    , m_file(scheduler, SnippetFolder::normalized(folder).value_or(folder))
    , m_pictures(QDir(m_file.folder()).filePath(picturesFolderName), std::move(cleanupStatePath))
{
    if (!m_prefix)
        m_prefix = [&defaults] { return currentPrefix(defaults); };
    connect(&m_file, &LibraryFile::changed, this, &SnippetStore::reload);
}

// What waits to be written goes to the file before the store does (the program's quit).
SnippetStore::~SnippetStore()
{
    flush();
}

std::unique_ptr<SnippetStore> SnippetStore::create(Defaults& defaults, Scheduler& scheduler, Clock& clock,
                                                   PrefixReader prefix)
{
    return std::make_unique<SnippetStore>(defaults, scheduler, clock, SnippetFolder::current(defaults.all()),
                                          defaultCleanupStatePath(), std::move(prefix));
}

QString SnippetStore::defaultFolder()
{
    return SnippetFolder::standard();
}

QString SnippetStore::defaultCleanupStatePath()
{
    return QDir(files::appDataDir()).filePath(QStringLiteral("Picture Cleanup.json"));
}

QString SnippetStore::currentPrefix(const Defaults& defaults)
{
    return settings::abbreviationPrefix.read(defaults);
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
    return m_file.path();
}

QString SnippetStore::damagedFileText()
{
    return QCoreApplication::translate(
               "SnippetStore",
               "%1 could not be read. Your snippets in it are unchanged; Lumeno Zivadari will not write to it until "
               "it is fixed or moved away.",
               "Settings › Zivadari: the snippets file is damaged")
        .arg(SnippetFolder::libraryFileName);
}

QString SnippetStore::saveFailureText() const
{
    return QCoreApplication::translate(
               "SnippetStore",
               "Your snippets could not be saved in %1. Check that the folder exists and can be written to.",
               "Settings › Zivadari: saving failed")
        .arg(QDir::toNativeSeparators(folder()));
}

// Observable state -----------------------------------------------------------------------------------------

void SnippetStore::setLibrary(SnippetLibrary library)
{
    const Change change = changeFrom(*m_library, library);
    takeLibrary(std::make_shared<SnippetLibrary>(std::move(library)), change);
}

SnippetStore::Change SnippetStore::changeFrom(const SnippetLibrary& from, const SnippetLibrary& to)
{
    if (from == to)
        return Change::None;
    if (from.groups == to.groups && from.snippets == to.snippets && from.deleted == to.deleted &&
        from.extra == to.extra)
        return Change::UnreadOnly;
    return Change::Content;
}

void SnippetStore::takeLibrary(std::shared_ptr<SnippetLibrary> library, Change change)
{
    if (change == Change::None) {
        letGo(std::move(library));
        return;
    }
    std::shared_ptr<SnippetLibrary> previous = std::exchange(m_library, std::move(library));
    ++m_generation;
    m_onlyTypedEdits = false; // the typed edits' places may have moved: the next write is a whole one
    Q_EMIT libraryChanged();
    if (change == Change::Content)
        Q_EMIT contentChanged();
    letGo(std::move(previous));
}

SnippetLibrary& SnippetStore::libraryToChange()
{
    if (m_library.use_count() > 1)
        m_library = std::make_shared<SnippetLibrary>(*m_library);
    return *m_library;
}

// Freeing a million snippets takes the better part of a second: the last holder here hands them to the queue.
void SnippetStore::letGo(std::shared_ptr<const SnippetLibrary> library)
{
    if (!library || library->snippets.size() < freedInBackgroundFrom)
        return;
    background().run([library = std::move(library)]() mutable { library.reset(); }, {});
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

// What was seen of the file in the old folder is forgotten: the file in the new one is merged before it is written.
void SnippetStore::setFolder(const QString& folder)
{
    if (folder == m_file.folder())
        return;
    m_file.moveTo(folder);
    m_pictures.setFolder(QDir(folder).filePath(picturesFolderName));
    Q_EMIT folderChanged();
}

void SnippetStore::assignAndSave(SnippetLibrary library)
{
    setLibrary(std::move(library));
    save(true);
}

// Files ------------------------------------------------------------------------------------------------------

void SnippetStore::load(bool addStarters, LibraryPreread* preread)
{
    takeIn(addStarters, preread ? preread->take(m_file.path()) : std::nullopt);
}

// The reading of the file made for the start away from the main thread: taken from the reading begun early, or
// read here when there is none (another folder than the early reading's); the library decoded, copied for the
// merge base and checked as a settled file. Nothing when there is no file to take in as a library: the load on
// the main thread then finds out why (missing, unreadable) as it always does.
struct SnippetStore::BackgroundLoad
{
    QString path;
    Date now;
    LibraryPreread* preread = nullptr;
    std::optional<LibraryFileReading> reading;

    void run()
    {
        if (preread)
            reading = preread->take(path);
        if (!reading)
            readItself();
        if (!reading)
            return;
        if (reading->decoding.ok()) {
            reading->settled = LibraryMerge::isSettled(reading->decoding.library, now);
            reading->referencedPictures = SnippetPictures::referencedPictures(reading->decoding.library);
        } else if (!reading->digest)
            reading->digest = files::ContentDigest::of(reading->bytes);
    }

    void readItself()
    {
        reading = LibraryFileReading::of(path);
        if (!reading)
            return;
        reading->decoding = SnippetFileReader::decode(reading->bytes);
        if (reading->decoding.ok())
            reading->copy = reading->decoding.library;
    }
};

void SnippetStore::loadInBackground(bool addStarters, LibraryPreread* preread)
{
    auto load = std::make_shared<BackgroundLoad>();
    load->path = m_file.path();
    load->now = now();
    load->preread = preread;
    m_load = load;
    background().run([load] { load->run(); },
                     [store = QPointer(this), load, addStarters, state = m_file.state()] {
                         if (!store || store->m_load != load)
                             return;
                         store->m_load.reset();
                         // Read, written or moved here meanwhile (an edit saved before the load was done): what
                         // was read may be older than what the store saw, and is read again.
                         if (store->m_file.state() != state || load->path != store->m_file.path())
                             load->reading.reset();
                         store->takeIn(addStarters, std::move(load->reading));
                     });
}

void SnippetStore::takeIn(bool addStarters, std::optional<LibraryFileReading> early)
{
    m_readTookNoLibrary = false;
    bool takenAsRead = false;
    if (early || m_file.isTaken()) {
        m_readTookNoLibrary = true;
        takenAsRead = readFile(early ? &*early : nullptr);
    } else {
        const bool addingStarters = addStarters && !settings::startersAdded.read(m_defaults);
        setLibrary(addingStarters ? makeExampleLibrary(now(), prefix()) : SnippetLibrary {});
        save(true);
        // Only once the starters are on disk: on a full or read-only disk they come again at the next start.
        if (addingStarters && !m_problem && m_file.exists())
            settings::startersAdded.write(m_defaults, true);
    }
    m_file.watch();
    cleanUpPictures(takenAsRead && early->referencedPictures ? &*early->referencedPictures : nullptr);
    // A write cut off by a kill leaves its temporary file, which a shared folder would carry to other computers.
    files::removeLeftoverTemporaries(m_file.folder(),
                                     [](const QString& name) { return name == SnippetFolder::libraryFileName; });
}

// What the file holds now; nothing when it cannot be read. A damaged file is said once here and protected from
// being written over.
std::optional<LibraryDecoding> SnippetStore::readAndCheck(LibraryFileReading* early)
{
    std::optional<LibraryDecoding> file = m_file.read(early);
    if (file && !file->ok()) {
        qCWarning(log::library).noquote() << "the snippets file is damaged and will not be written:" << file->errorText;
        setProblem(ProblemKind::DamagedFile);
    }
    return file;
}

SnippetLibrary SnippetStore::mergedWithFile(const SnippetLibrary& file) const
{
    return LibraryMerge::merge(*m_library, file, now(), m_file.mergeBase());
}

void SnippetStore::read()
{
    readFile(nullptr);
}

bool SnippetStore::readFile(LibraryFileReading* early)
{
    std::optional<LibraryDecoding> file = readAndCheck(early);
    if (!file || !file->ok())
        return false;
    m_readTookNoLibrary = false;
    // At start nothing is in memory yet, and a file as we write it merges into itself: taken as it is, which
    // spares the merge and the comparison of every snippet with itself.
    const bool settled = m_library->isEmpty() &&
        (early && early->settled ? *early->settled : LibraryMerge::isSettled(file->library, now()));
    SnippetLibrary merged = settled ? copyOf(file->library, early) : mergedWithFile(file->library);
    // Decided before the merge moves into place, which spares a copy of the whole library.
    const bool fileIsCurrent = settled || LibraryMerge::sameContent(file->library, merged);
    m_file.takeAsMergeBase(std::move(file->library));
    setLibrary(std::move(merged));
    setProblem(ProblemKind::None);
    if (!fileIsCurrent)
        save(false);
    else if (settled)
        encodeInBackground();
    return settled && early;
}

// The library taken as the file holds it: the edits typed from now on are spliced into its encoding, made on the
// background queue, rather than the whole library encoded here at the first of them.
void SnippetStore::encodeInBackground()
{
    // A small library is encoded at the first typed edit in less time than a hand-over to another thread takes.
    if (m_library->snippets.size() < encodedInBackgroundFrom)
        return;
    std::optional<LibraryFile::Encoding> encoding = m_file.encodingToMake();
    if (!encoding)
        return;
    m_onlyTypedEdits = true;
    auto made = std::make_shared<LibraryFile::Encoding>(std::move(*encoding));
    m_encoding = made;
    background().run([made] { made->run(); },
                     [store = QPointer(this), made] {
                         if (!store || store->m_encoding != made)
                             return;
                         store->m_encoding.reset();
                         store->m_file.takeEncoding(*made);
                         if (!store->m_typedEdits.empty() && !store->m_typedSaveTimer)
                             store->scheduleTypedSave(0);
                     });
}

// Takes in what someone else wrote to the file since we last saw it. False when the file cannot be taken in;
// then nothing may be written over it.
bool SnippetStore::mergeChangedFile()
{
    std::optional<LibraryDecoding> file = readAndCheck();
    if (!file) {
        // Writing now would throw away what the file holds; the edit stays in memory for the next try.
        setProblem(ProblemKind::SaveFailure);
        return false;
    }
    if (!file->ok())
        return false;
    SnippetLibrary merged = mergedWithFile(file->library);
    m_file.takeAsMergeBase(std::move(file->library));
    setLibrary(std::move(merged));
    // The file was damaged when we last looked and reads as a library now: it was repaired or replaced.
    if (m_problemKind == ProblemKind::DamagedFile)
        setProblem(ProblemKind::None);
    return true;
}

// Writes the library unless the file changed since we last saw it (see LibraryFile::write); superseded, it merges
// the file and writes again. After an edit of one snippet in place since the last write (the form's keystrokes),
// that snippet alone is encoded afresh.
void SnippetStore::save(bool mergeFirst)
{
    save(mergeFirst, std::nullopt);
}

// With `prepared`, the library of now written out already: it serves while the library stays as it is.
void SnippetStore::save(bool mergeFirst, std::optional<LibraryFile::PreparedWrite> prepared)
{
    const quint64 preparedFor = m_generation;
    for (int attempt = 0; attempt < maxSaveAttempts; ++attempt) {
        if (mergeFirst && m_file.changedSinceSeen() && !mergeChangedFile())
            return;
        // Only a damaged file is protected from being overwritten; a failed save must not block the next one.
        if (m_problemKind == ProblemKind::DamagedFile && m_file.exists())
            return;
        const Result<files::WriteOutcome> outcome = writeFile(prepared, preparedFor);
        if (!outcome) {
            qCWarning(log::library).noquote() << "the snippets were not saved:" << outcome.error();
            setProblem(ProblemKind::SaveFailure);
            return;
        }
        if (*outcome == files::WriteOutcome::Written) {
            didWrite();
            return;
        }
        mergeFirst = true; // the file changed under us: merge it in and write again
    }
    qCWarning(log::library) << "the snippets file keeps changing while it is saved; trying again later";
}

Result<files::WriteOutcome> SnippetStore::writeFile(std::optional<LibraryFile::PreparedWrite>& prepared,
                                                    quint64 preparedFor)
{
    if (std::optional<LibraryFile::PreparedWrite> ready = std::exchange(prepared, std::nullopt);
        ready && m_generation == preparedFor)
        return m_file.write(*m_library, std::move(*ready));
    const std::optional<size_t> changedOnly =
        onlyUpdatedSince(m_writtenGeneration) ? std::optional(m_lastUpdate.index) : std::nullopt;
    return m_file.write(*m_library, changedOnly);
}

void SnippetStore::didWrite()
{
    m_writtenGeneration = m_generation;
    // The whole library of now is in the file: the typed edits too.
    m_typedEdits.clear();
    m_onlyTypedEdits = true;
    if (m_typedSaveTimer)
        m_scheduler.cancel(std::exchange(m_typedSaveTimer, 0));
    if (m_problemKind == ProblemKind::SaveFailure)
        setProblem(ProblemKind::None);
}

void SnippetStore::reloadIfChanged()
{
    m_file.checkForChange();
}

// The file changed under us: whatever was wrong with it may be gone.
void SnippetStore::reload()
{
    if (reloadsInBackground())
        return reloadInBackground();
    setProblem(ProblemKind::None);
    read();
}

bool SnippetStore::reloadsInBackground() const
{
    if (m_library->snippets.size() >= reloadedInBackgroundFrom)
        return true;
    const std::optional<FileStamp> stamp = m_file.stamp();
    return stamp && stamp->size >= reloadedInBackgroundFromBytes;
}

// A reading of the file made on the background queue, with the library of the moment it began taken into it.
struct SnippetStore::BackgroundReload
{
    QString path;
    quint64 fileState = 0;
    quint64 generation = 0;
    Date now;
    // The library in memory when the merge began, shared rather than copied (a change here copies it first), and
    // the merge base; let go of on the worker.
    std::shared_ptr<const SnippetLibrary> library;
    std::shared_ptr<const SnippetLibrary> base;
    bool readable = false;
    LibraryFileReading reading;
    std::shared_ptr<SnippetLibrary> merged;
    Change change = Change::None; // from `library` to `merged`
    bool fileIsCurrent = false;
    int merges = 0;

    void run()
    {
        reading.stamp = FileStamp::of(path);
        files::ReadResult read = files::readRegularFile(path, files::libraryFileLimit);
        readable = read.ok();
        if (readable) {
            reading.bytes = std::move(*read.bytes);
            reading.decoding = SnippetFileReader::decode(reading.bytes);
            if (!reading.decoding.ok())
                reading.digest = files::ContentDigest::of(reading.bytes);
        }
        merge();
    }

    void merge()
    {
        if (readable && reading.decoding.ok()) {
            ++merges;
            merged = std::make_shared<SnippetLibrary>(
                LibraryMerge::merge(*library, reading.decoding.library, now, base.get()));
            fileIsCurrent = LibraryMerge::sameContent(reading.decoding.library, *merged);
            change = changeFrom(*library, *merged);
        }
        library.reset();
        base.reset();
    }
};

// The reading and merge of a large file, away from the main thread, which only takes the result in while it is
// still the file and the library it was made of; one at a time, the changes that come meanwhile read again after.
void SnippetStore::reloadInBackground()
{
    if (m_reload) {
        m_reloadAgain = true;
        return;
    }
    auto reload = std::make_shared<BackgroundReload>();
    reload->path = m_file.path();
    reload->fileState = m_file.state();
    m_reload = reload;
    startReload(reload, &BackgroundReload::run);
}

void SnippetStore::startReload(const std::shared_ptr<BackgroundReload>& reload, void (BackgroundReload::*step)())
{
    reload->generation = m_generation;
    reload->now = now();
    reload->library = m_library;
    reload->base = m_file.sharedMergeBase();
    background().run([reload, step] { ((*reload).*step)(); },
                     [store = QPointer(this), reload] {
                         if (store)
                             store->finishReload(reload);
                     });
}

void SnippetStore::finishReload(const std::shared_ptr<BackgroundReload>& reload)
{
    if (m_reload != reload)
        return;
    // The library changed while the file was merged, and the file is still the one read: it is merged into the
    // library of now, beside the main thread again while that is likely to settle.
    if (m_generation != reload->generation && reload->merged && reload->merges < maxReloadMerges &&
        reload->fileState == m_file.state() && reload->path == m_file.path()) {
        letGo(std::exchange(reload->merged, nullptr));
        startReload(reload, &BackgroundReload::merge);
        return;
    }
    m_reload.reset();
    applyReload(*reload);
    if (std::exchange(m_reloadAgain, false))
        m_file.checkForChange();
}

void SnippetStore::applyReload(BackgroundReload& reload)
{
    // A file that could not be read is read here, which says why (or finds it gone).
    if (!reload.readable) {
        setProblem(ProblemKind::None);
        read();
        return;
    }
    // Read or written here since, or another folder: what was read may be older than what the store saw. The file
    // is read again if it still differs from that.
    if (reload.fileState != m_file.state() || reload.path != m_file.path()) {
        m_reloadAgain = true;
        letGo(std::move(reload.merged));
        return;
    }
    setProblem(ProblemKind::None);
    std::optional<LibraryDecoding> file = readAndCheck(&reload.reading);
    if (!file || !file->ok())
        return;
    m_readTookNoLibrary = false;
    // The library changed again while the file was merged beside: the file is taken into the library of now here.
    const bool changedMeanwhile = m_generation != reload.generation;
    std::shared_ptr<SnippetLibrary> merged = std::move(reload.merged);
    Change change = reload.change;
    if (changedMeanwhile) {
        letGo(std::move(merged));
        merged = std::make_shared<SnippetLibrary>(mergedWithFile(file->library));
        change = changeFrom(*m_library, *merged);
    }
    const bool fileIsCurrent = !changedMeanwhile && reload.fileIsCurrent;
    // The base the worker merged with is let go of there; the one it replaces here goes to the queue.
    std::shared_ptr<const SnippetLibrary> previousBase = m_file.sharedMergeBase();
    m_file.takeAsMergeBase(std::move(file->library));
    letGo(std::move(previousBase));
    takeLibrary(std::move(merged), change);
    if (!fileIsCurrent)
        save(false);
}

// The pictures of a file that did not read as a library may still be wanted: nothing is cleaned up then.
void SnippetStore::cleanUpPictures(const QSet<QString>* referenced)
{
    if (m_readTookNoLibrary && m_file.exists())
        return;
    if (referenced)
        m_pictures.cleanUpPictures(*referenced, now());
    else
        m_pictures.cleanUpPictures(*m_library, now());
}

// Editing operations ---------------------------------------------------------------------------------------

std::optional<Snippet> SnippetStore::snippet(const QString& id) const
{
    if (const auto index = indexOf(id))
        return m_library->snippets[*index];
    return std::nullopt;
}

// The form asks for its one snippet several times per keystroke: the place where it was found last is tried
// before the whole library is searched.
std::optional<size_t> SnippetStore::indexOf(const QString& id) const
{
    const std::vector<Snippet>& snippets = m_library->snippets;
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

bool SnippetStore::abbreviationsUnchangedSince(quint64 seen) const
{
    return seen == m_generation ||
        (onlyUpdatedSince(seen) &&
         m_lastUpdate.previous.abbreviation == m_library->snippets[m_lastUpdate.index].abbreviation);
}

QString SnippetStore::canonicalGroupID(const QString& id) const
{
    if (const SnippetGroup* g = m_library->group(id))
        return g->id;
    return text::upper(id);
}

Snippet SnippetStore::addSnippet(const std::optional<QString>& group)
{
    const Snippet snippet = LibraryEditing::newSnippet(*m_library, group, prefix(), now());
    SnippetLibrary library = *m_library;
    library.snippets.push_back(snippet);
    assignAndSave(std::move(library));
    return snippet;
}

SnippetGroup SnippetStore::addGroup(const QString& name)
{
    const SnippetGroup group = LibraryEditing::newGroup(name, now());
    SnippetLibrary library = *m_library;
    library.groups.push_back(group);
    assignAndSave(std::move(library));
    return group;
}

void SnippetStore::update(Snippet snippet, Save when)
{
    const auto index = indexOf(snippet.id);
    if (!index)
        return;
    const Snippet* stored = &m_library->snippets[*index];
    snippet.id = stored->id;
    if (snippet.group)
        snippet.group = canonicalGroupID(*snippet.group);
    if (snippet == *stored)
        return;
    snippet.modified = std::max(now(), stored->modified.plus(1));

    // Changed in place: the form saves on every keystroke, and a copy of a large library per keystroke, compared
    // with the old one twice over, cost more than the file write. The snippet differs, so this is a change.
    m_lastUpdate.previous = std::exchange(libraryToChange().snippets[*index], std::move(snippet));
    m_lastUpdate.index = *index;
    m_lastUpdate.generation = ++m_generation;
    Q_EMIT libraryChanged();
    Q_EMIT contentChanged();
    if (when == Save::WhenTypingPauses) {
        saveWhenTypingPauses(*index);
        return;
    }
    m_onlyTypedEdits = false; // written whole, with any typed edits still waiting
    save(true);
}

// Typed edits --------------------------------------------------------------------------------------------------

// A keystroke's write used to be the whole file, copied, written and synced on the main thread: a quarter of a
// second per key at 100,000 snippets. Now a burst of typing makes one write, and the file is spliced and written on
// the background queue; only putting it in place stays here.
void SnippetStore::saveWhenTypingPauses(size_t index)
{
    if (std::find(m_typedEdits.begin(), m_typedEdits.end(), index) == m_typedEdits.end())
        m_typedEdits.push_back(index);
    const double now = m_scheduler.elapsed();
    if (m_typedSaveTimer)
        m_scheduler.cancel(std::exchange(m_typedSaveTimer, 0));
    else
        m_firstTypedEdit = now;
    scheduleTypedSave(std::clamp(m_firstTypedEdit + longestTypingSaveDelay - now, 0.0, typingSaveDelay));
}

void SnippetStore::scheduleTypedSave(double delay)
{
    m_typedSaveTimer = m_scheduler.after(delay, [this] {
        m_typedSaveTimer = 0;
        startTypedSave();
    });
}

// A write of the typed edits under way: what it writes and the library's generation it writes.
struct SnippetStore::TypedSave
{
    LibraryFile::SpliceWrite write;
    quint64 generation = 0;
    std::vector<size_t> edits;
};

BackgroundQueue& SnippetStore::background()
{
    if (!m_background) {
        m_ownBackground = std::make_unique<SequentialWorker>();
        m_background = m_ownBackground.get();
    }
    return *m_background;
}

// Anything but a plain splice (another change since the last write, an outside edit to merge, a damaged or
// unwritable file) is saved at once as every other change is.
void SnippetStore::startTypedSave()
{
    if (m_typedSave || m_encoding || m_typedEdits.empty())
        return; // the write or the encoding under way starts the next one
    std::optional<LibraryFile::SpliceWrite> splice;
    if (m_onlyTypedEdits && m_problemKind == ProblemKind::None && !m_file.changedSinceSeen())
        splice = m_file.spliceWrite(*m_library, m_typedEdits);
    if (!splice) {
        save(true);
        return;
    }
    auto typed =
        std::make_shared<TypedSave>(TypedSave {std::move(*splice), m_generation, std::exchange(m_typedEdits, {})});
    m_typedSave = typed;
    background().run([typed] { typed->write.run(); },
                     [store = QPointer(this), typed] {
                         if (store)
                             store->finishTypedSave(typed);
                     });
}

void SnippetStore::finishTypedSave(const std::shared_ptr<TypedSave>& typed)
{
    if (typed != m_typedSave)
        return; // finished by flush()
    m_typedSave.reset();
    const std::optional<Result<files::WriteOutcome>> outcome = m_file.finish(typed->write);
    if (outcome && *outcome && **outcome == files::WriteOutcome::Written) {
        m_writtenGeneration = typed->generation;
        releaseAway(std::move(typed->write.replaced));
    } else if (outcome || m_writtenGeneration < typed->generation) {
        // Failed, superseded by an outside edit, or made stale by a read before a whole write took the edits in:
        // saved at once, with the merge and the failure's report of every save.
        for (const size_t i : typed->edits) {
            if (std::find(m_typedEdits.begin(), m_typedEdits.end(), i) == m_typedEdits.end())
                m_typedEdits.push_back(i);
        }
        m_onlyTypedEdits = false;
        save(true);
    }
    if (!m_typedEdits.empty() && !m_typedSaveTimer)
        scheduleTypedSave(0);
}

// The file a typed write replaced is closed on the background queue: its last handle frees the blocks and cached
// pages of the whole library, about 0.1 s at a million snippets.
void SnippetStore::releaseAway(files::OpenFile replaced)
{
    if (!replaced.isOpen())
        return;
    background().run([file = std::make_shared<files::OpenFile>(std::move(replaced))] { file->close(); }, {});
}

void SnippetStore::flush()
{
    if (m_typedSaveTimer)
        m_scheduler.cancel(std::exchange(m_typedSaveTimer, 0));
    if (const std::shared_ptr<TypedSave> typed = m_typedSave) {
        background().waitForAll();
        finishTypedSave(typed);
        if (m_typedSaveTimer)
            m_scheduler.cancel(std::exchange(m_typedSaveTimer, 0));
    }
    if (!m_typedEdits.empty())
        save(true);
}

bool SnippetStore::hasUnsavedEdits() const
{
    return !m_typedEdits.empty() || m_typedSave;
}

bool SnippetStore::isEncoding() const
{
    return bool(m_encoding);
}

std::vector<QString> SnippetStore::duplicate(const QSet<QString>& ids)
{
    std::optional<LibraryEditing::Duplication> duplication = LibraryEditing::duplicating(*m_library, ids, now());
    if (!duplication)
        return {};
    assignAndSave(std::move(duplication->library));
    return std::move(duplication->copies);
}

// A deletion is dated like an edit: after the version it deletes, whatever this computer's clock says. The merge
// keeps the newer of a tombstone and a version, so a tombstone dated by a clock behind the one that made the version
// would bring the deleted item back.
Tombstone SnippetStore::tombstoneFor(const QString& id, Date deletedVersion) const
{
    return Tombstone {id, std::max(now(), deletedVersion.plus(1))};
}

// The deletions show the library without the items first and then with their tombstones, as two changes.
void SnippetStore::deleteSnippets(const QSet<QString>& ids)
{
    const QSet<QString> selected = LibraryEditing::upperIds(ids);
    SnippetLibrary library = *m_library;
    std::vector<Tombstone> tombstones;
    for (const Snippet& s : library.snippets) {
        if (selected.contains(text::upper(s.id)))
            tombstones.push_back(tombstoneFor(text::upper(s.id), s.modified));
    }
    std::erase_if(library.snippets, [&](const Snippet& s) { return selected.contains(text::upper(s.id)); });
    setLibrary(library);

    // An id that is not in the library (deleted on another computer meanwhile) is still marked deleted now.
    for (const QString& id : selected) {
        if (std::none_of(tombstones.begin(), tombstones.end(), [&](const Tombstone& t) { return t.id == id; }))
            tombstones.push_back(Tombstone {id, now()});
    }
    library.deleted.insert(library.deleted.end(), tombstones.begin(), tombstones.end());
    assignAndSave(std::move(library));
}

void SnippetStore::deleteGroup(const QString& id)
{
    const QString groupId = text::upper(id);
    SnippetLibrary library = *m_library;
    std::vector<Tombstone> tombstones;
    const SnippetGroup* group = library.group(groupId);
    tombstones.push_back(group ? tombstoneFor(groupId, group->modified) : Tombstone {groupId, now()});
    for (const Snippet& s : library.snippets) {
        if (s.group && text::sameId(*s.group, groupId))
            tombstones.push_back(tombstoneFor(s.id, s.modified));
    }
    std::erase_if(library.groups, [&](const SnippetGroup& g) { return text::sameId(g.id, groupId); });
    setLibrary(library);
    std::erase_if(library.snippets, [&](const Snippet& s) { return s.group && text::sameId(*s.group, groupId); });
    setLibrary(library);

    library.deleted.insert(library.deleted.end(), tombstones.begin(), tombstones.end());
    assignAndSave(std::move(library));
}

void SnippetStore::move(const QSet<QString>& ids, const std::optional<QString>& group)
{
    const std::optional<QString> target = group ? std::optional(canonicalGroupID(*group)) : std::nullopt;
    assignAndSave(LibraryEditing::moving(*m_library, ids, target, now()));
}

void SnippetStore::renameGroup(const QString& id, const QString& name)
{
    SnippetLibrary library = *m_library;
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
    return SnippetFolder::isCustom(folder());
}

void SnippetStore::changeFolder(const std::optional<QString>& folder)
{
    const QString target = SnippetFolder::target(folder);
    if (target == SnippetFolder::normalized(m_file.folder()))
        return;
    const QString oldPictures = m_pictures.folder();
    setFolder(target);
    SnippetFolder::remember(m_defaults, folder ? std::optional(target) : std::nullopt);
    SnippetPictures::copyPictures(oldPictures, m_pictures.folder());
    setProblem(ProblemKind::None);
    save(true);
    m_file.watch();
}

std::pair<int, int> SnippetStore::changePrefix(const QString& oldPrefix, const QString& newPrefix)
{
    std::optional<LibraryEditing::PrefixChange> change =
        LibraryEditing::changingPrefix(*m_library, oldPrefix, newPrefix, now());
    if (!change)
        return {0, 0};
    assignAndSave(std::move(change->library));
    return {change->changed, change->unchanged};
}

// Import and export -----------------------------------------------------------------------------------------

// An import read, merged and written out away from the main thread: what it made of the library it was given, how
// to take the same file into another library, and the result's file, ready to take its place.
struct SnippetStore::PreparedImport
{
    // Why the file could not be imported.
    std::optional<QString> failure;
    // Whether it came from another text expander, whose reader says why it failed.
    bool fromPeer = false;
    // Nothing when the file brings nothing to take in (a CSV file without rows).
    std::optional<SnippetImportExport::Imported> imported;
    Change change = Change::None; // from the library it was taken into
    std::function<std::optional<SnippetImportExport::Imported>(const SnippetLibrary&)> takeInto;
    // Nothing when it could not be written out: the save then writes as it always does.
    std::optional<LibraryFile::PreparedWrite> write;

    // Takes the file into `library` and writes the result out for the snippets folder `folder`; any thread.
    void prepareFor(const SnippetLibrary& library, const QString& folder);
};

namespace {

// The library a library file holds, its pictures moved into files of `pictures`' folder.
Result<SnippetLibrary> libraryFromFile(const QByteArray& bytes, const SnippetPictures& pictures)
{
    LibraryDecoding file = SnippetFileReader::decode(bytes);
    if (!file.ok())
        return Failure {file.errorText};
    for (Snippet& s : file.library.snippets)
        pictures.storeEmbeddedPictures(s);
    return std::move(file.library);
}

// A library changed while an import was prepared is taken in again beside the main thread this many times; then on it.
constexpr int maxImportAttempts = 3;

} // namespace

void SnippetStore::PreparedImport::prepareFor(const SnippetLibrary& library, const QString& folder)
{
    write.reset();
    imported.reset(); // before the next is made: two of a large import would not fit beside each other
    imported = takeInto(library);
    if (!imported)
        return;
    change = changeFrom(library, imported->library);
    Result<LibraryFile::PreparedWrite> written = LibraryFile::prepareWrite(folder, imported->library);
    if (written)
        write = std::move(written).value();
    else
        qCWarning(log::library).noquote()
            << "import: the library could not be written out beforehand:" << written.error();
}

// Reads the file at `path` and takes it into `library`; any thread (the pictures are a copy of the store's).
SnippetStore::PreparedImport SnippetStore::prepareImport(const QString& path, const SnippetLibrary& library,
                                                         const SnippetPictures& pictures, Date now,
                                                         const QString& folder)
{
    SnippetStore::PreparedImport prepared;
    if (const std::optional<SnippetImportExport::PeerSource> source = SnippetImportExport::peerSource(path)) {
        prepared.fromPeer = true;
        Result<PeerSnippets> read = SnippetImportExport::readPeerSource(*source);
        if (!read) {
            qCWarning(log::library).noquote() << "import: another text expander's snippets could not be read";
            prepared.failure = read.error();
            return prepared;
        }
        prepared.takeInto = [peer = std::make_shared<const PeerSnippets>(std::move(read).value()),
                             now](const SnippetLibrary& into) {
            return SnippetImportExport::withPeerSnippets(into, *peer, now);
        };
        prepared.prepareFor(library, folder);
        return prepared;
    }
    // A chosen file may be a FIFO or a device: read only a regular file, with a bound on its size.
    files::ReadResult read = files::readRegularFile(path, files::libraryFileLimit);
    if (!read.ok()) {
        qCWarning(log::library).noquote() << "import: the chosen file could not be read:" << read.error;
        prepared.failure = read.error;
        return prepared;
    }
    if (SnippetImportExport::isLibraryFile(path)) {
        Result<SnippetLibrary> file = libraryFromFile(*read.bytes, pictures);
        if (!file) {
            prepared.failure = file.error();
            return prepared;
        }
        prepared.takeInto = [file = std::make_shared<const SnippetLibrary>(std::move(file).value())](
                                const SnippetLibrary& into) { return SnippetImportExport::withLibrary(into, *file); };
    } else {
        // The rows are read afresh from the bytes each time: held as rows, they took more than the file itself.
        prepared.takeInto = [bytes = std::move(*read.bytes), group = QFileInfo(path).completeBaseName(),
                             now](const SnippetLibrary& into) {
            return SnippetImportExport::withCsvFile(into, bytes, group, now);
        };
    }
    prepared.prepareFor(library, folder);
    return prepared;
}

void SnippetStore::importFile(const QString& path, std::function<void(const ImportReport&)> done)
{
    // The worker has copies only: the library of now, the pictures' folder, the time, the snippets folder.
    prepareBeside([path, library = std::shared_ptr<const SnippetLibrary>(m_library), pictures = m_pictures, now = now(),
                   folder = folder()] { return prepareImport(path, *library, pictures, now, folder); },
                  1, std::move(done));
}

// Runs `prepare` on a worker thread; its import is applied on this one.
void SnippetStore::prepareBeside(std::function<PreparedImport()> prepare, int attempt,
                                 std::function<void(const ImportReport&)> done)
{
    auto promise = std::make_shared<QPromise<PreparedImport>>();
    auto* watcher = new QFutureWatcher<PreparedImport>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, seen = m_generation, attempt, done = std::move(done)]() mutable {
                // A watcher may announce its finished future again when a nested event loop runs before it is
                // deleted; the one result is taken the first time only.
                watcher->disconnect(this);
                watcher->deleteLater();
                applyImport(watcher->future().takeResult(), seen, attempt, std::move(done));
            });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, prepare = std::move(prepare)] {
        promise->start();
        promise->addResult(prepare());
        promise->finish();
    });
}

void SnippetStore::applyImport(PreparedImport prepared, quint64 seen, int attempt,
                               std::function<void(const ImportReport&)> done)
{
    ImportResult result;
    std::vector<PeerNote> notConverted;
    bool saved = true;
    if (!prepared.failure) {
        if (m_generation != seen) {
            // The library changed while the file was read: the file is taken into the library of now, beside the
            // main thread again while that is likely to settle.
            if (attempt < maxImportAttempts) {
                auto again = std::make_shared<PreparedImport>(std::move(prepared));
                prepareBeside(
                    [again, library = std::shared_ptr<const SnippetLibrary>(m_library), folder = folder()] {
                        again->prepareFor(*library, folder);
                        return std::move(*again);
                    },
                    attempt + 1, std::move(done));
                return;
            }
            prepared.write.reset();
            prepared.imported = prepared.takeInto(*m_library);
            if (prepared.imported)
                prepared.change = changeFrom(*m_library, prepared.imported->library);
        }
        if (prepared.imported) {
            result = prepared.imported->result;
            notConverted = std::move(prepared.imported->notConverted);
            // The base the prepared write replaces is freed on the queue, as the library the import replaces is.
            std::shared_ptr<const SnippetLibrary> previousBase = m_file.sharedMergeBase();
            takeLibrary(std::make_shared<SnippetLibrary>(std::move(prepared.imported->library)), prepared.change);
            save(true, std::move(prepared.write));
            letGo(std::move(previousBase));
            saved = m_problemKind != ProblemKind::SaveFailure;
        }
    }
    if (done) {
        // The report comes from the event loop once the store is done: a caller may open a modal alert in it.
        ImportReport report = !saved ? SnippetImportExport::unsavedReport(problemText())
            : prepared.failure && prepared.fromPeer
            ? SnippetImportExport::peerFailureReport(*prepared.failure)
            : SnippetImportExport::report(prepared.failure ? Result<ImportResult>(Failure {*prepared.failure})
                                                           : Result<ImportResult>(result),
                                          notConverted);
        QMetaObject::invokeMethod(
            this, [done = std::move(done), report = std::move(report)] { done(report); }, Qt::QueuedConnection);
    }
    // What the file was read into (a large library file's snippets) goes on a worker, not in an expansion's way.
    QThreadPool::globalInstance()->start([takeInto = std::move(prepared.takeInto)]() mutable { takeInto = nullptr; });
}

QByteArray SnippetStore::exportData(const std::optional<QSet<QString>>& ids) const
{
    return SnippetFileWriter::jsonData(SnippetImportExport::exported(*m_library, ids, m_pictures), false);
}

Result<void> SnippetStore::exportToFile(const QString& path, const std::optional<QSet<QString>>& ids) const
{
    const QByteArray bytes = exportData(ids);
    if (bytes.isEmpty())
        return Failure {SnippetImportExport::exportFailureText()};
    return files::writeAtomically(path, bytes);
}

} // namespace zv
