// Two computers serving one cloud-drive folder: two stores on one folder, each editing, saving and hearing of the
// other's writes.

#include "StoreFixture.h"

#include "core/Clock.h"
#include "core/Text.h"
#include "library/LibraryMerge.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

#include <QSet>

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zv;
using namespace zv::test;

namespace {

// The last thing that happened to each snippet, by date: the merge must end with exactly these.
struct Event
{
    Date date;
    std::optional<Snippet> value; // absent: deleted
};

class SharedFolder : public StoreFixture
{
protected:
    std::unique_ptr<SnippetStore> makeComputer(Defaults& ownDefaults)
    {
        return std::make_unique<SnippetStore>(ownDefaults, scheduler, scheduler, folder(), statePath(),
                                              [] { return QStringLiteral(";"); });
    }

    void record(const QString& id, std::optional<Snippet> value)
    {
        events[text::upper(id)] = Event {scheduler.now().wholeSeconds(), std::move(value)};
    }

    std::map<QString, Event> events;
};

TEST_F(SharedFolder, NoEditOfEitherComputerIsLost)
{
    Defaults defaultsA;
    Defaults defaultsB;
    auto a = makeComputer(defaultsA);
    auto b = makeComputer(defaultsB);
    a->load(true);
    b->load(true);
    for (const Snippet& s : a->library().snippets)
        events[s.id] = Event {s.modified, s};
    const QString group1 = a->addGroup("One").id;
    const QString group2 = b->addGroup("Two").id;
    noticeOutsideChanges();
    ASSERT_TRUE(a->library().group(group2) && b->library().group(group1));

    std::mt19937 random(20261216);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const std::optional<QString> groups[] = {std::nullopt, group1, group2};

    int edits = 0;
    for (int step = 0; step < 400; ++step) {
        scheduler.advance(1); // one second per step, so every change has its own date
        SnippetStore& side = pick(2) ? *a : *b;
        const auto& list = side.library().snippets;
        const int op = pick(10);
        if (op < 2 || list.empty()) {
            const Snippet added = side.addSnippet(groups[pick(3)]);
            record(added.id, added);
        } else if (op < 6) {
            Snippet edited = list[size_t(pick(int(list.size())))];
            edited.text = QStringLiteral("edit %1").arg(step);
            if (pick(2))
                edited.abbreviation = QStringLiteral(";e%1").arg(step);
            side.update(edited);
            record(edited.id, side.snippet(edited.id));
        } else if (op < 7) {
            const QString id = list[size_t(pick(int(list.size())))].id;
            side.deleteSnippets({id});
            record(id, std::nullopt);
        } else if (op < 9) {
            const Snippet before = list[size_t(pick(int(list.size())))];
            side.move({before.id}, groups[pick(3)]);
            const auto after = side.snippet(before.id);
            if (after != before)
                record(before.id, after);
        } else {
            side.reloadIfChanged(); // what the folder watch does on a folder event
            continue;
        }
        ++edits;
    }
    noticeOutsideChanges();

    const SnippetLibrary file = decoded(fileBytes(libraryPath()));
    EXPECT_TRUE(LibraryMerge::sameContent(file, a->library()));
    EXPECT_TRUE(LibraryMerge::sameContent(file, b->library()));
    EXPECT_GT(edits, 300);
    int present = 0;
    for (const auto& [id, event] : events) {
        const Snippet* inFile = file.snippet(id);
        if (!event.value) {
            EXPECT_FALSE(inFile) << "deleted snippet came back: " << id.toStdString();
            continue;
        }
        ++present;
        ASSERT_TRUE(inFile) << "lost snippet: " << id.toStdString();
        EXPECT_EQ(*inFile, *event.value) << "lost edit of " << id.toStdString();
    }
    EXPECT_EQ(int(file.snippets.size()), present);
    EXPECT_FALSE(a->problem());
    EXPECT_FALSE(b->problem());
}

// A computer's wall clock, set off from the shared virtual time by a fixed amount.
class SkewedClock final : public Clock
{
public:
    SkewedClock(const Clock& base, double offset)
        : m_base(base)
        , m_offset(offset)
    { }
    Date now() const override { return m_base.now().plus(m_offset); }

private:
    const Clock& m_base;
    double m_offset;
};

// Three computers whose clocks are an hour apart either way. Whatever computer edits a snippet or a group last
// before another deletes it, the deletion holds on all three and in the file: a deletion is never older than the
// version it deleted.
TEST_F(SharedFolder, DeletionsHoldWhateverTheComputersClocksSay)
{
    SkewedClock ahead(scheduler, 3600);
    SkewedClock behind(scheduler, -3600);
    Clock* clocks[] = {&ahead, &scheduler, &behind};
    Defaults ownDefaults[3];
    std::vector<std::unique_ptr<SnippetStore>> computers;
    for (int i = 0; i < 3; ++i) {
        computers.push_back(std::make_unique<SnippetStore>(ownDefaults[i], scheduler, *clocks[i], folder(), statePath(),
                                                           [] { return QStringLiteral(";"); }));
        computers.back()->load(false);
    }
    noticeOutsideChanges();
    for (int editor = 0; editor < 3; ++editor) {
        for (int deleter = 0; deleter < 3; ++deleter) {
            if (editor == deleter)
                continue;
            SCOPED_TRACE(testing::Message() << "computer " << editor << " edits, " << deleter << " deletes");
            SnippetStore& edits = *computers[size_t(editor)];
            const QString group = edits.addGroup(QStringLiteral("Group")).id;
            Snippet snippet = edits.addSnippet(std::nullopt);
            const QString member = edits.addSnippet(group).id;
            noticeOutsideChanges();
            scheduler.advance(1);
            snippet.text = QStringLiteral("edited");
            edits.update(snippet);
            edits.renameGroup(group, QStringLiteral("Renamed"));
            noticeOutsideChanges();
            scheduler.advance(1);
            SnippetStore& deletes = *computers[size_t(deleter)];
            ASSERT_TRUE(deletes.snippet(snippet.id) && deletes.library().group(group));
            deletes.deleteSnippets({snippet.id});
            deletes.deleteGroup(group);
            noticeOutsideChanges();
            scheduler.advance(1);
            noticeOutsideChanges();

            for (const auto& computer : computers) {
                EXPECT_FALSE(computer->snippet(snippet.id));
                EXPECT_FALSE(computer->snippet(member));
                EXPECT_FALSE(computer->library().group(group));
            }
            const SnippetLibrary file = decoded(fileBytes(libraryPath()));
            EXPECT_FALSE(file.snippet(snippet.id) || file.snippet(member) || file.group(group));
        }
    }
}

// Both computers change one snippet in the same second: they must settle on one version and stop writing.
TEST_F(SharedFolder, SameSecondEditsSettleOnOneVersion)
{
    Defaults defaultsA;
    Defaults defaultsB;
    auto a = makeComputer(defaultsA);
    auto b = makeComputer(defaultsB);
    a->load(false);
    b->load(false);
    const QString id = a->addSnippet(std::nullopt).id;
    noticeOutsideChanges();
    scheduler.advance(1);

    for (auto& [side, text] : {std::pair {a.get(), "from A"}, {b.get(), "from B"}}) {
        Snippet edited = *side->snippet(id);
        edited.text = text;
        side->update(edited);
    }
    noticeOutsideChanges();
    const auto settled = a->file().stamp();
    noticeOutsideChanges();

    EXPECT_EQ(a->file().stamp(), settled);
    const Snippet inFile = *decoded(fileBytes(libraryPath())).snippet(id);
    EXPECT_EQ(*a->snippet(id), inFile);
    EXPECT_EQ(*b->snippet(id), inFile);
}

// Racing writers for real: each round a child process runs the store and adds snippets as fast as it can,
// reporting each one once its save returned without a problem, while this process, the other writer (a
// cloud client delivering edits made elsewhere), reads the file, adds its own snippet and writes it back,
// by turns atomically and in place. Then the child is killed with SIGKILL, in the middle of whatever it does.
// Every accepted edit of either writer must be in the file at the end.
class RacingWriters : public StoreFixture
{
protected:
    // The child: a store on the folder that adds snippets until it is killed. Writes the id of each accepted
    // one to `out`. Never returns.
    [[noreturn]] void runStore(int out)
    {
        Defaults ownDefaults;
        SnippetStore store(ownDefaults, scheduler, scheduler, folder(), statePath(),
                           [] { return QStringLiteral(";"); });
        store.load(false);
        for (int n = 0; n < 400; ++n) {
            ::usleep(500); // a person is slower still; the other writer gets its turns
            const Snippet added = store.addSnippet(std::nullopt);
            if (store.problem())
                continue;
            const QByteArray line = added.id.toLatin1() + '\n';
            if (::write(out, line.constData(), size_t(line.size())) != line.size())
                break;
        }
        ::_exit(0);
    }

