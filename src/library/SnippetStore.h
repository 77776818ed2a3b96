#pragma once

#include "SnippetImportExport.h"
#include "SnippetLibrary.h"
#include "SnippetPictures.h"
#include "core/Defaults.h"
#include "core/Files.h"
#include "core/Result.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFileSystemWatcher;
struct stat;

namespace zv {

class Clock;
class LibraryPreread;
class Scheduler;
struct LibraryFileReading;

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

// The one owner of the snippet library in memory and of zivadari.json in the snippets folder: loads it, writes
// it after every change, merges what other programs or computers write into the folder, and never writes over a
// file it could not read. It owns the folder's pictures; the rules of abbreviations (AbbreviationRules), the edits
// themselves (LibraryEditing) and the shapes of import and export (SnippetImportExport) are pure functions
// elsewhere. Main thread only.
class SnippetStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(QString problemText READ problemText NOTIFY problemChanged)

public:
    using PrefixReader = std::function<QString()>;

    static constexpr double pollInterval = 5.0;

    // `folder`: the snippets folder; `cleanupStatePath`: the picture clean-up's state file. `prefix` gives the
    // abbreviation prefix for starters and new snippets; without one the store reads "abbreviationPrefix" from
    // the defaults each time. Creating the store touches no file.
    SnippetStore(Defaults& defaults, Scheduler& scheduler, Clock& clock, QString folder, QString cleanupStatePath,
                 PrefixReader prefix = {}, QObject* parent = nullptr);
    ~SnippetStore() override;

    // The production store: the folder stored under "zivadariFolder" or the default one.
    static std::unique_ptr<SnippetStore> create(Defaults& defaults, Scheduler& scheduler, Clock& clock,
                                                PrefixReader prefix = {});
    static std::optional<QString> storedFolder(const Defaults& defaults);
    static QString defaultFolder();
    static QString defaultCleanupStatePath();
    static QString currentPrefix(const Defaults& defaults);
    // The library file of the production store, which create() makes for defaults holding `values`.
    static QString standardLibraryPath(const DefaultsMap& values);

    // Observable state.
    const SnippetLibrary& library() const { return m_library; }
    // Rises with every change of the library, so that readers can tell "unchanged" without comparing it.
    quint64 generation() const { return m_generation; }
    // The replacement of one snippet in place, as the editor form makes it on every keystroke.
    struct SnippetUpdate
    {
        quint64 generation = 0; // the generation it made
        size_t index = 0; // the snippet's place in the library
        Snippet previous; // the snippet before
    };
    const SnippetUpdate& lastUpdate() const { return m_lastUpdate; }
    // Whether the only change since generation `seen` is lastUpdate(): a reader that took in the library at `seen`
    // need look at that one snippet only.
    bool onlyUpdatedSince(quint64 seen) const;
    const std::optional<QString>& problem() const { return m_problem; }
    QString problemText() const { return m_problem.value_or(QString()); }
    QString folder() const { return m_folder; }
    void setLibrary(SnippetLibrary library);

    Date now() const;
    QString prefix() const;
    QString libraryPath() const;
    // The pictures of rich snippets, in "Snippet Pictures" beside the library file.
    const SnippetPictures& pictures() const { return m_pictures; }

    // Loading, saving, watching. With `preread`, the load takes the reading of the file begun early when it is of
    // this store's file, instead of reading the file itself.
    void load(bool addStarters, LibraryPreread* preread = nullptr);
    void read();
    void save(bool mergeFirst);
    void reloadIfChanged();
    void startWatching();
    std::optional<FileStamp> fileModificationDate() const;

    // Editing operations: each assigns the new library and saves at once.
    Snippet addSnippet(const std::optional<QString>& group);
    SnippetGroup addGroup(const QString& name);
    void update(Snippet snippet);
    std::vector<QString> duplicate(const QSet<QString>& ids);
    void deleteSnippets(const QSet<QString>& ids);
    void deleteGroup(const QString& id);
    void move(const QSet<QString>& ids, const std::optional<QString>& group);
    void renameGroup(const QString& id, const QString& name);
    std::optional<Snippet> snippet(const QString& id) const;
    std::optional<size_t> indexOf(const QString& id) const;
    QString canonicalGroupID(const QString& id) const;
    bool usesCustomFolder() const;
    void changeFolder(const std::optional<QString>& folder);
    std::pair<int, int> changePrefix(const QString& oldPrefix, const QString& newPrefix);

