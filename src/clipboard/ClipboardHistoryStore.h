#pragma once

#include "core/BackgroundQueue.h"
#include "core/Result.h"

#include "ClipboardCapture.h"
#include "ClipboardCipher.h"
#include "ClipboardItem.h"
#include "preferences/ClipboardKeepRule.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zv {

// The clipboard history on disk, every file sealed by the cipher: "index" (the JSON array of the items, newest
// first) and one payload file per item named after its id (a binary property list of the pasteboard items).
// Folders are made owner-only (0700) and files are written atomically and owner-only (0600).
class ClipboardHistoryStore
{
public:
    static constexpr int maxUnpinned = 1000;
    static inline const QString indexName = QStringLiteral("index");
    // Far above what the files hold (an item's content is at most ClipboardCapture::sizeLimit, the index lists at
    // most a thousand items and the pinned ones): a larger file is no file of ours and is not read.
    static constexpr qint64 payloadLimit = 2 * ClipboardCapture::sizeLimit + 1024 * 1024;
    // The index holds the first indexedTextLength UTF-16 units of each text, the whole text being in the item's
    // payload: a thousand copies of 20 MB stay an index of tens of megabytes, written in a moment.
    static constexpr qsizetype indexedTextLength = 50'000;

    // How large an index may be. Ours stay far below `index`; an index of ours written before its texts were cut
    // (up to 20 MB each) is larger, and is read once up to `oversizeIndex` to be written again with cut texts.
    struct Limits
    {
        qint64 index = 256LL * 1024 * 1024;
        qint64 oversizeIndex = 2048LL * 1024 * 1024;
    };

    ClipboardHistoryStore(QString folder, std::unique_ptr<ClipboardCipher> cipher);
    ClipboardHistoryStore(QString folder, std::unique_ptr<ClipboardCipher> cipher, Limits limits);

    // $XDG_STATE_HOME/Lumeno Zivadari/Clipboard History (by default under ~/.local/state).
    static QString defaultFolder();
    // Deletes the history's files in `folder` without reading them, for a history that cannot be opened (no key):
    // the index, the indexes set aside, the item files and what killed writes of them left. Nothing else, and
    // nothing at all in a folder that fails the checks of `load`; the failure says why.
    static Result<void> removeFiles(const QString& folder);

    const QString& folder() const { return m_folder; }
    const std::vector<ClipboardItem>& items() const { return m_items; }

    // Reads the index, keeping the items whose payload file exists. An index that exists but cannot be read
    // (damaged, another key, invalid) gives an empty history and is set aside before the next save; an index set
    // aside earlier that opens with this key is taken back in. A history folder that is not a private folder of the
    // user's makes the history unavailable.
    void load();
    // Removes what killed writes left behind: temporary files older than a minute and, once every index was read,
    // the payloads no item names. The program's own store does so at start and at each prune; a reader beside the
    // running program must not, as it would take a payload written just before its index.
    void removeLeftovers();
    // Why the history cannot be used (its folder is not private); empty while it can.
    const QString& unavailableReason() const { return m_unavailable; }
    // Writes the index; when it cannot, one log line says why and the items in memory stay as they are.
    void saveIndex();

    // Records a capture, or moves the item of the same content to the top with the new date.
    std::optional<ClipboardItem> add(const ClipboardCapture& capture, Date date);
    // `add` in two steps, so that the work on large content runs off the main thread. `writePayload` makes the new
    // item and writes its sealed payload; it touches nothing but the folder and the cipher, and may run on another
    // thread. `place` then, on the main thread, moves the item of the same content to the top (deleting a payload
    // written for it meanwhile), or puts the written item there; without one it writes the payload itself.
    std::optional<ClipboardItem> writePayload(const ClipboardCapture& capture, Date date, const QString& id) const;
    std::optional<ClipboardItem> place(const ClipboardCapture& capture, std::optional<ClipboardItem> written,
                                       Date date);
    // The id for a payload written elsewhere: its file is no leftover until `release` (or `place`) says so.
    QString reserveId();
    void release(const QString& id);
    bool holds(const QString& hash) const;
    // Index writes from now on go to `background`: each save takes the items as they are, and saves that
    // follow one another before a write starts make one write.
    void setBackground(BackgroundQueue* background);
    // The item's content. A payload file that is gone or does not open with the key takes its item with it;
    // any other failure (a read error, a document of the wrong shape) leaves the item in place.
    std::optional<ClipboardPayload> payload(const QString& id);
    void remove(const QString& id);
    void setPinned(const QString& id, bool pinned);
    void clearUnpinned();
    void prune(const ClipboardKeepRule& rule, Date now);
    // The earliest date at which `prune` with `rule` would remove something without a new copy; none when only a
    // new copy can make it remove anything.
    std::optional<Date> nextPruneDate(const ClipboardKeepRule& rule) const;
    void deleteFiles(const QStringList& ids);

