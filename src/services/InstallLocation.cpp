#include "InstallLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Empties the open folder `folderFd` without following any link at any depth: a link is removed itself, never
// what it names, and a sub-folder is entered only through a descriptor opened without following links.
bool removeContents(int folderFd)
{
    const int listFd = ::dup(folderFd);
    DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!listing) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    bool removed = true;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (::strcmp(name, ".") == 0 || ::strcmp(name, "..") == 0)
            continue;
        struct stat st
        {
        };
        if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            removed = false;
        } else if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            removed = child >= 0 && removeContents(child) && removed;
            if (child >= 0)
                ::close(child);
            removed = ::unlinkat(folderFd, name, AT_REMOVEDIR) == 0 && removed;
        } else {
            removed = ::unlinkat(folderFd, name, 0) == 0 && removed;
        }
    }
    ::closedir(listing);
    return removed;
}

// Removes the staging folder `name` in `parentFd` only when it is what makeStagingFolder makes: a real folder
// (not a link to one) of this user with mode 0700. The checks are made on the opened folder itself, so a link
// swapped in after a look at the name is never followed.
bool removeOwnFolder(int parentFd, const char* name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
    const bool emptied = ours && removeContents(fd);
    ::close(fd);
    return emptied && ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

int openFolder(const QString& folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

namespace {

// A link to the program is followed: the file it names is what gets replaced.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

} // namespace

InstallLocation::InstallLocation(QString programPath)
    : m_program(resolved(programPath))
{ }

QString InstallLocation::previousPath() const
{
    const QFileInfo info(m_program);
    return info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".previous"));
}

QString InstallLocation::stagingPrefix() const
{
    const QFileInfo info(m_program);
    return info.dir().filePath(u'.' + info.fileName() + QStringLiteral("-update-"));
}

InstallLocation::Refusal InstallLocation::check() const
{
    const QFileInfo info(m_program);
    if (!info.isFile())
        return Refusal::Missing;
    if (isPackageManaged(info.canonicalFilePath()) || isInstalledByPackage(info.canonicalFilePath()))
        return Refusal::PackageManaged;
    const QByteArray program = QFile::encodeName(info.canonicalFilePath());
    const QByteArray folder = QFile::encodeName(info.canonicalPath());
    // Only the user's own program, in a folder the user may change without asking for more rights.
    struct stat owner
    {
    };
    if (::stat(program.constData(), &owner) != 0 || owner.st_uid != ::geteuid() ||
        ::access(program.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK | X_OK) != 0)
        return Refusal::NotWritable;
    // Where others may write, they could plant or swap what the update stages and cleans up.
    struct stat place
    {
    };
    if (::stat(folder.constData(), &place) != 0 || (place.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Refusal::SharedFolder;
    return Refusal::None;
}

bool InstallLocation::isPackageManaged(const QString& path)
{
    static const QStringList managed = {QStringLiteral("/usr/"),  QStringLiteral("/bin/"),
                                        QStringLiteral("/sbin/"), QStringLiteral("/lib"),
                                        QStringLiteral("/snap/"), QStringLiteral("/nix/store/"),
                                        QStringLiteral("/app/"),  QStringLiteral("/var/lib/flatpak/")};
    if (path.startsWith(QStringLiteral("/usr/local/")))
        return false;
    for (const QString& prefix : managed) {
        if (path.startsWith(prefix))
            return true;
    }
    return false;
}

bool InstallLocation::isInstalledByPackage(const QString& path, const QString& dpkgInfoFolder)
{
    const QDir info(dpkgInfoFolder);
    const QStringList lists =
        info.entryList({QStringLiteral("lumeno-zivadari.list"), QStringLiteral("lumeno-zivadari:*.list")}, QDir::Files);
    for (const QString& name : lists) {
        QFile list(info.filePath(name));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        while (!list.atEnd()) {
            QByteArray line = list.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            if (QFile::decodeName(line) == path)
                return true;
        }
    }
    return false;
}

QString InstallLocation::makeStagingFolder() const
{
    QByteArray pattern = QFile::encodeName(stagingPrefix()) + "XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a name nobody could have taken before.
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

bool InstallLocation::removeStagingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    const int parent = openFolder(info.absolutePath());
    if (parent < 0)
        return false;
    const bool removed = removeOwnFolder(parent, QFile::encodeName(info.fileName()).constData());
    ::close(parent);
    return removed;
}

bool InstallLocation::replace(const QString& staged)
{
    const QByteArray program = QFile::encodeName(m_program);
    const QByteArray previous = QFile::encodeName(previousPath());
    const QByteArray source = QFile::encodeName(staged);
    struct stat old
    {
    };
    if (::stat(program.constData(), &old) != 0 || ::chmod(source.constData(), old.st_mode & 07755) != 0)
        return false;
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        return false;
    ::unlink(previous.constData());
    if (::link(program.constData(), previous.constData()) != 0)
        return false;
    if (::rename(source.constData(), program.constData()) != 0) {
        ::unlink(previous.constData());
        return false;
    }
    syncFolder(QFileInfo(m_program).absolutePath());
    return true;
}

bool InstallLocation::restorePrevious()
{
    const QByteArray previous = QFile::encodeName(previousPath());
    if (::rename(previous.constData(), QFile::encodeName(m_program).constData()) != 0)
        return false;
    syncFolder(QFileInfo(m_program).absolutePath());
    return true;
}

void InstallLocation::removeLeftovers() const
{
    // Where no update may be made, none left anything, and nothing there is ours to remove.
    if (check() != Refusal::None)
        return;
    QFile::remove(previousPath());
    const QFileInfo prefix(stagingPrefix());
    const QStringList stale =
        prefix.dir().entryList({prefix.fileName() + u'*'}, QDir::AllEntries | QDir::System | QDir::Hidden);
    const int folder = openFolder(prefix.absolutePath());
    if (folder < 0)
        return;
    for (const QString& name : stale)
        removeOwnFolder(folder, QFile::encodeName(name).constData());
    ::close(folder);
}

} // namespace zv
