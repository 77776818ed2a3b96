#include "library/LibraryFile.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"
#include "support/ManualScheduler.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace zv;
using namespace zv::test;

namespace {

class LibraryFileTest : public ::testing::Test
{
protected:
    static SnippetLibrary libraryWith(const QString& text)
    {
        Snippet s;
        s.id = QStringLiteral("A");
        s.text = text;
        SnippetLibrary library;
        library.snippets.push_back(s);
        return library;
    }

    static void overwrite(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(mode));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static std::optional<files::WriteOutcome> outcome(const Result<files::WriteOutcome>& written)
    {
        EXPECT_TRUE(written) << written.error().toStdString();
        return written ? std::optional(*written) : std::nullopt;
    }

    TempDir dir;
    ManualScheduler scheduler;
};

// Whatever someone else does to the file after our last write, our next write never replaces a change we have not
// read, and the watch says so once; our own writes are never taken for someone else's.
TEST_F(LibraryFileTest, WritesOnlyOverTheFileItSawAndTellsOfOtherWriters)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& path, const QByteArray& theirs)> meanwhile;
        bool changed;
    };
    const Case cases[] = {
        {"nobody", [](const QString&, const QByteArray&) {}, false},
        {"replaced atomically",
         [](const QString& path, const QByteArray& theirs) { ASSERT_TRUE(files::writeAtomically(path, theirs)); },
         true},
        // In place and of the same length within the same tick of the file system's clock: only the bytes tell.
        {"rewritten in place",
         [](const QString& path, const QByteArray& theirs) { overwrite(path, theirs, QIODevice::ReadWrite); }, true},
        {"removed", [](const QString& path, const QByteArray&) { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFile file(scheduler, dir.file(c.name));
        int told = 0;
        QObject::connect(&file, &LibraryFile::changed, [&] { ++told; });
        ASSERT_EQ(outcome(file.write(libraryWith(QStringLiteral("mine")), std::nullopt)), files::WriteOutcome::Written);
        file.watch();

        c.meanwhile(file.path(), SnippetFileWriter::jsonData(libraryWith(QStringLiteral("them")), true));
        // The folder's watch reports through the event loop; the poll runs only where the watch cannot tell.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        scheduler.advance(LibraryFile::pollInterval);
        // Until someone reads the file it stays changed, and the poll that follows a change tells again.
        EXPECT_EQ(told > 0, c.changed);
        EXPECT_EQ(outcome(file.write(libraryWith(QStringLiteral("next")), std::nullopt)),
                  c.changed ? files::WriteOutcome::Superseded : files::WriteOutcome::Written);
    }
}

// A file that does not read as a library (damaged, or anything dropped into the folder, up to hundreds of MB) is
// not held in memory, yet what it holds is still compared where its stamp proves nothing.
TEST_F(LibraryFileTest, KeepsNoBytesOfADamagedFileAndStillComparesWhatItHolds)
{
    struct Case
    {
        const char* name;
        QByteArray meanwhile; // written in place over the damaged file; nothing: left alone
        bool changed;
    };
    const QByteArray damaged = QByteArrayLiteral("{\"zivadari\": [\xff") + QByteArray(64 * 1024, 'x');
    QByteArray sameLength = damaged;
    sameLength[sameLength.size() / 2] = 'y';
    const Case cases[] = {
        {"nobody", {}, false},
        {"rewritten in place", sameLength, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFile file(scheduler, dir.file(c.name));
        ASSERT_TRUE(QDir().mkpath(file.folder()));
        overwrite(file.path(), damaged, QIODevice::WriteOnly);
        // A buffer of its own, as a reading of the file has.
        LibraryFileReading reading;
        reading.stamp = file.stamp();
        reading.bytes = QByteArray(damaged.constData(), damaged.size());
        reading.decoding = SnippetFileReader::decode(reading.bytes);
        const std::optional<LibraryDecoding> read = file.read(&reading);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->ok());
        EXPECT_TRUE(reading.bytes.isDetached()) << "the file's bytes are still held";

        if (!c.meanwhile.isEmpty())
            overwrite(file.path(), c.meanwhile, QIODevice::ReadWrite);
        EXPECT_EQ(file.changedSinceSeen(), c.changed);
        // Written in place, the file's stamp cannot prove that it is unchanged: what it holds is compared, before
        // the write and with the file the write replaced.
        EXPECT_EQ(outcome(file.write(libraryWith(QStringLiteral("mine")), std::nullopt)),
                  c.changed ? files::WriteOutcome::Superseded : files::WriteOutcome::Written);
    }
}

} // namespace
