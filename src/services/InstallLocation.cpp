#include "InstallLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdlib.h>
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
    if (isPackageManaged(info.canonicalFilePath()))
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

QString InstallLocation::makeStagingFolder() const
{
    QByteArray pattern = QFile::encodeName(stagingPrefix()) + "XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a name nobody could have taken before.
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

void InstallLocation::removeStagingFolder(const QString& folder)
{
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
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
    QFile::remove(previousPath());
    const QFileInfo prefix(stagingPrefix());
    const QDir folder = prefix.dir();
    const QStringList stale =
        folder.entryList({prefix.fileName() + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : stale)
        removeStagingFolder(folder.filePath(name));
}

} // namespace zv
