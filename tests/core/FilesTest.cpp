#include "core/Files.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What a checked write gave; nothing when it failed.
std::optional<files::WriteOutcome> outcomeOf(const Result<files::WriteOutcome>& written)
{
    return written ? std::optional(*written) : std::nullopt;
}

} // namespace

// A full disk must never turn a file into a shorter or empty one: small files are the ones a buffered writer
// loses, large ones fail on the way.
TEST(AtomicWrite, FullDiskKeepsTheOldFile)
{
    test::SmallDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const QString path = disk.file(QStringLiteral("zivadari.json"));
    put(path, "the old library");
    disk.fill();

    for (const qsizetype size : {qsizetype(1), qsizetype(200), qsizetype(15000), qsizetype(40000)}) {
        SCOPED_TRACE(size);
        const Result<void> written = files::writeAtomically(path, QByteArray(size, 'n'));
        ASSERT_FALSE(written.ok());
        EXPECT_FALSE(written.error().isEmpty());
        EXPECT_EQ(contentOf(path), "the old library");
        EXPECT_EQ(entries(disk.path()), (QStringList {"filler", "zivadari.json"})) << "temporary file left";
    }
    // Written in pieces, the failure shows when the file is finished, and it never takes the place.
    Result<files::PendingWrite> begun = files::PendingWrite::begin(path);
    ASSERT_TRUE(begun);
    files::PendingWrite pieces = std::move(begun).value();
    pieces.add(QByteArray(40000, 'n'));
    pieces.add("more");
    const Result<void> finished = pieces.finish();
    ASSERT_FALSE(finished.ok());
    EXPECT_FALSE(finished.error().isEmpty());
    EXPECT_FALSE(pieces.takePlace({}));
    EXPECT_EQ(contentOf(path), "the old library");
    EXPECT_EQ(entries(disk.path()), (QStringList {"filler", "zivadari.json"})) << "temporary file left";

    QFile::remove(disk.file(QStringLiteral("filler")));
    EXPECT_TRUE(files::writeAtomically(path, "the new library"));
    EXPECT_EQ(contentOf(path), "the new library");
}

TEST(AtomicWrite, ReadOnlyFolderFailsAndKeepsTheFile)
{
    test::SmallDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const QString path = disk.file(QStringLiteral("settings.json"));
    put(path, "old");
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
              0);
    EXPECT_FALSE(files::writeAtomically(path, "new"));
    EXPECT_EQ(contentOf(path), "old");
}

TEST(AtomicWrite, SupersededWriteLeavesTheFileAlone)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("a.json"));
    put(path, "someone else's");
    int asked = 0;
    files::WriteChecks checks;
    checks.stillCurrent = [&] {
        ++asked;
        return false;
    };
    EXPECT_EQ(outcomeOf(files::writeAtomically(path, "mine", checks)), files::WriteOutcome::Superseded);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(contentOf(path), "someone else's");
    EXPECT_EQ(entries(dir.path()), QStringList {"a.json"});
    checks.stillCurrent = [] { return true; };
    EXPECT_EQ(outcomeOf(files::writeAtomically(path, "mine", checks)), files::WriteOutcome::Written);
    EXPECT_EQ(contentOf(path), "mine");
}

// Another writer's file that took the place after the last check is seen, and put back unless it is expected.
TEST(AtomicWrite, ReplacedFileThatIsNotTheExpectedOneIsPutBack)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("a.json"));
    struct Case
    {
        const char* name;
        QByteArray onDisk; // empty: no file
        bool expected;
        files::WriteOutcome outcome;
        QByteArray after;
    };
    const Case cases[] = {
        {"the file last seen", "seen", true, files::WriteOutcome::Written, "mine"},
        {"another writer's file", "theirs", false, files::WriteOutcome::Superseded, "theirs"},
        {"no file at all", {}, true, files::WriteOutcome::Written, "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.onDisk.isEmpty())
            put(path, c.onDisk);
        std::optional<QByteArray> shown = QByteArray("<not asked>");
        files::WriteChecks checks;
        checks.replacedAsExpected = [&](const files::OpenFile& replaced) {
            shown = replaced.readAll(files::libraryFileLimit);
            return c.expected;
        };
        EXPECT_EQ(outcomeOf(files::writeAtomically(path, "mine", checks)), c.outcome);
        EXPECT_EQ(contentOf(path), c.after);
        if (!c.onDisk.isEmpty()) {
            EXPECT_EQ(shown, c.onDisk);
        }
        EXPECT_EQ(entries(dir.path()), QStringList {"a.json"}) << "temporary file left";
    }
}

