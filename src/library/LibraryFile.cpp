#include "LibraryFile.h"

#include "SnippetFolder.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "core/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <sys/stat.h>

#include <future>
#include <utility>

namespace zv {

namespace {
// A write by someone else within this long of the stamp we saw may carry the very same time stamp.
constexpr qint64 racyWindowNs = 2'000'000'000;

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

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
// A copy of a library, its snippets' room mapped in one call rather than a page fault at a time.
SnippetLibrary copyOf(const SnippetLibrary& library)
{
    SnippetLibrary copy;
    copy.snippets.reserve(library.snippets.size());
    memory::mapAhead(copy.snippets.data(), library.snippets.size() * sizeof(Snippet));
    copy.snippets.insert(copy.snippets.end(), library.snippets.begin(), library.snippets.end());
    copy.groups = library.groups;
    copy.deleted = library.deleted;
    copy.extra = library.extra;
    copy.unreadGroups = library.unreadGroups;
    copy.unreadSnippets = library.unreadSnippets;
    return copy;
}
} // namespace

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

LibraryFile::LibraryFile(Scheduler& scheduler, QString folder, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_folder(std::move(folder))
{ }

LibraryFile::~LibraryFile()
{
    if (m_poll)
        m_scheduler.cancel(m_poll);
}

QString LibraryFile::path() const
{
    return SnippetFolder::libraryPath(m_folder);
}

void LibraryFile::moveTo(const QString& folder)
{
    ++m_state;
    m_folder = folder;
    m_lastSeen.reset();
    m_lastSeenBytes.clear();
    m_lastSeenDigest.reset();
    m_base.reset();
    m_written = {};
}

bool LibraryFile::exists() const
{
    return QFileInfo::exists(path());
}

bool LibraryFile::isTaken() const
{
    return exists() || QFileInfo(path()).isSymLink();
}

std::optional<FileStamp> LibraryFile::stamp() const
{
    return FileStamp::of(path());
}

// Reading --------------------------------------------------------------------------------------------------

std::optional<QByteArray> LibraryFile::readBytes() const
{
    const files::ReadResult read = files::readRegularFile(path(), files::libraryFileLimit);
    // The poll tries again every few seconds: say it once per kind of failure.
    if (!read.ok() && !read.missing && read.error != m_lastReadError)
        qCWarning(log::library).noquote() << "the snippets file cannot be read:" << read.error;
    m_lastReadError = read.error;
    return read.bytes;
}

std::optional<LibraryDecoding> LibraryFile::read(LibraryFileReading* early)
{
    const auto seen = early ? early->stamp : stamp();
    const auto bytes = early ? std::optional(early->bytes) : readBytes();
    if (!bytes)
        return std::nullopt;
    LibraryDecoding decoding = early ? std::move(early->decoding) : SnippetFileReader::decode(*bytes);
    remember(seen, *bytes, decoding.ok(), early ? std::move(early->digest) : std::nullopt,
             early ? early->readByNs : std::nullopt);
    return decoding;
}

std::optional<LibraryFileReading> LibraryFileReading::of(const QString& path)
{
    LibraryFileReading reading;
    reading.stamp = FileStamp::of(path);
    files::ReadResult read = files::readRegularFile(path, files::libraryFileLimit);
    if (!read.ok())
        return std::nullopt;
    reading.readByNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    reading.bytes = std::move(*read.bytes);
    return reading;
}

void LibraryFile::remember(const std::optional<FileStamp>& stamp, const QByteArray& bytes, bool keepBytes,
                           std::optional<files::ContentDigest> digest, std::optional<qint64> readByNs)
{
    ++m_state;
    m_lastSeen = stamp;
    // The bytes themselves, shared with the caller's buffer: comparing them is far cheaper than hashing the
    // file twice per save, and stronger.
    m_lastSeenBytes = keepBytes ? bytes : QByteArray();
    if (keepBytes)
        m_lastSeenDigest.reset();
    else
        m_lastSeenDigest = digest ? std::move(digest) : std::optional(files::ContentDigest::of(bytes));
    // A file already older than the clock's tick and more when its bytes were read cannot be written again without
    // a new stamp: nothing is compared then (a large file's bytes, on the main thread).
    m_lastSeenRacy = !(readByNs && stamp && *readByNs - stamp->modifiedNs > racyWindowNs);
}

bool LibraryFile::holdsLastSeen(const files::OpenFile& file) const
{
    return m_lastSeenDigest ? file.holds(*m_lastSeenDigest) : file.holds(m_lastSeenBytes);
}

// The stamp decides, except right after we saw the file: a write in the same tick of the file system's clock
// leaves the time stamps as they were. Where the content's time stamp is older than the status change's, no write
// can hide so (see FileStamp::showsEveryLaterWrite); otherwise, until the stamp has aged, the content is compared.
bool LibraryFile::changedSinceSeen()
{
    const std::optional<FileStamp> now = stamp();
    if (!now)
        return false;
    if (!m_lastSeen || *now != *m_lastSeen)
        return true;
    if (!m_lastSeenRacy || m_lastSeen->showsEveryLaterWrite())
        return false;
    const files::OpenFile file = files::OpenFile::open(path());
    if (!file.isOpen())
        return false;
    if (!holdsLastSeen(file))
        return true;
    const qint64 realNowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    if (realNowNs - now->modifiedNs > racyWindowNs)
        m_lastSeenRacy = false; // the stamp alone decides from now on
    return false;
}

void LibraryFile::takeAsMergeBase(SnippetLibrary library)
{
    ++m_state;
    m_base = std::make_shared<SnippetLibrary>(std::move(library));
    m_written = {};
}

// Writing --------------------------------------------------------------------------------------------------

// Checked just before the new file takes its place, and once more with the file it replaced, which is put back at
// once when it is not the one we saw.
Result<files::WriteOutcome> LibraryFile::write(const SnippetLibrary& library, std::optional<size_t> changedOnly)
{
    ++m_state;
    const QByteArray bytes = encode(library, changedOnly);
    // It describes the library in memory now, which changes in place: it serves again only once written.
    m_written.snippets = nullptr;
    if (bytes.isEmpty())
        return Failure {QStringLiteral("the library could not be encoded")};
    if (!QDir().mkpath(m_folder))
        return Failure {QStringLiteral("the folder %1 could not be created").arg(m_folder)};
    Result<files::PendingWrite> file = files::PendingWrite::write(path(), bytes);
    if (!file)
        return Failure {file.error()};
    files::PendingWrite pending = std::move(file).value();
    std::optional<FileStamp> written;
    const Result<files::WriteOutcome> outcome = takePlace(pending, written);
    if (outcome && *outcome == files::WriteOutcome::Written)
        didWrite(library, bytes, written);
    return outcome;
}

Result<LibraryFile::PreparedWrite> LibraryFile::prepareWrite(const QString& folder, const SnippetLibrary& library)
{
    if (!QDir().mkpath(folder))
        return Failure {QStringLiteral("the folder %1 could not be created").arg(folder)};
    Result<files::PendingWrite> begun = files::PendingWrite::begin(SnippetFolder::libraryPath(folder));
    if (!begun)
        return Failure {begun.error()};
    files::PendingWrite file = std::move(begun).value();
    // The copy and the encoding each take a while for a large library; neither needs the other. The text goes to
    // the file while the rest of it is encoded.
    std::future<SnippetLibrary> base = std::async(std::launch::async, [&library] { return copyOf(library); });
    SnippetEncoding encoding;
    const QByteArray bytes =
        SnippetFileWriter::jsonData(library, true, &encoding, [&file](QByteArrayView text) { file.add(text); });
    SnippetLibrary copy = base.get();
    if (bytes.isEmpty())
        return Failure {QStringLiteral("the library could not be encoded")};
    if (const Result<void> finished = file.finish(); !finished)
        return Failure {finished.error()};
    encoding.snippets = nullptr; // it described `library`; it describes the base once that is in place
    return PreparedWrite {std::move(file), std::move(encoding), std::move(copy)};
}

Result<files::WriteOutcome> LibraryFile::write(const SnippetLibrary& library, PreparedWrite prepared)
{
    m_written.snippets = nullptr;
    if (prepared.file.path() != path())
        return write(library, std::nullopt);
    std::optional<FileStamp> written;
    const Result<files::WriteOutcome> outcome = takePlace(prepared.file, written);
    if (!outcome) {
        // The file written beside the target is gone with its folder (a folder removed or unmounted meanwhile):
        // a write of its own makes the folder again rather than leave the library unsaved.
        qCWarning(log::library).noquote()
            << "the prepared snippets file could not take its place:" << outcome.error() << "- writing it again";
        return write(library, std::nullopt);
    }
    if (*outcome != files::WriteOutcome::Written)
        return outcome;
    remember(written, prepared.encoding.bytes);
    m_encodedAfresh.reset();
    m_base = std::make_shared<SnippetLibrary>(std::move(prepared.base));
    m_written = std::move(prepared.encoding);
    m_written.snippets = &m_base->snippets;
    return outcome;
}

std::optional<LibraryFile::SpliceWrite> LibraryFile::spliceWrite(const SnippetLibrary& library,
                                                                 const std::vector<size_t>& changed) const
{
    if (!m_base || m_written.snippets != &m_base->snippets || m_base->snippets.size() != library.snippets.size() ||
        size_t(m_written.spans.size()) != library.snippets.size())
        return std::nullopt;
    SpliceWrite write;
    write.made = m_state;
    write.path = path();
    write.encoding.bytes = m_written.bytes;
    write.encoding.spans = m_written.spans;
    write.changes.reserve(changed.size());
    for (const size_t i : changed)
        write.changes.emplace_back(i, library.snippets.at(i));
    return write;
}

void LibraryFile::SpliceWrite::run()
{
    for (const auto& [index, snippet] : changes)
        encoding.replacing(index, snippet);
    Result<files::PendingWrite> written = files::PendingWrite::write(path, encoding.bytes);
    if (written)
        file = std::move(written).value();
    else
        error = written.error();
}

std::optional<Result<files::WriteOutcome>> LibraryFile::finish(SpliceWrite& write)
{
    if (write.made != m_state || write.path != path())
        return std::nullopt;
    if (!write.file)
        return Result<files::WriteOutcome>(Failure {write.error});
    std::optional<FileStamp> written;
    Result<files::WriteOutcome> outcome = takePlace(*write.file, written, &write.replaced);
    if (!outcome || *outcome != files::WriteOutcome::Written)
        return outcome;
    remember(written, write.encoding.bytes);
    m_encodedAfresh.reset();
    SnippetLibrary& base = baseToChange();
    for (auto& [index, snippet] : write.changes)
        base.snippets[index] = std::move(snippet);
    m_written = std::move(write.encoding);
    m_written.snippets = &m_base->snippets;
    return outcome;
}

Result<files::WriteOutcome> LibraryFile::takePlace(files::PendingWrite& file, std::optional<FileStamp>& stamp,
                                                   files::OpenFile* keepReplaced)
{
    files::WriteChecks checks;
    checks.stillCurrent = [this] { return !changedSinceSeen(); };
    checks.replacedAsExpected = [this](const files::OpenFile& replaced) { return isLastSeen(replaced); };
    std::optional<struct stat> written;
    const Result<files::WriteOutcome> outcome = file.takePlace(checks, &written, keepReplaced);
    stamp = written ? std::optional(FileStamp::of(*written)) : this->stamp();
    return outcome;
}

// The library as the file's bytes. After an edit of one snippet in place since the last write (the form's
// keystrokes), that snippet alone is written and the rest copied from the last write; otherwise every snippet that
// is unchanged since is copied.
QByteArray LibraryFile::encode(const SnippetLibrary& library, std::optional<size_t> changedOnly)
{
    m_encodedAfresh.reset();
    if (m_written.snippets && changedOnly) {
        m_encodedAfresh = changedOnly;
        return m_written.replacing(*changedOnly, library.snippets[*changedOnly]);
    }
    return SnippetFileWriter::jsonData(library, true, &m_written);
}

// The file a write replaced, now at a temporary name: the one last seen when its identity, size and content time
// are those seen and its stamp proved that no write could hide (its status change time moved with the exchange of
// names); otherwise when it holds the bytes seen. None that cannot be opened stands in the way.
bool LibraryFile::isLastSeen(const files::OpenFile& replaced) const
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
    return holdsLastSeen(replaced);
}

void LibraryFile::didWrite(const SnippetLibrary& library, const QByteArray& bytes,
                           const std::optional<FileStamp>& stamp)
{
    remember(stamp, bytes);
    // The file's library was the last write's, and differs from this one in that snippet only.
    if (m_encodedAfresh)
        baseToChange().snippets[*m_encodedAfresh] = library.snippets[*m_encodedAfresh];
    else
        takeWrittenAsBase(library);
    m_written.snippets = &m_base->snippets;
}

// After each write the file's library is the one in memory. Copying it whole touched every text of every
// snippet (their reference counts) on every keystroke; only the snippets that changed are copied.
void LibraryFile::takeWrittenAsBase(const SnippetLibrary& library)
{
    if (!m_base || m_base->snippets.size() != library.snippets.size()) {
        m_base = std::make_shared<SnippetLibrary>(library);
        return;
    }
    SnippetLibrary& written = baseToChange();
    std::vector<Snippet>& base = written.snippets;
    for (size_t i = 0; i < base.size(); ++i) {
        if (!sharesAll(base[i], library.snippets[i]))
            base[i] = library.snippets[i];
    }
    written.groups = library.groups;
    written.deleted = library.deleted;
    written.extra = library.extra;
    written.unreadGroups = library.unreadGroups;
    written.unreadSnippets = library.unreadSnippets;
}

// An encoding under way reads the base on its thread: it is copied rather than changed under it.
SnippetLibrary& LibraryFile::baseToChange()
{
    if (m_base.use_count() > 1)
        m_base = std::make_shared<SnippetLibrary>(*m_base);
    return *m_base;
}

std::optional<LibraryFile::Encoding> LibraryFile::encodingToMake() const
{
    if (!m_base || m_written.snippets)
        return std::nullopt;
    return Encoding {m_state, m_base, m_lastSeenBytes, {}};
}

void LibraryFile::Encoding::run()
{
    encoding = {};
    SnippetFileWriter::jsonData(*base, true, &encoding);
    if (encoding.bytes == seen)
        encoding.bytes = seen; // one buffer for both
}

void LibraryFile::takeEncoding(Encoding& encoding)
{
    const bool current = encoding.made == m_state && encoding.base == m_base && !encoding.encoding.bytes.isEmpty();
    encoding.base.reset();
    if (!current)
        return;
    m_written = std::move(encoding.encoding);
    m_written.snippets = &m_base->snippets;
    m_encodedAfresh.reset();
}

// Watching -------------------------------------------------------------------------------------------------

// The folder's watch tells at once of a replaced file (what careful writers do), the file's own watch of a write
// into it. The slow check stays only where the watch cannot tell: no folder to watch, a folder that other computers
// change (their writes never pass this kernel), and a changed file that could not be read yet (tried again).
void LibraryFile::watch()
{
    m_watcher.reset();
    m_watchTellsAll = false;
    auto watcher = std::make_unique<QFileSystemWatcher>();
    if (QFileInfo(m_folder).isDir() && watcher->addPath(m_folder)) {
        m_watcher = std::move(watcher);
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &LibraryFile::watchedPathChanged);
        connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &LibraryFile::watchedPathChanged);
        watchFile();
        m_watchTellsAll = !files::isOnNetworkFileSystem(m_folder);
        if (!m_watchTellsAll)
            qCInfo(log::library).noquote() << "the snippets folder" << m_folder
                                           << "is on a network file system; changes are also found by the poll";
    } else {
        qCInfo(log::library).noquote() << "the snippets folder" << m_folder
                                       << "cannot be watched (missing?); changes are found by the poll";
    }
    updatePoll();
}

void LibraryFile::watchedPathChanged()
{
    // A folder that was removed or moved away drops out of the watch (or leaves it on the moved folder).
    if (!m_watcher->directories().contains(m_folder) || !QFileInfo(m_folder).isDir())
        m_watchTellsAll = false;
    watchFile();
    checkForChange();
    updatePoll();
}

// A replaced file is another file: its watch is set again after every change of the folder.
void LibraryFile::watchFile()
{
    const QString file = path();
    if (m_watcher && !m_watcher->files().contains(file) && QFileInfo(file).isFile())
        m_watcher->addPath(file);
}

void LibraryFile::updatePoll()
{
    const bool needed = !m_watchTellsAll || changedSinceSeen();
    if (needed && !m_poll) {
        m_poll = m_scheduler.every(pollInterval, [this] {
            checkForChange();
            updatePoll();
        });
    } else if (!needed && m_poll) {
        m_scheduler.cancel(std::exchange(m_poll, 0));
    }
}

void LibraryFile::checkForChange()
{
    if (changedSinceSeen())
        Q_EMIT changed();
}

} // namespace zv
