#include "ClipboardHistoryStore.h"

#include "BinaryPropertyList.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zv {

namespace {

const QString stateFolderName = QStringLiteral("Lumeno Zivadari");
const QString historyFolderName = QStringLiteral("Clipboard History");

// Words at every run of white space (any Unicode white space), no empty pieces.
QStringList words(const QString& query)
{
    QStringList out;
    QString word;
    for (QChar c : query) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                out.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        out.append(word);
    return out;
}

bool isItemId(const QString& id)
{
    return id.size() == 36 && !QUuid::fromString(id).isNull();
}

// The names the history gives its files: the index, an index set aside, an item's file.
bool isHistoryFileName(const QString& name)
{
    return name == ClipboardHistoryStore::indexName ||
        name.startsWith(ClipboardHistoryStore::indexName + QStringLiteral(" (unreadable")) || isItemId(name);
}

QStringList idsOf(const std::vector<ClipboardItem>& items)
{
    QStringList ids;
    for (const ClipboardItem& item : items)
        ids.append(item.id);
    return ids;
}

} // namespace

ClipboardHistoryStore::ClipboardHistoryStore(QString folder, std::unique_ptr<ClipboardCipher> cipher)
    : ClipboardHistoryStore(std::move(folder), std::move(cipher), Limits {})
{ }

ClipboardHistoryStore::ClipboardHistoryStore(QString folder, std::unique_ptr<ClipboardCipher> cipher, Limits limits)
    : m_folder(std::move(folder))
    , m_cipher(std::move(cipher))
    , m_limits(limits)
{ }

QString ClipboardHistoryStore::defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QLatin1Char('/') + stateFolderName + QLatin1Char('/') + historyFolderName);
}

QString ClipboardHistoryStore::filePath(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name;
}

