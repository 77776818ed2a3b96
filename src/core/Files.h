#pragma once

#include "OpenFile.h"
#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace zv::files {

// Writes the whole file or nothing: creates the folder with its parents, writes a temporary file beside the
// target, checks that every byte reached the disk (each write, fsync, close) and only then renames it over. On
// failure the old file stays as it was, the temporary file is removed, and the failure says why, for people.
Result<void> writeAtomically(const QString& path, const QByteArray& bytes);

enum class WriteOutcome { Written, Superseded };

// Whether `path` lies on a file system whose files other computers change (NFS, SMB, FUSE such as sshfs, ...):
// inotify tells only of changes made through this computer's kernel.
bool isOnNetworkFileSystem(const QString& path);

// Checks of a write that must not replace someone else's file unseen (the file is shared with other programs).
struct WriteChecks
{
    // Asked just before the new file takes the old one's place; false: keep the old file (Superseded).
    std::function<bool()> stillCurrent;
    // With this, the new file and the old one trade places in one step, and the old one, open at its temporary
    // name (closed when it cannot be opened), is shown to it; false puts the old file back at once (Superseded).
    // This closes the gap between stillCurrent and the rename, in which another writer's file could be replaced
    // unseen.
    std::function<bool(const OpenFile& replaced)> replacedAsExpected;
    // The new file's permissions from its creation on, whatever the replaced file had; without them it keeps
    // the replaced file's, or gets the usual ones.
    std::optional<unsigned> permissions;
};

// The same with checks; Superseded when a check said no and the old file stays (or is back) in place. With
// `written`, a Written outcome leaves there the attributes of the new file as it took its place (nothing when
// they could not be read): the caller can tell its own file from a later one without reading it back, while the
// path may name another file by then.
Result<WriteOutcome> writeAtomically(const QString& path, const QByteArray& bytes, const WriteChecks& checks,
                                     std::optional<struct stat>* written = nullptr);

// writeAtomically in two steps: the new file written out beside its target (on any thread: for a large file this
// is nearly all of the time), then checked and put in place by the thread that owns the target. Dropped before it
// took its place, the written file is removed.
class PendingWrite
{
public:
    // Writes `bytes` to a temporary file beside `path`'s target, with `permissions` or those writeAtomically gives.
    static Result<PendingWrite> write(const QString& path, const QByteArray& bytes,
                                      std::optional<unsigned> permissions = std::nullopt);
    // The same in steps, so that a large file is written while the rest of it is still being made: begun, its
    // bytes added as they come, finished (every byte on disk) before it can take its place.
    static Result<PendingWrite> begin(const QString& path, std::optional<unsigned> permissions = std::nullopt);
    void add(QByteArrayView bytes); // a failure is told by finish()
    Result<void> finish();

    ~PendingWrite();
    PendingWrite(PendingWrite&& other) noexcept;
    PendingWrite& operator=(PendingWrite&& other) noexcept;
    PendingWrite(const PendingWrite&) = delete;
    PendingWrite& operator=(const PendingWrite&) = delete;

    // The path it was written for.
    const QString& path() const { return m_path; }
    // Puts the finished file in its target's place as writeAtomically does (its checks' permissions are those of
    // the write); once only. With `replaced`, the file it replaced (gone from the folder) is handed over open
    // rather than closed here: closing the last handle of a large file frees its blocks and cached pages, a tenth of
    // a second for hundreds of megabytes, which the caller can spend on another thread.
    Result<WriteOutcome> takePlace(const WriteChecks& checks, std::optional<struct stat>* written = nullptr,
                                   OpenFile* replaced = nullptr);

private:
    PendingWrite() = default;
    void discard();

    QString m_path;
    QString m_target;
    QByteArray m_tempName; // empty once it took its place or was removed
    int m_fd = -1; // open for writing until finished
    int m_addError = 0;
    OpenFile m_ours; // opened for reading once finished, so that its attributes as it takes its place are its own
};

// What reading a file gave: the bytes, or nothing and a text saying why.
struct ReadResult
{
    std::optional<QByteArray> bytes;
    QString error;
    bool missing = false; // nothing exists at the path
    bool tooLarge = false; // a regular file refused only for its size

    bool ok() const { return bytes.has_value(); }
};

// Reads the rest of an open regular file, at most `maxBytes` (refused as in readRegularFile).
ReadResult readOpenedFile(int fd, qint64 maxBytes);
// Reads a regular file of at most `maxBytes`. A FIFO, a device, a folder or a socket is refused without
// blocking (the open does not wait for a writer), and so is a larger file, before anything is read. Links are
// followed unless `followLinks` is false.
ReadResult readRegularFile(const QString& path, qint64 maxBytes, bool followLinks = true);
// The same for `name` inside the folder open at descriptor `folderFd`, never following a link.
ReadResult readRegularFileAt(int folderFd, const QString& name, qint64 maxBytes);

// Removes from `folder` the temporary files of writeAtomically that a killed program left behind: the plain files
// ".<name>.XXXXXX" of a target `name` that `isTarget` accepts, unchanged for `minAgeSeconds` or longer (a younger
// one may be a write under way). Returns how many went.
int removeLeftoverTemporaries(const QString& folder, const std::function<bool(const QString& name)>& isTarget,
                              qint64 minAgeSeconds = 60);

// Limits of the files the program reads. Generous for what they hold, small beside the memory of a computer.
constexpr qint64 libraryFileLimit = 512LL * 1024 * 1024;
constexpr qint64 settingsFileLimit = 64LL * 1024 * 1024;

// $XDG_DATA_HOME/Lumeno Zivadari (by default ~/.local/share/Lumeno Zivadari).
QString appDataDir();
// $XDG_CONFIG_HOME/Lumeno Zivadari.
QString appConfigDir();
// $XDG_CACHE_HOME/Lumeno Zivadari.
QString appCacheDir();

} // namespace zv::files