// The caller learns which file its write made, to tell it later from a file someone else put in its place.
TEST(AtomicWrite, TellsTheAttributesOfTheFileItWrote)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("a.json"));
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over a file" : "a new file");
        std::optional<struct stat> written;
        files::WriteChecks checks;
        checks.stillCurrent = [] { return true; };
        checks.replacedAsExpected = [](const files::OpenFile&) { return true; };
        ASSERT_EQ(outcomeOf(files::writeAtomically(path, "mine", checks, &written)), files::WriteOutcome::Written);
        ASSERT_TRUE(written);
        struct stat atPath
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &atPath), 0);
        EXPECT_EQ(written->st_dev, atPath.st_dev);
        EXPECT_EQ(written->st_ino, atPath.st_ino);

        EXPECT_EQ(written->st_size, 4);
        EXPECT_EQ(written->st_ctim.tv_nsec, atPath.st_ctim.tv_nsec);
    }
    std::optional<struct stat> written;
    files::WriteChecks refused;
    refused.stillCurrent = [] { return false; };
    EXPECT_EQ(outcomeOf(files::writeAtomically(path, "later", refused, &written)), files::WriteOutcome::Superseded);
    EXPECT_FALSE(written);
}

// Compared piece by piece through the descriptor: any difference, also in the last piece or in the length.
TEST(OpenFile, HoldsExactlyTheseBytes)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("f"));
    QByteArray large(300 * 1024, 'a');
    put(path, large);
    const files::OpenFile file = files::OpenFile::open(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.holds(large));
    QByteArray lastDiffers = large;
    lastDiffers[lastDiffers.size() - 1] = 'b';
    EXPECT_FALSE(file.holds(lastDiffers));
    EXPECT_FALSE(file.holds(large.left(large.size() - 1)));
    EXPECT_FALSE(file.holds(large + 'a'));
    EXPECT_EQ(file.readAll(files::libraryFileLimit), large);
    EXPECT_FALSE(files::OpenFile::open(dir.path()).isOpen()); // a folder is no file to compare
    EXPECT_FALSE(files::OpenFile().holds(QByteArray()));
}