    // Writes `bytes` over the file if it still holds `expected`, with the same checks as the store: this
    // writer replaces nothing unseen either.
    bool writeOver(const QByteArray& expected, const QByteArray& bytes)
    {
        files::WriteChecks checks;
        checks.stillCurrent = [&] {
            return files::readRegularFile(libraryPath(), files::libraryFileLimit).bytes == expected;
        };
        checks.replacedAsExpected = [&](const files::OpenFile& replaced) { return replaced.holds(expected); };
        const Result<files::WriteOutcome> outcome = files::writeAtomically(libraryPath(), bytes, checks);
        return outcome && *outcome == files::WriteOutcome::Written;
    }

    // Truncates and rewrites the file itself, as some programs save, if it still holds `expected`; accepted
    // only when the file written is still the one at the path (else the write went to a file replaced meanwhile).
    bool writeInPlace(const QByteArray& expected, const QByteArray& bytes)
    {
        const QByteArray name = QFile::encodeName(libraryPath());
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        QByteArray current(expected.size() + 1, '\0');
        const ssize_t count = ::pread(fd, current.data(), size_t(current.size()), 0);
        bool written = count == expected.size() && current.left(count) == expected && ::ftruncate(fd, 0) == 0 &&
            ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
        struct stat opened
        {
        };
        struct stat atPath
        {
        };
        written = written && ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &atPath) == 0 &&
            opened.st_ino == atPath.st_ino && opened.st_dev == atPath.st_dev;
        ::close(fd);
        return written;
    }

