#pragma once

#include "TempDir.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/mount.h>

namespace zv::test {

// A real, tiny file system (tmpfs) in a fresh folder, for writes that run out of space the way a full disk
// makes them. Mounting needs privileges: without them `mounted()` is false and the test should skip.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.file(name); }

    // Fills the disk up to the last byte with one file.
    void fill()
    {
        QFile filler(file(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) { }
        while (filler.write("x", 1) == 1) { }
        filler.close();
    }

private:
    TempDir m_dir;
    bool m_mounted = false;
};

} // namespace zv::test
