#pragma once

#include "SnippetLibrary.h"
#include "core/Files.h"
#include "core/Result.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFileSystemWatcher;
struct stat;

namespace zv {

class Scheduler;

// What zivadari.json looked like when the store last read or wrote it. The modification time alone misses a
// second write within the same file-system clock tick, so the identity and size of the file count too.
struct FileStamp
{
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;

    static FileStamp of(const struct stat& info);
    // Any write to the file after this stamp was taken changes it: a write sets the content time to the current
    // time of the file system's clock, which is past the status change time. A content time older than that
    // therefore moves even within the same tick of that clock.
    bool showsEveryLaterWrite() const { return modifiedNs < changedNs; }

    friend bool operator==(const FileStamp& a, const FileStamp& b) = default;

    // The stamp of the file at `path`; nothing when there is none.
    static std::optional<FileStamp> of(const QString& path);
};

// One reading of the snippet file: the file's stamp, taken before its bytes, the bytes and what they decode to.
struct LibraryFileReading
{
    std::optional<FileStamp> stamp;
    QByteArray bytes;
    LibraryDecoding decoding;
    // A copy of the decoded library, made while the main thread is still busy: the store holds a file it takes as
    // it is twice, as its library and as the base of later merges.
    std::optional<SnippetLibrary> copy;
    // The digest of bytes that did not decode as a library, made beside the main thread too.
    std::optional<files::ContentDigest> digest;
    // Whether the decoded library is a file as the store writes it (LibraryMerge::isSettled), and the picture files
    // it names, where they were found beside the main thread too.
    std::optional<bool> settled;
    std::optional<QSet<QString>> referencedPictures;
    // The wall-clock time, in ns since the epoch, by which the bytes were read.
    std::optional<qint64> readByNs;

    // Reads the file at `path` (the stamp first); nothing when it cannot be read as a regular file.
    static std::optional<LibraryFileReading> of(const QString& path);
};

// zivadari.json in the snippets folder as the store last saw it: its stamp and bytes, and the library it held (the
// base of the next merge, which tells a hand edit of the file from an old version). It tells whether someone else
// wrote the file since, writes only over the file it saw, and watches the folder and polls to say when the file
// changed. The library in memory stays the store's: this one is handed what to write. Main thread only.
class LibraryFile final : public QObject
{
    Q_OBJECT

public:
    static constexpr double pollInterval = 5.0;

    // Touches no file.
    LibraryFile(Scheduler& scheduler, QString folder, QObject* parent = nullptr);
    ~LibraryFile() override;

    QString folder() const { return m_folder; }
    QString path() const;
    // The file in another folder: nothing is known of it yet. The watch stays on the old folder until watch().
    void moveTo(const QString& folder);
    bool exists() const;
    // Anything at the path, a link to nothing too.
    bool isTaken() const;
    std::optional<FileStamp> stamp() const;

    // What the file holds now, remembered as seen; nothing when it cannot be read. With `early`, what the file held
    // a moment ago, read and decoded already (taken apart here).
    std::optional<LibraryDecoding> read(LibraryFileReading* early = nullptr);
    // Whether someone else wrote the file since it was last read or written here.
    bool changedSinceSeen();
    // The library the file held when the library in memory last took it in; nothing before the first read.
    const SnippetLibrary* mergeBase() const { return m_base.get(); }
    // The same, to read on another thread: it is copied rather than changed while shared.
    std::shared_ptr<const SnippetLibrary> sharedMergeBase() const { return m_base; }
    // Rises with every read, write and move: what another thread made of the file since is out of date.
    quint64 state() const { return m_state; }
    // `library`, read from the file, is now taken in by the library in memory.
    void takeAsMergeBase(SnippetLibrary library);

    // Writes `library` unless the file changed since it was last seen: an edit another program wrote meanwhile must
    // be merged, not replaced (Superseded). `changedOnly`: the one snippet changed in place since the last write,
    // when nothing else changed; only its text is encoded afresh and the rest copied from that write.
    Result<files::WriteOutcome> write(const SnippetLibrary& library, std::optional<size_t> changedOnly);

    // A write of a whole library made ready on another thread, so that a large one (an import) costs the main
    // thread no encoding, no writing out and no copy: its encoding, the file written beside zivadari.json and the
    // copy of the library that becomes the merge base once the file has taken its place.
    struct PreparedWrite
    {
        files::PendingWrite file;
        SnippetEncoding encoding;
        SnippetLibrary base;
    };
    // Any thread; `folder` is the snippets folder of the moment.
    static Result<PreparedWrite> prepareWrite(const QString& folder, const SnippetLibrary& library);
    // Writes `library`, which `prepared` was made of, as write() does; a write prepared for another folder is
    // dropped and the library encoded afresh.
    Result<files::WriteOutcome> write(const SnippetLibrary& library, PreparedWrite prepared);

