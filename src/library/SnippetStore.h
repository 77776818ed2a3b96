#pragma once

#include "LibraryFile.h"
#include "SnippetImportExport.h"
#include "SnippetLibrary.h"
#include "SnippetPictures.h"
#include "core/Defaults.h"
#include "core/Result.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

class BackgroundQueue;
class Clock;
class LibraryPreread;
class Scheduler;
struct LibraryFileReading;

// The one owner of the snippet library in memory and of zivadari.json in the snippets folder: loads it, writes
// it after every change, merges what other programs or computers write into the folder, and never writes over a
// file it could not read. Its LibraryFile reads, writes and watches the file; the store decides what to merge and
// when to write. It owns the folder's pictures; the rules of abbreviations (AbbreviationRules), the edits
// themselves (LibraryEditing) and the shapes of import and export (SnippetImportExport) are pure functions
// elsewhere. Main thread only.
class SnippetStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(QString problemText READ problemText NOTIFY problemChanged)

public:
    using PrefixReader = std::function<QString()>;

    static constexpr double pollInterval = LibraryFile::pollInterval;
    // A typed edit is written once the typing pauses this long, and never later than the second figure after the
    // first edit not yet written, however fast the typing goes on.
    static constexpr double typingSaveDelay = 0.5;
    static constexpr double longestTypingSaveDelay = 2.0;
    // From this many snippets on, the file read at the start is encoded on the background queue for the typed edits.
    static constexpr size_t encodedInBackgroundFrom = 1000;
    // From this many snippets in memory, or a file this large, a file that someone else changed is read, decoded
    // and merged on the background queue.
    static constexpr size_t reloadedInBackgroundFrom = 1000;
    static constexpr qint64 reloadedInBackgroundFromBytes = 4 * 1024 * 1024;
    // A library of this many snippets that the store no longer holds is freed on the background queue.
    static constexpr size_t freedInBackgroundFrom = 1000;

    // `folder`: the snippets folder; `cleanupStatePath`: the picture clean-up's state file. `prefix` gives the
    // abbreviation prefix for starters and new snippets; without one the store reads "abbreviationPrefix" from
    // the defaults each time. Creating the store touches no file.
    SnippetStore(Defaults& defaults, Scheduler& scheduler, Clock& clock, QString folder, QString cleanupStatePath,
                 PrefixReader prefix = {}, QObject* parent = nullptr);
    ~SnippetStore() override;

    // The production store: the folder stored under "zivadariFolder" or the default one.
    static std::unique_ptr<SnippetStore> create(Defaults& defaults, Scheduler& scheduler, Clock& clock,
                                                PrefixReader prefix = {});
    static QString defaultFolder();
    static QString defaultCleanupStatePath();
    static QString currentPrefix(const Defaults& defaults);

    // Observable state.
    const SnippetLibrary& library() const { return *m_library; }
    // The same, to read on another thread: a change here copies it first rather than change it under the reader, so
    // hold it only while the reading runs.
    std::shared_ptr<const SnippetLibrary> sharedLibrary() const { return m_library; }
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
    // Whether every abbreviation is as it was at generation `seen`: only lastUpdate() came since, and it kept its
    // snippet's abbreviation (the form's typing in a text).
    bool abbreviationsUnchangedSince(quint64 seen) const;
    const std::optional<QString>& problem() const { return m_problem; }
    QString problemText() const { return m_problem.value_or(QString()); }
    QString folder() const { return m_file.folder(); }
    void setLibrary(SnippetLibrary library);

    Date now() const;
    // The timers of the store's readers (the editor form's pause before it adopts an abbreviation).
    Scheduler& scheduler() const { return m_scheduler; }
    QString prefix() const;
    QString libraryPath() const;
    // The pictures of rich snippets, in "Snippet Pictures" beside the library file.
    const SnippetPictures& pictures() const { return m_pictures; }

    // Loading, saving, watching. With `preread`, the load takes the reading of the file begun early when it is of
    // this store's file, instead of reading the file itself. The load starts the watch of the folder.
    void load(bool addStarters, LibraryPreread* preread = nullptr);
    // The same load for the program's start, where a large library must not hold up the tray, the windows or the
    // keys: the file is read (or the reading begun early waited for), decoded, copied and checked on the background
    // queue, and only taken in on the main thread. Until then the library is empty, so nothing typed expands, and
    // an edit made meanwhile is merged with the file when it comes.
    void loadInBackground(bool addStarters, LibraryPreread* preread = nullptr);
    bool isLoading() const { return bool(m_load); }
    void read();
    void save(bool mergeFirst);
    // What the folder watch and the poll do: reads the file when someone else changed it.
    void reloadIfChanged();
    const LibraryFile& file() const { return m_file; }
    // Whether the 5-second check runs (the watch cannot tell of every change).
    bool isPolling() const { return m_file.isPolling(); }

    // Editing operations: each assigns the new library and saves at once, but for update() as the form makes it on
    // every keystroke (`Save::WhenTypingPauses`): the edits of a burst of typing go to the file in one write, made
    // on the background queue (see typingSaveDelay). flush() writes what waits at once, as at quit.
    enum class Save { AtOnce, WhenTypingPauses };
    Snippet addSnippet(const std::optional<QString>& group);
    SnippetGroup addGroup(const QString& name);
    void update(Snippet snippet, Save save = Save::AtOnce);
    void flush();
    // Whether an edit waits for its write.
    bool hasUnsavedEdits() const;
    // Whether the encoding of the file read at the start, which the typed edits are spliced into, is being made.
    bool isEncoding() const;
    // Where the typed edits are written; without one the store makes a thread of its own. Not changed while a
    // write runs.
    void setBackground(BackgroundQueue* background) { m_background = background; }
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

    // Import and export. A ".json" file (any letter case) is a library, whose pictures become files of this
    // folder; any other a CSV file named after its group. importFile reads, decodes and merges on a worker thread,
    // against the library of the moment it was called, so that a large file never holds up the expansion. The
    // result is applied on the main thread (taken into the library of that moment when it changed meanwhile) and
    // saved; then `done` has the report, unless the store is gone by then. exportToFile writes exportData
    // atomically.
    QByteArray exportData(const std::optional<QSet<QString>>& ids) const;
    void importFile(const QString& path, std::function<void(const ImportReport&)> done);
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

    // How a library differs from the one in memory, worked out wherever it was made.
    enum class Change { None, UnreadOnly, Content };
    static Change changeFrom(const SnippetLibrary& from, const SnippetLibrary& to);
    void takeLibrary(std::shared_ptr<SnippetLibrary> library, Change change);
    // The library in memory to change in place: a copy first while another thread reads it.
    SnippetLibrary& libraryToChange();
    // A library no longer held here, freed on the background queue when it is large.
    void letGo(std::shared_ptr<const SnippetLibrary> library);
    Tombstone tombstoneFor(const QString& id, Date deletedVersion) const;
    void setProblem(ProblemKind kind);
    void setFolder(const QString& folder);
    void assignAndSave(SnippetLibrary library);
    void save(bool mergeFirst, std::optional<LibraryFile::PreparedWrite> prepared);
    Result<files::WriteOutcome> writeFile(std::optional<LibraryFile::PreparedWrite>& prepared, quint64 preparedFor);
    struct PreparedImport;
    static PreparedImport prepareImport(const QString& path, const SnippetLibrary& library,
                                        const SnippetPictures& pictures, Date now, const QString& folder);
    void prepareBeside(std::function<PreparedImport()> prepare, int attempt,
                       std::function<void(const ImportReport&)> done);
    void applyImport(PreparedImport prepared, quint64 seen, int attempt, std::function<void(const ImportReport&)> done);
    // With the picture files the library names, where they were found on another thread.
    void cleanUpPictures(const QSet<QString>* referenced = nullptr);
    void takeIn(bool addStarters, std::optional<LibraryFileReading> early);
    struct BackgroundLoad;
    // With `early`, what the file held a moment ago, read and decoded already (taken apart here).
    std::optional<LibraryDecoding> readAndCheck(LibraryFileReading* early = nullptr);
    // Whether it took the file as it is, read and decoded already in `early`.
    bool readFile(LibraryFileReading* early);
    void reload();
    bool reloadsInBackground() const;
    struct BackgroundReload;
    void reloadInBackground();
    void startReload(const std::shared_ptr<BackgroundReload>& reload, void (BackgroundReload::*step)());
    void finishReload(const std::shared_ptr<BackgroundReload>& reload);
    void applyReload(BackgroundReload& reload);
    SnippetLibrary mergedWithFile(const SnippetLibrary& file) const;
    bool mergeChangedFile();
    void didWrite();
    void saveWhenTypingPauses(size_t index);
    void startTypedSave();
    struct TypedSave;
    void finishTypedSave(const std::shared_ptr<TypedSave>& save);
    void releaseAway(files::OpenFile replaced);
    void encodeInBackground();
    void scheduleTypedSave(double delay);
    BackgroundQueue& background();

    Defaults& m_defaults;
    Scheduler& m_scheduler;
    Clock& m_clock;
    PrefixReader m_prefix;
    // Shared with the background queue's work read-only (a reload's merge, an import): changed in place only while
    // no one else holds it (see libraryToChange).
    std::shared_ptr<SnippetLibrary> m_library = std::make_shared<SnippetLibrary>();
    quint64 m_generation = 0;
    SnippetUpdate m_lastUpdate;
    mutable size_t m_lookupHint = 0;
    std::optional<QString> m_problem;
    ProblemKind m_problemKind = ProblemKind::None;
    LibraryFile m_file;
    quint64 m_writtenGeneration = 0; // the library's generation at the last write
    SnippetPictures m_pictures;
    bool m_readTookNoLibrary = false;
    // The typed edits not yet written: the snippets' places, while every change since the last write (or the one
    // under way) is such an edit; the time of the first; the timer of their write; the write under way.
    std::vector<size_t> m_typedEdits;
    bool m_onlyTypedEdits = true;
    double m_firstTypedEdit = 0;
    quint64 m_typedSaveTimer = 0;
    std::shared_ptr<TypedSave> m_typedSave;
    std::shared_ptr<LibraryFile::Encoding> m_encoding; // of the library read at the start, under way
    std::shared_ptr<BackgroundReload> m_reload; // under way
    std::shared_ptr<BackgroundLoad> m_load; // under way
    bool m_reloadAgain = false; // the file changed again meanwhile
    BackgroundQueue* m_background = nullptr;
    std::unique_ptr<BackgroundQueue> m_ownBackground;
};

} // namespace zv