Result<void> ClipboardHistoryStore::makeFolder() const
{
    // Each missing folder on the way is made owner-only; folders that exist keep their permissions.
    const QString path = QDir::cleanPath(QDir(m_folder).absolutePath());
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return Failure {QStringLiteral("Could not create the folder %1: %2")
                                .arg(current, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    return checkFolder();
}

Result<void> ClipboardHistoryStore::writeFile(const QString& name, const QByteArray& bytes) const
{
    // The folder is owner-only already; the file is made so too from its creation, in case it is ever moved out.
    files::WriteChecks ownerOnly;
    ownerOnly.permissions = 0600;
    const Result<files::WriteOutcome> written = files::writeAtomically(filePath(name), bytes, ownerOnly);
    if (!written)
        return Failure {written.error()};
    return {};
}

void ClipboardHistoryStore::load()
{
    m_items.clear();
    m_foldedText.clear();
    m_unreadableIndex = false;
    m_allIndexesRead = false;
    m_unavailable.clear();
    if (const Result<void> usable = checkFolder(); !usable) {
        m_unavailable = usable.error();
        qCWarning(log::clipboard).noquote() << "clipboard history unavailable:" << m_unavailable;
        return;
    }
    IndexRead how = IndexRead::Missing;
    std::optional<std::vector<ClipboardItem>> items = readIndex(indexName, &how);
    if (!items && how != IndexRead::Missing)
        m_unreadableIndex = true;
    const FolderListing listing = listFolder();
    for (ClipboardItem& item : items.value_or(std::vector<ClipboardItem> {})) {
        if (listing.exists(item.id, [this](const QString& name) { return QFileInfo::exists(filePath(name)); }))
            m_items.push_back(std::move(item));
    }
    const bool tookBack = takeBackSetAsideIndexes();
    m_allIndexesRead = !m_unreadableIndex && setAsideIndexes().isEmpty();
    // An index with whole texts is written again with cut ones, so that it is read in a moment from now on.
    if (items && !tookBack && fileSize(indexName) > m_limits.index)
        saveIndex();
}

qint64 ClipboardHistoryStore::fileSize(const QString& name) const
{
    return QFileInfo(filePath(name)).size();
}

std::optional<std::vector<ClipboardItem>> ClipboardHistoryStore::readIndex(const QString& name, IndexRead* how) const
{
    // Guarded: a FIFO, a device or a link in the folder is never opened for reading, and a huge file never read.
    // One over the limit may be an index written while the index kept whole texts: that one is ours to read again.
    files::ReadResult read = files::readRegularFile(filePath(name), m_limits.index, false);
    if (read.tooLarge)
        read = files::readRegularFile(filePath(name), m_limits.oversizeIndex, false);
    const auto result = [how](IndexRead value) {
        if (how)
            *how = value;
        return std::nullopt;
    };
    if (read.missing)
        return result(IndexRead::Missing);
    if (read.tooLarge)
        return result(IndexRead::TooLarge);
    if (!read.ok())
        return result(IndexRead::NotOpened);
    std::optional<QByteArray> json = m_cipher->open(*read.bytes);
    read.bytes.reset();
    if (!json)
        return result(IndexRead::NotOpened);
    std::optional<std::vector<ClipboardItem>> items = ClipboardItem::decodeList(*json);
    if (!items)
        return result(IndexRead::Invalid);
    json.reset();
    for (ClipboardItem& item : *items)
        item.text = indexedText(item.text);
    if (how)
        *how = IndexRead::Read;
    return items;
}

QStringList ClipboardHistoryStore::setAsideIndexes() const
{
    return QDir(m_folder).entryList({indexName + QStringLiteral(" (unreadable*)")}, QDir::Files | QDir::Hidden,
                                    QDir::Name);
}

// An index was set aside because the key of the moment did not open it (another key answered for a while), or,
// before the index cut its texts, because it had grown past its limit: with the key it was sealed under, or read
// to the larger limit, its items come back beside the ones recorded since, and it goes. One that opens and holds
// no list of items, or is too large even so, can never be read: it goes, so that the payloads only it named go
// too.
bool ClipboardHistoryStore::takeBackSetAsideIndexes()
{
    QStringList taken;
    QSet<QString> known;
    for (const ClipboardItem& item : m_items)
        known.insert(text::upper(item.id));
    for (const QString& name : setAsideIndexes()) {
        IndexRead how = IndexRead::Missing;
        std::optional<std::vector<ClipboardItem>> items = readIndex(name, &how);
        if (how == IndexRead::Invalid || how == IndexRead::TooLarge) {
            QFile::remove(filePath(name));
            continue;
        }
        if (!items)
            continue;
        taken.append(name);
        for (ClipboardItem& item : *items) {
            if (isItemId(item.id) && !known.contains(text::upper(item.id)) && QFileInfo::exists(filePath(item.id))) {
                known.insert(text::upper(item.id));
                m_items.push_back(std::move(item));
            }
        }
    }
    if (taken.isEmpty())
        return false;
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return b.date < a.date; });
    if (const Result<void> saved = writeIndex(); !saved) {
        qCWarning(log::clipboard) << "clipboard history index not saved:" << saved.error();
        return true;
    }
    for (const QString& name : taken)
        QFile::remove(filePath(name));
    return true;
}

// A kill during a write leaves its temporary file; a kill between a payload's write and the index's, or a failed
// deletion, leaves a payload no item names. Both would keep copies past the keep rule and "Clear History".
void ClipboardHistoryStore::removeLeftovers()
{
    if (!m_unavailable.isEmpty())
        return;
    files::removeLeftoverTemporaries(m_folder, [](const QString& name) { return name == indexName || isItemId(name); });
    if (!m_allIndexesRead)
        return;
    QSet<QString> named;
    for (const ClipboardItem& item : m_items)
        named.insert(text::upper(item.id));
    QStringList unnamed;
    for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (isItemId(name) && !named.contains(text::upper(name)) && !m_reserved.contains(text::upper(name)))
            unnamed.append(name);
    }
    deleteFiles(unnamed);
}

// The history's folder must be a folder of the user's that nobody else may enter: a folder others can write to,
// or a link, would let them replace or read the files. One of ours that is too open is closed; anything else is
// refused.
Result<void> ClipboardHistoryStore::checkFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) != 0)
        return errno == ENOENT
            ? Result<void> {}
            : Failure {
                  QStringLiteral("%1 cannot be read: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)))};
    if (S_ISLNK(info.st_mode))
        return Failure {QStringLiteral("%1 is a link, not a folder.").arg(folder)};
    if (!S_ISDIR(info.st_mode))
        return Failure {QStringLiteral("%1 is not a folder.").arg(folder)};
    if (info.st_uid != ::geteuid())
        return Failure {QStringLiteral("%1 belongs to another user.").arg(folder)};
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return Failure {QStringLiteral("%1 is open to other users and cannot be closed: %2")
                            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)))};
    return {};
}