TEST(AtomicWrite, KeepsPermissionsAndWritesThroughALink)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("private.json"));
    put(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    const QString link = dir.file(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(path, link));

    EXPECT_TRUE(files::writeAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(path), "new");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A private file is private from its creation, not only once it took its place: the temporary file is seen too.
TEST(AtomicWrite, GivenPermissionsHoldFromTheStart)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("secret"));
    put(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const mode_t mask = ::umask(0);
    files::WriteChecks checks;
    checks.permissions = 0600;
    std::vector<unsigned> seen;
    checks.stillCurrent = [&] {
        for (const QString& name : entries(dir.path())) {
            struct stat info
            {
            };
            EXPECT_EQ(::stat(QFile::encodeName(dir.file(name)).constData(), &info), 0);
            if (name.startsWith(QLatin1Char('.')))
                seen.push_back(info.st_mode & 07777);
        }
        return true;
    };
    EXPECT_EQ(outcomeOf(files::writeAtomically(path, "new", checks)), files::WriteOutcome::Written);
    ::umask(mask);
    EXPECT_EQ(seen, std::vector<unsigned> {0600u}) << "the temporary file";
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Only the writer's own temporary names, of the targets asked for, and only once they are old.
TEST(AtomicWrite, LeftoverTemporariesOfAKilledWriteGo)
{
    test::TempDir dir;
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-61);
    const struct
    {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {".data.json.Ab12Cd", true, true},   {".data.json.Ab12Cd.x", true, false}, {".data.json.Ab12C", true, false},
        {".other.json.Ab12Cd", true, false}, {".data.json.Zz99Yy", false, false},  {"data.json", true, false},
        {".data.json.Ab-2Cd", true, false},
    };
    for (const auto& c : cases) {
        QFile file(dir.file(QLatin1String(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (c.old) {
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    const int removed = files::removeLeftoverTemporaries(
        dir.path(), [](const QString& name) { return name == QLatin1String("data.json"); });
    EXPECT_EQ(removed, 1);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.file(QLatin1String(c.name))), !c.removed) << c.name;
}

// The write in two steps, the file made on one thread and put in place on another: nothing is in place before
// that, a write dropped or refused on the way leaves no temporary file, and a file takes its place once only.
TEST(PendingWrite, TakesItsPlaceOnlyWhenToldAndLeavesNothingBehind)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("a.json"));
    put(path, "old");
    {
        Result<files::PendingWrite> dropped = files::PendingWrite::write(path, "dropped");
        ASSERT_TRUE(dropped);
        EXPECT_EQ(entries(dir.path()).size(), 2) << "the new file waits beside the old one";
        EXPECT_EQ(contentOf(path), "old");
    }
    EXPECT_EQ(entries(dir.path()), QStringList {"a.json"});

    Result<files::PendingWrite> begun = files::PendingWrite::begin(path);
    ASSERT_TRUE(begun);
    files::PendingWrite file = std::move(begun).value();
    files::WriteChecks refused;
    refused.stillCurrent = [] { return false; };
    EXPECT_FALSE(file.takePlace(refused)) << "an unfinished file never takes the place";
    file.add("in ");
    file.add("pieces");
    ASSERT_TRUE(file.finish());
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(outcomeOf(file.takePlace({})), files::WriteOutcome::Written);
    EXPECT_EQ(contentOf(path), "in pieces");
    EXPECT_FALSE(file.takePlace({})) << "once only";

    Result<files::PendingWrite> superseded = files::PendingWrite::write(path, "late");
    ASSERT_TRUE(superseded);
    files::PendingWrite late = std::move(superseded).value();
    EXPECT_EQ(outcomeOf(late.takePlace(refused)), files::WriteOutcome::Superseded);
    EXPECT_EQ(contentOf(path), "in pieces");
    EXPECT_EQ(entries(dir.path()), QStringList {"a.json"});
}

// Every file the program reads may be in a shared folder: nothing there may block the program or fill memory.
TEST(RegularFileRead, RefusesWhatIsNoSmallRegularFile)
{
    test::TempDir dir;
    const QString fifo = dir.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.file(QStringLiteral("zero"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString sparse = dir.file(QStringLiteral("sparse"));
    put(sparse, "");
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), 100LL * 1024 * 1024 * 1024), 0);
    const QString small = dir.file(QStringLiteral("small"));
    put(small, "{}");
    const QString linkToSmall = dir.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(small, linkToSmall));

    struct Case
    {
        const char* name;
        QString path;
        bool followLinks;
        std::optional<QByteArray> bytes;
        bool missing;
    };
    const Case cases[] = {
        {"FIFO", fifo, true, std::nullopt, false},
        {"link to /dev/zero", zero, true, std::nullopt, false},
        {"sparse file above the limit", sparse, true, std::nullopt, false},
        {"folder", dir.path(), true, std::nullopt, false},
        {"missing", dir.file(QStringLiteral("nothing")), true, std::nullopt, true},
        {"regular", small, true, QByteArray("{}"), false},
        {"link followed", linkToSmall, true, QByteArray("{}"), false},
        {"link refused", linkToSmall, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const files::ReadResult result = files::readRegularFile(c.path, 1024 * 1024, c.followLinks);
        EXPECT_EQ(result.bytes, c.bytes);
        EXPECT_EQ(result.missing, c.missing);
        EXPECT_EQ(result.ok(), result.error.isEmpty());
    }

    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(files::readRegularFileAt(folder, QStringLiteral("small"), 10).bytes, QByteArray("{}"));
    EXPECT_FALSE(files::readRegularFileAt(folder, QStringLiteral("link"), 10).ok());
    EXPECT_FALSE(files::readRegularFileAt(folder, QStringLiteral("small"), 1).ok());
    ::close(folder);
}