    struct SearchResult
    {
        std::vector<ClipboardItem> pinned;
        std::vector<ClipboardItem> recent;
    };
    // Items holding every white-space separated word of the query, ignoring case, diacritics and width, within
    // their first maxSearchedLength UTF-16 units: a copied text can be megabytes long, and folding all of it would
    // take seconds and hundreds of megabytes.
    SearchResult search(const QString& query) const;
    static constexpr qsizetype maxSearchedLength = indexedTextLength;

    // Text folded the way the search compares: compatibility-decomposed, marks removed, case-folded.
    static QString foldedForSearch(const QString& text);
    // The part of a copied text the index keeps: its first indexedTextLength UTF-16 units, never half a
    // character.
    static QString indexedText(const QString& text);

private:
    // The names in the folder: plain files, and entries of any other kind.
    struct FolderListing
    {
        bool listed = false;
        QSet<QString> files;
        QSet<QString> others;
        // Whether `name` exists, from the listing where it answers for sure, else by `check`.
        bool exists(const QString& name, const std::function<bool(const QString&)>& check) const;
    };
    FolderListing listFolder() const;
    QString filePath(const QString& name) const;
    Result<void> makeFolder() const;
    Result<void> writeFile(const QString& name, const QByteArray& bytes) const;
    Result<void> setAsideUnreadableIndex();
    Result<void> checkFolder() const { return checkFolder(m_folder); }
    static Result<void> checkFolder(const QString& folder);
    // How reading an index went: read, absent, refused for its size even as an index written before texts were
    // cut, not opened by the key (damaged, or sealed under another key), or opened but no list of items.
    enum class IndexRead {
        Read,
        Missing,
        TooLarge,
        NotOpened,
        Invalid,
    };
    std::optional<std::vector<ClipboardItem>> readIndex(const QString& name, IndexRead* how = nullptr) const;
    qint64 fileSize(const QString& name) const;
    QStringList setAsideIndexes() const;
    // Whether an index set aside was taken back (and the index written with its items).
    bool takeBackSetAsideIndexes();
    Result<void> writeIndex();
    Result<void> writeIndexOf(const std::vector<ClipboardItem>& items) const;
    void saveIndexInBackground();
    const QString& foldedSearchText(const ClipboardItem& item) const;

    QString m_folder;
    std::unique_ptr<ClipboardCipher> m_cipher;
    Limits m_limits;
    std::vector<ClipboardItem> m_items;
    bool m_unreadableIndex = false;
    // Whether every payload file an index may name is known: the index was read (or there is none) and no index
    // set aside is waiting for its key. Only then can a file the items do not name go.
    bool m_allIndexesRead = false;
    QString m_unavailable;
    mutable QHash<QString, QString> m_foldedText; // by item id; an item's text never changes
    BackgroundQueue* m_background = nullptr;
    QSet<QString> m_reserved; // ids of payloads being written, upper-case
    // The items the next index write takes, shared with the worker.
    struct IndexWrites
    {
        std::mutex lock;
        std::optional<std::vector<ClipboardItem>> next;
    };
    std::shared_ptr<IndexWrites> m_indexWrites = std::make_shared<IndexWrites>();
};

} // namespace zv