Result<void> ClipboardHistoryStore::removeFiles(const QString& folder)
{
    if (Result<void> usable = checkFolder(folder); !usable)
        return usable;
    const auto failure = [&folder](const QString& what) {
        return Failure {QStringLiteral("%1 %2: %3").arg(folder, what, QString::fromLocal8Bit(std::strerror(errno)))};
    };
    // Opened without following a link: the folder checked is the folder emptied, even if it was swapped since.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Result<void> {} : failure(QStringLiteral("cannot be opened"));
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return failure(QStringLiteral("cannot be read"));
    }
    files::removeLeftoverTemporaries(folder, isHistoryFileName, 0);
    int failed = 0;
    int lastError = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isHistoryFileName(QFile::decodeName(entry->d_name)))
            continue;
        // A link among them goes as a link: nothing outside the folder is touched.
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) != 0 && errno != ENOENT) {
            ++failed;
            lastError = errno;
        }
    }
    ::closedir(dir);
    if (failed == 0)
        return {};
    errno = lastError;
    return failure(QStringLiteral("holds files that cannot be deleted"));
}

// One reading of the folder instead of one check of each item's file, a path and a system call each: a
// thousand of them were most of the load. Entries that are no plain file (a link, or a file system that does not
// say) and a folder that cannot be listed are still checked one by one, with the same answer as before.
ClipboardHistoryStore::FolderListing ClipboardHistoryStore::listFolder() const
{
    FolderListing listing;
    DIR* dir = ::opendir(QFile::encodeName(m_folder).constData());
    if (!dir)
        return listing;
    listing.listed = true;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        (entry->d_type == DT_REG ? listing.files : listing.others).insert(name);
    }
    ::closedir(dir);
    return listing;
}

bool ClipboardHistoryStore::FolderListing::exists(const QString& name,
                                                  const std::function<bool(const QString&)>& check) const
{
    if (!listed || others.contains(name))
        return check(name);
    return files.contains(name);
}

Result<void> ClipboardHistoryStore::setAsideUnreadableIndex()
{
    if (!m_unreadableIndex)
        return {};
    const QString index = filePath(indexName);
    if (!QFileInfo::exists(index)) {
        m_unreadableIndex = false;
        return {};
    }
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = filePath(indexName + QStringLiteral(" (unreadable ") + stamp + QLatin1Char(')'));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = filePath(indexName + QStringLiteral(" (unreadable %1 %2)").arg(stamp).arg(n));
    if (!QFile::rename(index, aside))
        return Failure {QStringLiteral("The unreadable index could not be set aside.")};
    m_unreadableIndex = false;
    return {};
}

Result<void> ClipboardHistoryStore::writeIndex()
{
    if (Result<void> made = makeFolder(); !made)
        return made;
    if (Result<void> setAside = setAsideUnreadableIndex(); !setAside)
        return setAside;
    return writeIndexOf(m_items);
}

Result<void> ClipboardHistoryStore::writeIndexOf(const std::vector<ClipboardItem>& items) const
{
    if (Result<void> made = makeFolder(); !made)
        return made;
    const std::optional<QByteArray> sealed = m_cipher->seal(ClipboardItem::encodeList(items));
    if (!sealed)
        return Failure {QStringLiteral("The index could not be encrypted.")};
    return writeFile(indexName, *sealed);
}

void ClipboardHistoryStore::setBackground(BackgroundQueue* background)
{
    m_background = background;
}

void ClipboardHistoryStore::saveIndex()
{
    if (m_background) {
        saveIndexInBackground();
        return;
    }
    if (const Result<void> saved = writeIndex(); !saved)
        qCWarning(log::clipboard) << "clipboard history index not saved:" << saved.error();
}

