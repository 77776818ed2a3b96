#include "Files.h"

#include "Memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <dirent.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace zv::files {

namespace {
const QString appFolderName = QStringLiteral("Lumeno Zivadari");

QString underXdg(const char* variable, const char* fallback)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
    return QDir::cleanPath(base + QLatin1Char('/') + appFolderName);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports the result: on some file systems (NFS, FUSE) a write error shows only here.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

bool writeAll(int fd, QByteArrayView bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t count = ::write(fd, p, size_t(left));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0) {
            errno = ENOSPC;
            return false;
        }
        p += count;
        left -= count;
    }
    return true;
}

// Replacing a link would cut it; write where it points instead, as an editor saving through it does.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

void syncFolder(const QByteArray& folder)
{
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get()); // makes the rename itself durable; a failure here loses nothing already written
}

ReadResult readOpened(int fd, qint64 maxBytes)
{
    ReadResult result;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        result.error = systemError(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = QStringLiteral("it is not a regular file");
        return result;
    }
    if (info.st_size > maxBytes) {
        result.error = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
        result.tooLarge = true;
        return result;
    }
    // Read straight into the result, with room for one byte more than the size said, so that a file that has
    // grown meanwhile shows at once. A large library is read several times per save: no copy through a buffer.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    memory::mapAhead(bytes.data(), size_t(bytes.size()));
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            // The file grew while it was read.
            if (used > maxBytes) {
                result.error = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
                result.tooLarge = true;
                return result;
            }
            qint64 grown = qint64(bytes.size()) * 2;
            if (grown > maxBytes)
                grown = maxBytes + 1; // no overflow: maxBytes is below grown
            bytes.resize(qsizetype(grown));
        }
        const ssize_t count = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result.error = systemError(errno);
            return result;
        }
        if (count == 0)
            break;
        used += qsizetype(count);
    }
    if (used > maxBytes) {
        result.error = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
        return result;
    }
    bytes.truncate(used);
    result.bytes = std::move(bytes);
    return result;
}

ReadResult failedOpen(int error)
{
    ReadResult result;
    result.missing = error == ENOENT;
    result.error = systemError(error);
    return result;
}

} // namespace

Result<void> writeAtomically(const QString& path, const QByteArray& bytes)
{
    // Without checks nothing can supersede the write.
    const Result<WriteOutcome> outcome = writeAtomically(path, bytes, WriteChecks {});
    if (!outcome)
        return Failure {outcome.error()};
    return {};
}

Result<WriteOutcome> writeAtomically(const QString& path, const QByteArray& bytes, const WriteChecks& checks,
                                     std::optional<struct stat>* written)
{
    Result<PendingWrite> pending = PendingWrite::write(path, bytes, checks.permissions);
    if (!pending)
        return Failure {pending.error()};
    return std::move(pending).value().takePlace(checks, written);
}

Result<PendingWrite> PendingWrite::write(const QString& path, const QByteArray& bytes,
                                         std::optional<unsigned> permissions)
{
    Result<PendingWrite> pending = begin(path, permissions);
    if (!pending)
        return pending;
    PendingWrite file = std::move(pending).value();
    file.add(bytes);
    if (const Result<void> finished = file.finish(); !finished)
        return Failure {finished.error()};
    return file;
}

