#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

#include <optional>

namespace zv::files {

// What a file held, kept without its bytes: how many there were and a digest of them (BLAKE2b-256).
struct ContentDigest
{
    qint64 size = 0;
    QByteArray digest;

    static ContentDigest of(QByteArrayView bytes);
    friend bool operator==(const ContentDigest& a, const ContentDigest& b) = default;
};

// A file held open for reading. While it is open its inode stays allocated, so no other file on the device can
// take its number: a path whose device and inode are this file's names this very file, whatever happened to the
// path meanwhile. What it holds is compared or read through the descriptor, never through the path.
class OpenFile
{
public:
    OpenFile() = default;
    // Takes over an open descriptor (closed with this object); a negative one gives a closed file.
    explicit OpenFile(int fd)
        : m_fd(fd)
    { }
    // Opens a regular file for reading without waiting on a FIFO; a closed OpenFile when that fails or it is no
    // regular file.
    static OpenFile open(const QString& path, bool followLinks = true);
    ~OpenFile();
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void close();

    // The file's attributes now; nothing when it is closed.
    std::optional<struct stat> status() const;
    // Whether the file holds exactly `bytes`. Read in small pieces into a reused buffer and compared as they
    // come: a large file costs no allocation and stops at the first difference.
    bool holds(const QByteArray& bytes) const;
    // Whether the file holds bytes of that digest: read in pieces as above, and never when the size differs.
    bool holds(const ContentDigest& content) const;
    // The whole content, at most `maxBytes`; nothing when it cannot be read or is larger.
    std::optional<QByteArray> readAll(qint64 maxBytes) const;

private:
    int m_fd = -1;
};

} // namespace zv::files