// Encoding, sealing and writing the index of a thousand items takes a while: the worker does it, with the items
// of the latest save when it starts. A write already waiting takes this save's items too.
void ClipboardHistoryStore::saveIndexInBackground()
{
    if (const Result<void> setAside = setAsideUnreadableIndex(); !setAside) {
        qCWarning(log::clipboard) << "clipboard history index not saved:" << setAside.error();
        return;
    }
    {
        const std::lock_guard locked(m_indexWrites->lock);
        const bool waiting = m_indexWrites->next.has_value();
        m_indexWrites->next = m_items;
        if (waiting)
            return;
    }
    m_background->run(
        [this, writes = m_indexWrites] {
            std::optional<std::vector<ClipboardItem>> items;
            {
                const std::lock_guard locked(writes->lock);
                items = std::exchange(writes->next, std::nullopt);
            }
            if (!items)
                return;
            if (const Result<void> saved = writeIndexOf(*items); !saved)
                qCWarning(log::clipboard) << "clipboard history index not saved:" << saved.error();
        },
        nullptr);
}

bool ClipboardHistoryStore::holds(const QString& hash) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const ClipboardItem& item) { return item.hash == hash; });
}

std::optional<ClipboardItem> ClipboardHistoryStore::add(const ClipboardCapture& capture, Date date)
{
    if (holds(capture.hash))
        return place(capture, std::nullopt, date);
    std::optional<ClipboardItem> written = writePayload(capture, date, text::newUuid());
    if (!written)
        return std::nullopt;
    return place(capture, std::move(written), date);
}

QString ClipboardHistoryStore::reserveId()
{
    QString id = text::newUuid();
    m_reserved.insert(text::upper(id));
    return id;
}

void ClipboardHistoryStore::release(const QString& id)
{
    m_reserved.remove(text::upper(id));
}

std::optional<ClipboardItem> ClipboardHistoryStore::writePayload(const ClipboardCapture& capture, Date date,
                                                                 const QString& id) const
{
    ClipboardItem item;
    item.id = id;
    item.date = date;
    item.kind = capture.kind;
    item.text = indexedText(capture.text);
    item.fileCount = capture.fileCount;
    item.hash = capture.hash;
    item.byteSize = capture.byteSize;
    item.paths = capture.paths;
    if (!makeFolder())
        return std::nullopt;
    const std::optional<QByteArray> sealed = m_cipher->seal(bplist::write(capture.items));
    if (!sealed || !writeFile(item.id, *sealed))
        return std::nullopt;
    return item;
}

std::optional<ClipboardItem> ClipboardHistoryStore::place(const ClipboardCapture& capture,
                                                          std::optional<ClipboardItem> written, Date date)
{
    const auto same = std::find_if(m_items.begin(), m_items.end(),
                                   [&](const ClipboardItem& item) { return item.hash == capture.hash; });
    if (written)
        release(written->id);
    if (same != m_items.end()) {
        // The same content copied twice before the first was placed: one item, one payload.
        if (written)
            deleteFiles({written->id});
        ClipboardItem item = *same;
        item.date = date;
        m_items.erase(same);
        m_items.insert(m_items.begin(), item);
        saveIndex();
        return item;
    }
    // The item of this content went while its copy was on its way: the payload is written now.
    if (!written)
        written = writePayload(capture, date, text::newUuid());
    if (!written)
        return std::nullopt;
    m_items.insert(m_items.begin(), *written);
    saveIndex();
    return written;
}

std::optional<ClipboardPayload> ClipboardHistoryStore::payload(const QString& id)
{
    if (!isItemId(id))
        return std::nullopt;
    const bool known = std::any_of(m_items.begin(), m_items.end(),
                                   [&](const ClipboardItem& item) { return text::sameId(item.id, id); });
    const files::ReadResult read = files::readRegularFile(filePath(id), payloadLimit, false);
    bool gone = read.missing;
    std::optional<ClipboardPayload> result;
    if (read.ok()) {
        const std::optional<QByteArray> plain = m_cipher->open(*read.bytes);
        gone = !plain; // damaged or sealed under another key: it can never be read again
        if (plain)
            result = bplist::read(*plain);
    }
    if (result)
        return result;
    if (gone) {
        if (known)
            remove(id);
        else
            deleteFiles({id});
    }
    return std::nullopt;
}