    // Import and export. importLibrary fails (nothing changes) when the bytes are no library, with the
    // decoder's text; the library file's pictures become files of this folder.
    Result<ImportResult> importLibrary(const QByteArray& bytes);
    ImportResult importCSV(const QByteArray& bytes, const QString& groupName);
    QByteArray exportData(const std::optional<QSet<QString>>& ids) const;
    // The file steps around them: a ".json" file (any letter case) is a library, any other a CSV file named
    // after its group. exportToFile writes atomically.
    ImportReport importFile(const QString& path);
    Result<void> exportToFile(const QString& path, const std::optional<QSet<QString>>& ids) const;

    static QString damagedFileText();
    QString saveFailureText() const;

Q_SIGNALS:
    void libraryChanged();
    // After every real change of the groups, snippets, deleted ones or extra members (the expander reloads its
    // abbreviations); libraryChanged also comes when only the unread elements changed.
    void contentChanged();
    void folderChanged();
    void problemChanged();

private:
    enum class ProblemKind { None, DamagedFile, SaveFailure };

    void didSetLibrary(const SnippetLibrary& previous);
    void setProblem(ProblemKind kind);
    void setFolder(const QString& folder);
    void assignAndSave(SnippetLibrary library);
    Result<ImportResult> importFileContent(const QString& path);
    void cleanUpPictures();
    void remember(const std::optional<FileStamp>& stamp, const QByteArray& bytes);
    bool fileChangedSinceSeen(const std::optional<FileStamp>& stamp);
    std::optional<QByteArray> readLibraryFile() const;
    // With `early`, what the file held a moment ago, read and decoded already (taken apart here).
    std::optional<LibraryDecoding> readAndRemember(LibraryFileReading* early = nullptr);
    void readFile(LibraryFileReading* early);
    SnippetLibrary mergedWithFile(const SnippetLibrary& file) const;
    bool mergeChangedFile();
    Result<files::WriteOutcome> writeLibrary(const QByteArray& bytes);
    QByteArray encoded();
    bool isLastSeen(const files::OpenFile& replaced) const;
    void didWrite(const QByteArray& bytes, const std::optional<FileStamp>& stamp);
    void takeAsFileBase(const SnippetLibrary& library);
    static std::optional<QString> normalizedFolder(const QString& folder);
    static std::optional<QString> folderSetting(const std::optional<QString>& stored);

    Defaults& m_defaults;
    Scheduler& m_scheduler;
    Clock& m_clock;
    PrefixReader m_prefix;
    SnippetLibrary m_library;
    quint64 m_generation = 0;
    SnippetUpdate m_lastUpdate;
    mutable size_t m_lookupHint = 0;
    QString m_folder;
    std::optional<QString> m_problem;
    ProblemKind m_problemKind = ProblemKind::None;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    quint64 m_poll = 0;
    std::optional<FileStamp> m_lastSeen;
    QByteArray m_lastSeenBytes; // compared while the stamp is racy, and with what a save replaced
    bool m_lastSeenRacy = false; // the stamp is too fresh to prove that the content is the one we saw
    // The library the file held when the library in memory last took it in (read, merged or written): the base
    // of the next merge, which tells a hand edit of the file from an old version.
    std::optional<SnippetLibrary> m_fileBase;
    // Our last write of the file, by snippet, while m_fileBase is what it was written from: a save copies the
    // text of every snippet that is unchanged since.
    SnippetEncoding m_written;
    quint64 m_writtenGeneration = 0; // the library's generation at the last write
    std::optional<size_t> m_encodedAfresh; // the one snippet the last encoding wrote afresh, when it copied the rest
    mutable QString m_lastReadError; // the last failure to read the file that was logged
    SnippetPictures m_pictures;
    bool m_readTookNoLibrary = false;
};

} // namespace zv
