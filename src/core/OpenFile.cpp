#include "OpenFile.h"

#include "Files.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace zv::files {

namespace {
constexpr auto digestAlgorithm = QCryptographicHash::Blake2b_256;
}

ContentDigest ContentDigest::of(QByteArrayView bytes)
{
    return ContentDigest {bytes.size(), QCryptographicHash::hash(bytes, digestAlgorithm)};
}

OpenFile OpenFile::open(const QString& path, bool followLinks)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    OpenFile file(::open(QFile::encodeName(path).constData(), flags));
    const auto info = file.status();
    if (!info || !S_ISREG(info->st_mode))
        file.close();
    return file;
}

OpenFile::~OpenFile()
{
    close();
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{ }

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void OpenFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::optional<struct stat> OpenFile::status() const
{
    struct stat info
    {
    };
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return std::nullopt;
    return info;
}

bool OpenFile::holds(const QByteArray& bytes) const
{
    const auto info = status();
    if (!info || info->st_size != bytes.size())
        return false;
    // Not a mapping: a file truncated by another program while it is compared would end this one with SIGBUS.
    static thread_local char piece[128 * 1024];
    qsizetype offset = 0;
    for (;;) {
        const ssize_t count = ::pread(m_fd, piece, sizeof piece, off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return offset == bytes.size();
        if (count > bytes.size() - offset || std::memcmp(piece, bytes.constData() + offset, size_t(count)) != 0)
            return false;
        offset += count;
    }
}

bool OpenFile::holds(const ContentDigest& content) const
{
    const auto info = status();
    if (!info || info->st_size != content.size)
        return false;
    static thread_local char piece[128 * 1024];
    QCryptographicHash hash(digestAlgorithm);
    qint64 offset = 0;
    for (;;) {
        const ssize_t count = ::pread(m_fd, piece, sizeof piece, off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || count > content.size - offset)
            return false;
        if (count == 0)
            return offset == content.size && hash.result() == content.digest;
        hash.addData(QByteArrayView(piece, count));
        offset += count;
    }
}

std::optional<QByteArray> OpenFile::readAll(qint64 maxBytes) const
{
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
        return std::nullopt;
    return readOpenedFile(m_fd, maxBytes).bytes;
}

} // namespace zv::files