Result<PendingWrite> PendingWrite::begin(const QString& path, std::optional<unsigned> permissions)
{
    auto fail = [](const QString& text) { return Failure {text}; };
    PendingWrite pending;
    pending.m_path = path;
    pending.m_target = resolvedTarget(path);
    const QString folder = QFileInfo(pending.m_target).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Could not create the folder %1.").arg(folder));

    QByteArray tempName =
        QFile::encodeName(folder + QLatin1String("/.") + QFileInfo(pending.m_target).fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("Could not write in %1: %2").arg(folder, systemError(errno)));
    pending.m_fd = fd;
    pending.m_tempName = std::move(tempName);

    // The replacement keeps the permissions of the file it replaces; a new file gets the usual ones.
    struct stat old
    {
    };
    mode_t mode = 0;
    if (permissions) {
        mode = mode_t(*permissions);
    } else if (::stat(QFile::encodeName(pending.m_target).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        pending.m_addError = errno;
    return pending;
}

void PendingWrite::add(QByteArrayView bytes)
{
    if (m_fd >= 0 && m_addError == 0 && !writeAll(m_fd, bytes))
        m_addError = errno;
}

Result<void> PendingWrite::finish()
{
    if (m_fd < 0)
        return Failure {QStringLiteral("Could not write %1: it was finished already").arg(m_target)};
    Descriptor file(std::exchange(m_fd, -1));
    const bool writtenOut = m_addError == 0 && ::fsync(file.get()) == 0;
    const int writeError = m_addError != 0 ? m_addError : errno;
    // Kept open (for reading) until it has taken its place, so that its attributes then are its own even when
    // another file takes the path right after.
    OpenFile ours(writtenOut ? ::open(m_tempName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (!writtenOut || !file.close()) {
        const int closeError = writtenOut ? errno : writeError;
        file.reset();
        discard();
        return Failure {QStringLiteral("Could not write %1: %2").arg(m_target, systemError(closeError))};
    }
    m_ours = std::move(ours);
    return {};
}

PendingWrite::~PendingWrite()
{
    discard();
}

PendingWrite::PendingWrite(PendingWrite&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_target(std::move(other.m_target))
    , m_tempName(std::exchange(other.m_tempName, QByteArray()))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_addError(other.m_addError)
    , m_ours(std::move(other.m_ours))
{ }

PendingWrite& PendingWrite::operator=(PendingWrite&& other) noexcept
{
    if (this != &other) {
        discard();
        m_path = std::move(other.m_path);
        m_target = std::move(other.m_target);
        m_tempName = std::exchange(other.m_tempName, QByteArray());
        m_fd = std::exchange(other.m_fd, -1);
        m_addError = other.m_addError;
        m_ours = std::move(other.m_ours);
    }
    return *this;
}

// Closes what is open and removes the temporary file, unless it took its place.
void PendingWrite::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_tempName.isEmpty())
        ::unlink(std::exchange(m_tempName, QByteArray()).constData());
}

Result<WriteOutcome> PendingWrite::takePlace(const WriteChecks& checks, std::optional<struct stat>* written,
                                             OpenFile* replaced)
{
    auto fail = [](const QString& text) { return Failure {text}; };
    if (m_tempName.isEmpty() || m_fd >= 0)
        return fail(
            QStringLiteral("Could not write %1: it is not a finished file waiting for its place").arg(m_target));
    // From here on every way out removes the temporary name or gives it to the target.
    const QByteArray tempName = std::exchange(m_tempName, QByteArray());
    const QByteArray targetName = QFile::encodeName(m_target);
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    const auto took = [&] {
        if (written)
            *written = m_ours.status();
        syncFolder(folder);
        return WriteOutcome::Written;
    };
    const auto closeOurs = qScopeGuard([this] { m_ours.close(); });
    if (checks.stillCurrent && !checks.stillCurrent()) {
        ::unlink(tempName.constData());
        return WriteOutcome::Superseded;
    }
    if (checks.replacedAsExpected &&
        ::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, targetName.constData(), RENAME_EXCHANGE) == 0) {
        // The temporary name now holds the replaced file.
        OpenFile old = OpenFile::open(QFile::decodeName(tempName), false);
        const bool expected = checks.replacedAsExpected(old);
        if (!expected &&
            ::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, targetName.constData(), RENAME_EXCHANGE) == 0) {
            ::unlink(tempName.constData());
            syncFolder(folder);
            return WriteOutcome::Superseded;
        }
        ::unlink(tempName.constData());
        const WriteOutcome outcome = took();
        if (replaced)
            *replaced = std::move(old);
        return outcome;
    }
    if (checks.replacedAsExpected && errno == ENOENT) {
        // There was no file: take the place only while it is still free.
        if (::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, targetName.constData(), RENAME_NOREPLACE) == 0)
            return took();
        if (errno == EEXIST) {
            ::unlink(tempName.constData());
            return WriteOutcome::Superseded;
        }
    }
    // A file system without these renames, or no check: a plain rename.
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        const int renameError = errno;
        ::unlink(tempName.constData());
        return fail(QStringLiteral("Could not replace %1: %2").arg(m_target, systemError(renameError)));
    }
    return took();
}

ReadResult readRegularFile(const QString& path, qint64 maxBytes, bool followLinks)
{
    // Non-blocking: opening a FIFO would otherwise wait for a writer for ever.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    Descriptor fd(::open(QFile::encodeName(path).constData(), flags));
    if (!fd.valid())
        return failedOpen(errno);
    return readOpened(fd.get(), maxBytes);
}

ReadResult readOpenedFile(int fd, qint64 maxBytes)
{
    return readOpened(fd, maxBytes);
}

ReadResult readRegularFileAt(int folderFd, const QString& name, qint64 maxBytes)
{
    Descriptor fd(
        ::openat(folderFd, QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return failedOpen(errno);
    return readOpened(fd.get(), maxBytes);
}

namespace {
// The target of a temporary name made by writeAtomically: "." + name + "." + six random characters.
std::optional<QString> temporaryTarget(const QString& entry)
{
    constexpr qsizetype suffix = 7;
    if (entry.size() <= suffix + 1 || entry.at(0) != QLatin1Char('.') ||
        entry.at(entry.size() - suffix) != QLatin1Char('.'))
        return std::nullopt;
    for (qsizetype i = entry.size() - suffix + 1; i < entry.size(); ++i) {
        const QChar c = entry.at(i);
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return std::nullopt;
    }
    return entry.mid(1, entry.size() - suffix - 1);
}
} // namespace

int removeLeftoverTemporaries(const QString& folder, const std::function<bool(const QString& name)>& isTarget,
                              qint64 minAgeSeconds)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    const time_t now = ::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<QString> target = temporaryTarget(QFile::decodeName(entry->d_name));
        if (!target || !isTarget(*target))
            continue;
        struct stat info
        {
        };
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            now - info.st_mtime < minAgeSeconds)
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

QString appDataDir()
{
    return underXdg("XDG_DATA_HOME", ".local/share");
}
QString appConfigDir()
{
    return underXdg("XDG_CONFIG_HOME", ".config");
}
QString appCacheDir()
{
    return underXdg("XDG_CACHE_HOME", ".cache");
}

bool isOnNetworkFileSystem(const QString& path)
{
    struct statfs info
    {
    };
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The magic numbers of linux/magic.h and of the file systems that keep theirs to themselves.
    constexpr unsigned long network[] = {
        0x6969, // NFS
        0x517B, // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x65735546, // FUSE (sshfs, rclone, ...)
        0x01021997, // 9P (shared folders of virtual machines)
        0x5346414F, // AFS
        0x73757245, // Coda
        0x564C, // NCP
        0x00C36400, // Ceph
        0x47504653, // GPFS
        0x0BD00BD0, // Lustre
    };
    const auto type = (unsigned long)(info.f_type) & 0xFFFFFFFFUL;
    return std::find(std::begin(network), std::end(network), type) != std::end(network);
}

} // namespace zv::files