    // One edit of the other writer: read, add, write back unless the file changed meanwhile (then again). In
    // place: truncate and write the same file, as some programs save.
    bool writeOutsideEdit(const QString& id, bool inPlace)
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const files::ReadResult read = files::readRegularFile(libraryPath(), files::libraryFileLimit);
            if (!read.ok())
                continue;
            LibraryDecoding decoding = SnippetFileReader::decode(*read.bytes);
            if (!decoding.ok())
                continue; // the store writes atomically: cannot happen
            decoding.library.snippets.push_back(makeSnippet(id, QString(), scheduler.now().wholeSeconds()));
            const QByteArray bytes = SnippetFileWriter::jsonData(decoding.library, true);
            if (!inPlace) {
                if (writeOver(*read.bytes, bytes))
                    return true;
                continue;
            }
            if (writeInPlace(*read.bytes, bytes))
                return true;
        }
        return false;
    }
};

TEST_F(RacingWriters, NoAcceptedEditIsLost)
{
    {
        auto first = makeStore();
        first->load(false);
    }
    QSet<QString> accepted;
    int storeEdits = 0;
    int outsideEdits = 0;
    std::mt19937 random(4711);
    for (int round = 0; round < 50; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            runStore(pipeEnds[1]);
        }
        ::close(pipeEnds[1]);

        const int edits = 2 + int(random() % 6);
        for (int k = 0; k < edits; ++k) {
            const QString id = QStringLiteral("OUT-%1-%2").arg(round).arg(k);
            ASSERT_TRUE(writeOutsideEdit(id, k % 2 == 1)) << id.toStdString();
            accepted.insert(id);
            ++outsideEdits;
        }
        // On a slow or busy machine the child may still be loading: let it accept one edit of its own first, so
        // every round races both writers, then kill it at a random moment.
        pollfd firstReport {pipeEnds[0], POLLIN, 0};
        ::poll(&firstReport, 1, 10000);
        ::usleep(useconds_t(random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        QFile reported;
        ASSERT_TRUE(reported.open(pipeEnds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        for (const QByteArray& line : reported.readAll().split('\n')) {
            if (!line.isEmpty()) {
                accepted.insert(QString::fromLatin1(line));
                ++storeEdits;
            }
        }
    }

    const SnippetLibrary file = decoded(fileBytes(libraryPath()));
    // A kill in the instant between trading places with another writer's file and putting it back leaves that
    // file beside the library under its temporary name: set aside, not destroyed. Counted apart.
    QSet<QString> setAside;
    for (const QString& name : QDir(folder()).entryList({".zivadari.json.*"}, QDir::Files | QDir::Hidden)) {
        const LibraryDecoding left = SnippetFileReader::decode(fileBytes(QDir(folder()).filePath(name)));
        for (const Snippet& s : left.ok() ? left.library.snippets : std::vector<Snippet> {})
            setAside.insert(text::upper(s.id));
    }
    int lost = 0;
    int onlySetAside = 0;
    for (const QString& id : accepted) {
        if (file.snippet(id))
            continue;
        if (setAside.contains(text::upper(id))) {
            ++onlySetAside;
            continue;
        }
        ++lost;
        ADD_FAILURE() << "lost edit " << id.toStdString();
    }
    std::cout << "racing writers: " << storeEdits << " edits by the store, " << outsideEdits << " by the other writer, "
              << lost << " lost, " << onlySetAside << " only in a set-aside file" << std::endl;
    EXPECT_GT(storeEdits, 0);
}

} // namespace
