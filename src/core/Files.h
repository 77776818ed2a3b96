#pragma once

#include "OpenFile.h"
#include "Result.h"

#include <QByteArray>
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

// What reading a file gave: the bytes, or nothing and a text saying why.
struct ReadResult
{
    std::optional<QByteArray> bytes;
    QString error;
    bool missing = false; // nothing exists at the path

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