    // A write of the snippets changed in place since the last write, made ready away from the main thread: the last
    // write's encoding with those snippets written afresh into it, and the file written out beside zivadari.json.
    // Made on the main thread, where it shares the last write's encoding (bytes and places, copied by run() as it
    // changes them); run() on any thread; put in place by finish() on the main thread.
    struct SpliceWrite
    {
        quint64 made = 0; // what the file was known as when it was made
        QString path;
        SnippetEncoding encoding;
        std::vector<std::pair<size_t, Snippet>> changes; // each snippet's place and version
        std::optional<files::PendingWrite> file;
        QString error;
        // Once in place: the file it replaced, gone from the folder and still open, for the caller to close away
        // from the main thread (see PendingWrite::takePlace).
        files::OpenFile replaced;

        void run();
    };
    // The write of `changed` (places in `library`, which otherwise holds the snippets last written); nothing when
    // the last write cannot be spliced (none since the file was read, or another number of snippets).
    std::optional<SpliceWrite> spliceWrite(const SnippetLibrary& library, const std::vector<size_t>& changed) const;
    // Puts it in place as write() does. Nothing when the file was read, written or moved here since it was made:
    // it is dropped then, and the caller writes afresh.
    std::optional<Result<files::WriteOutcome>> finish(SpliceWrite& write);

    // The encoding of the library last read, made on another thread, so that the edits typed after a start are
    // spliced into it as into a write of our own: the merge base, shared while it is encoded (a change here copies
    // it first), and the bytes last seen, whose buffer the encoding shares when it is the same.
    struct Encoding
    {
        quint64 made = 0;
        std::shared_ptr<const SnippetLibrary> base;
        QByteArray seen;
        SnippetEncoding encoding;

        void run();
    };
    // Nothing when there is no library read or a write's encoding serves already.
    std::optional<Encoding> encodingToMake() const;
    // Takes it as the last write's encoding unless the file was read, written or moved since it was made.
    void takeEncoding(Encoding& encoding);

    // Watches the folder and the file (where it can), each change calling checkForChange(); polls only while the
    // watch cannot tell of every change.
    void watch();
    void checkForChange();
    // Whether the 5-second check runs.
    bool isPolling() const { return m_poll != 0; }

Q_SIGNALS:
    // Someone else wrote the file since it was last read or written here.
    void changed();

private:
    std::optional<QByteArray> readBytes() const;
    // `keepBytes`: the bytes themselves are kept for the comparisons (a library, whose bytes its encoding shares);
    // otherwise only their digest.
    // `readByNs`: when the bytes had been read, where that is known.
    void remember(const std::optional<FileStamp>& stamp, const QByteArray& bytes, bool keepBytes = true,
                  std::optional<files::ContentDigest> digest = std::nullopt,
                  std::optional<qint64> readByNs = std::nullopt);
    bool holdsLastSeen(const files::OpenFile& file) const;
    QByteArray encode(const SnippetLibrary& library, std::optional<size_t> changedOnly);
    bool isLastSeen(const files::OpenFile& replaced) const;
    // Puts a written file in place unless the file changed since it was last seen; the stamp of ours when it did.
    Result<files::WriteOutcome> takePlace(files::PendingWrite& file, std::optional<FileStamp>& stamp,
                                          files::OpenFile* keepReplaced = nullptr);
    void didWrite(const SnippetLibrary& library, const QByteArray& bytes, const std::optional<FileStamp>& stamp);
    void takeWrittenAsBase(const SnippetLibrary& library);
    SnippetLibrary& baseToChange();
    void watchedPathChanged();
    void watchFile();
    // Runs the slow check while the watch cannot tell of every change, and stops it when it can again.
    void updatePoll();

    Scheduler& m_scheduler;
    QString m_folder;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    quint64 m_poll = 0;
    bool m_watchTellsAll = false; // a local folder under watch
    std::optional<FileStamp> m_lastSeen;
    QByteArray m_lastSeenBytes; // compared while the stamp is racy, and with what a save replaced
    // Instead of the bytes of a file that did not read as a library: nothing else needs them, and such a file may
    // be as large as the read allows.
    std::optional<files::ContentDigest> m_lastSeenDigest;
    bool m_lastSeenRacy = false; // the stamp is too fresh to prove that the content is the one we saw
    std::shared_ptr<SnippetLibrary> m_base; // shared only with an Encoding under way
    // Our last write of the file, by snippet, while m_base is what it was written from: a write copies the text of
    // every snippet that is unchanged since.
    SnippetEncoding m_written;
    std::optional<size_t> m_encodedAfresh; // the one snippet the last encoding wrote afresh, when it copied the rest
    mutable QString m_lastReadError; // the last failure to read the file that was logged
    quint64 m_state = 0; // rises with every read, write and move, so that a splice made before one is dropped
};

} // namespace zv