void ClipboardHistoryStore::remove(const QString& id)
{
    deleteFiles({id});
    std::erase_if(m_items, [&](const ClipboardItem& item) { return text::sameId(item.id, id); });
    saveIndex();
}

void ClipboardHistoryStore::setPinned(const QString& id, bool pinned)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const ClipboardItem& item) { return text::sameId(item.id, id); });
    if (it == m_items.end() || it->pinned == pinned)
        return;
    it->pinned = pinned;
    saveIndex();
}

void ClipboardHistoryStore::clearUnpinned()
{
    std::vector<ClipboardItem> unpinned;
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(unpinned),
                 [](const ClipboardItem& item) { return !item.pinned; });
    deleteFiles(idsOf(unpinned));
    std::erase_if(m_items, [](const ClipboardItem& item) { return !item.pinned; });
    saveIndex();
}

namespace {
int unpinnedToKeep(const ClipboardKeepRule& rule)
{
    return rule.kind == ClipboardKeepRule::Kind::Items ? std::clamp(rule.count, 0, ClipboardHistoryStore::maxUnpinned)
                                                       : ClipboardHistoryStore::maxUnpinned;
}
} // namespace

void ClipboardHistoryStore::prune(const ClipboardKeepRule& rule, Date now)
{
    const int keep = unpinnedToKeep(rule);
    const Date cutoff = now.plus(-double(rule.count) * 86400.0);
    QStringList going;
    int unpinnedSeen = 0;
    for (const ClipboardItem& item : m_items) {
        if (item.pinned)
            continue;
        ++unpinnedSeen;
        const bool tooOld = rule.kind == ClipboardKeepRule::Kind::Days && item.date < cutoff;
        if (unpinnedSeen > keep || tooOld)
            going.append(item.id);
    }
    removeLeftovers();
    if (going.isEmpty())
        return;
    deleteFiles(going);
    const QSet<QString> goingSet(going.begin(), going.end());
    std::erase_if(m_items, [&](const ClipboardItem& item) { return !item.pinned && goingSet.contains(item.id); });
    saveIndex();
}

void ClipboardHistoryStore::deleteFiles(const QStringList& ids)
{
    for (const QString& id : ids) {
        // Only names of the form of an item id: an id from outside never reaches another file.
        if (!isItemId(id))
            continue;
        QFile::remove(filePath(id));
        m_foldedText.remove(id);
    }
}

QString ClipboardHistoryStore::foldedForSearch(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
            category == QChar::Mark_SpacingCombining)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

QString ClipboardHistoryStore::indexedText(const QString& text)
{
    if (text.size() <= indexedTextLength)
        return text;
    qsizetype length = indexedTextLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

const QString& ClipboardHistoryStore::foldedSearchText(const ClipboardItem& item) const
{
    auto it = m_foldedText.find(item.id);
    if (it == m_foldedText.end())
        it = m_foldedText.insert(item.id, foldedForSearch(item.searchText().left(maxSearchedLength)));
    return it.value();
}

ClipboardHistoryStore::SearchResult ClipboardHistoryStore::search(const QString& query) const
{
    QStringList folded;
    for (const QString& word : words(query))
        folded.append(foldedForSearch(word));
    SearchResult result;
    for (const ClipboardItem& item : m_items) {
        const QString& haystack = folded.isEmpty() ? item.text : foldedSearchText(item);
        const bool matches =
            std::all_of(folded.cbegin(), folded.cend(), [&](const QString& word) { return haystack.contains(word); });
        if (!matches)
            continue;
        (item.pinned ? result.pinned : result.recent).push_back(item);
    }
    return result;
}

std::optional<Date> ClipboardHistoryStore::nextPruneDate(const ClipboardKeepRule& rule) const
{
    std::optional<Date> oldest;
    int unpinned = 0;
    for (const ClipboardItem& item : m_items) {
        if (item.pinned)
            continue;
        ++unpinned;
        if (!oldest || item.date < *oldest)
            oldest = item.date;
    }
    if (unpinned > unpinnedToKeep(rule))
        return Date::distantPast();
    if (rule.kind != ClipboardKeepRule::Kind::Days || !oldest)
        return std::nullopt;
    return oldest->plus(double(rule.count) * 86400.0);
}

} // namespace zv
