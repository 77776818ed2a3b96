#include "StoreFixture.h"

#include "library/LibraryMerge.h"
#include "library/StarterSnippets.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"
#include "support/ManualBackground.h"
#include "support/SmallDisk.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv;
using namespace zv::test;

namespace {

using Store = StoreFixture;

TEST_F(Store, FirstLaunchCreatesStartersOnceAndWritesTheFile)
{
    auto store = makeStore();
    store->load(true);

    EXPECT_EQ(store->library().snippets.size(), makeExampleLibrary(store->now(), prefix).snippets.size());
    EXPECT_EQ(store->library().snippets[0].abbreviation, QStringLiteral(";date"));
    EXPECT_EQ(defaults.boolValue("startersAdded"), true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(decoded(fileBytes(libraryPath())), store->library());
    EXPECT_FALSE(store->problem());

    // Without the file but with the flag set, an empty library is written and no starters come back.
    QFile::remove(libraryPath());
    auto second = makeStore();
    second->load(true);
    EXPECT_TRUE(second->library().snippets.empty());
    EXPECT_TRUE(decoded(fileBytes(libraryPath())).snippets.empty());
}

TEST_F(Store, DamagedFileIsNeverOverwrittenUntilItChangesOrGoes)
{
    writeFile(libraryPath(), "not json");
    auto store = makeStore();
    store->load(true);
    EXPECT_EQ(store->problem(), SnippetStore::damagedFileText());
    EXPECT_TRUE(store->library().snippets.empty());

    const Snippet added = store->addSnippet(std::nullopt);
    noticeOutsideChanges();
    EXPECT_EQ(fileBytes(libraryPath()), "not json");

    // Repaired by someone else: the next poll merges it, clears the problem and writes the edit in.
    SnippetLibrary repaired;
    repaired.snippets.push_back(makeSnippet("OUTSIDE", ";out", scheduler.now().wholeSeconds()));
    writeFile(libraryPath(), SnippetFileWriter::jsonData(repaired, true));
    noticeOutsideChanges();
    EXPECT_FALSE(store->problem());
    const SnippetLibrary file = decoded(fileBytes(libraryPath()));
    EXPECT_TRUE(file.snippet("OUTSIDE"));
    EXPECT_TRUE(file.snippet(added.id));
}

TEST_F(Store, DamagedFileMovedAwayLetsTheNextEditWrite)
{
    writeFile(libraryPath(), "[1]");
    auto store = makeStore();
    store->load(false);
    ASSERT_TRUE(store->problem());
    QFile::rename(libraryPath(), libraryPath() + ".bad");

    const Snippet added = store->addSnippet(std::nullopt);
    EXPECT_TRUE(decoded(fileBytes(libraryPath())).snippet(added.id));
}

TEST_F(Store, OutsideChangeIsMergedOnTheFolderEventAndWrittenBackOnlyWhenNeeded)
{
    auto store = makeStore();
    store->load(false);
    changes = 0;

    SnippetLibrary outside = store->library();
    outside.snippets.push_back(makeSnippet("A1", ";a1", scheduler.now().wholeSeconds()));
    const QByteArray outsideBytes = SnippetFileWriter::jsonData(outside, true);
    writeFile(libraryPath(), outsideBytes);

    EXPECT_FALSE(store->snippet("a1")); // nothing before the event loop hears of it
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->snippet("a1"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fileBytes(libraryPath()), outsideBytes); // the merge added nothing the file lacked

    // Nothing new on disk: further events change nothing.
    noticeOutsideChanges();
    EXPECT_EQ(changes, 1);
}

// Another program's file that the merge changes (here a snippet filed in a group that is gone): the merged
// library goes back into the file, once, so that every computer reads the same.
TEST_F(Store, OutsideChangeThatTheMergeAltersIsWrittenBack)
{
    auto store = makeStore();
    store->load(false);
    SnippetLibrary outside = store->library();
    Snippet filed = makeSnippet("A1", ";a1", scheduler.now().wholeSeconds());
    filed.group = QStringLiteral("GONE");
    outside.snippets.push_back(filed);
    writeFile(libraryPath(), SnippetFileWriter::jsonData(outside, true));

    noticeOutsideChanges();
    ASSERT_TRUE(store->snippet("A1"));
    EXPECT_EQ(store->snippet("A1")->group, std::nullopt);
    const QByteArray written = fileBytes(libraryPath());
    const SnippetLibrary onDisk = decoded(written);
    ASSERT_TRUE(onDisk.snippet("A1"));
    EXPECT_EQ(onDisk.snippet("A1")->group, std::nullopt) << written.toStdString();
    EXPECT_TRUE(LibraryMerge::sameContent(onDisk, store->library()));

    noticeOutsideChanges();
    EXPECT_EQ(fileBytes(libraryPath()), written) << "the write-back is not merged and written again";
}

TEST_F(Store, OwnSaveIsNotReadBack)
{
    auto store = makeStore();
    store->load(false);
    const Snippet added = store->addSnippet(std::nullopt);

    // Dropping the snippet from memory without a tombstone: a read of the file would bring it back.
    SnippetLibrary withoutIt = store->library();
    withoutIt.snippets.clear();
    store->setLibrary(withoutIt);
    store->reloadIfChanged();
    noticeOutsideChanges();
    EXPECT_FALSE(store->snippet(added.id));
}

// A save copies the text of every snippet unchanged since the last write: after each kind of change the file
// must hold exactly what a full encoding of the library in memory gives.
TEST_F(Store, EveryWriteHoldsExactlyTheLibraryInMemory)
{
    auto store = makeStore();
    store->load(false);
    for (int i = 0; i < 4; ++i)
        store->addSnippet(std::nullopt);
    const auto snippetAt = [&](size_t i) { return store->library().snippets.at(i); };
    const auto edit = [&](size_t i, const std::function<void(Snippet&)>& change) {
        Snippet s = snippetAt(i);
        change(s);
        store->update(s);
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"rename", [&] { edit(0, [](Snippet& s) { s.name = QStringLiteral("Renamed"); }); }},
        {"text beyond ASCII, with escapes",
         [&] { edit(1, [](Snippet& s) { s.text = QStringLiteral("caf\u00e9 \"quoted\"\n\ttab \U0001F600 \\"); }); }},
        {"a long plain text", [&] { edit(2, [](Snippet& s) { s.text = QString(100, QLatin1Char('x')); }); }},
        {"rich form",
         [&] {
             edit(3, [](Snippet& s) {
                 RichText rich;
                 RichText::Run bold;
                 bold.text = s.text;
                 bold.bold = true;
                 rich.paragraphs = {{std::nullopt, 0, {bold}}};
                 s.rich = rich;
             });
         }},
        {"rich form edited", [&] { edit(3, [](Snippet& s) { s.rich->paragraphs[0].runs[0].italic = true; }); }},
        {"unknown member",
         [&] {
             SnippetLibrary library = store->library();
             library.snippets[2].extra[QStringLiteral("color")] = JsonValue(QStringLiteral("blue"));
             store->setLibrary(library);
             store->save(true);
         }},
        {"unknown member changed",
         [&] {
             SnippetLibrary library = store->library();
             library.snippets[2].extra[QStringLiteral("color")] = JsonValue(2.5);
             store->setLibrary(library);
             store->save(true);
         }},
        {"group", [&] { store->move({snippetAt(1).id}, store->addGroup(QStringLiteral("G")).id); }},
        {"copy inserted in the middle", [&] { store->duplicate({snippetAt(0).id}); }},
        {"first deleted", [&] { store->deleteSnippets({snippetAt(0).id}); }},
        {"outside edit merged, then an edit",
         [&] {
             SnippetLibrary outside = decoded(fileBytes(libraryPath()));
             outside.snippets[0].name = QStringLiteral("Changed outside");
             outside.snippets[0].modified = scheduler.now().wholeSeconds().plus(5);
             writeFile(libraryPath(), SnippetFileWriter::jsonData(outside, true));
             store->reloadIfChanged();
             edit(1, [](Snippet& s) { s.name = QStringLiteral("After the merge"); });
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        scheduler.advance(1);
        step();
        EXPECT_EQ(fileBytes(libraryPath()), SnippetFileWriter::jsonData(store->library(), true));
    }
    EXPECT_EQ(snippetAt(0).name, QStringLiteral("Changed outside"));
}

TEST_F(Store, EditMergesANewerFileBeforeWriting)
{
    auto store = makeStore();
    store->load(false);
    SnippetLibrary outside;
    outside.snippets.push_back(makeSnippet("B1", ";b1", scheduler.now().wholeSeconds()));
    writeFile(libraryPath(), SnippetFileWriter::jsonData(outside, true));

    const Snippet added = store->addSnippet(std::nullopt);
    const SnippetLibrary file = decoded(fileBytes(libraryPath()));
    EXPECT_TRUE(file.snippet("B1"));
    EXPECT_TRUE(file.snippet(added.id));
    EXPECT_EQ(file, store->library());
}

// The store does not read back what it wrote: the file's time stamps prove it unchanged. Another program's edit
// of the same size, written into that very file right after the save (within the same tick of the file system's
// clock), must still be seen by the next poll and merged by the next save.
TEST_F(Store, AnEditWrittenIntoTheStoresOwnFileRightAfterItsSaveIsSeen)
{
    auto store = makeStore();
    store->load(false);
    const QString id = store->addSnippet(std::nullopt).id;
    const QString other = store->addSnippet(std::nullopt).id;
    for (const bool byEdit : {false, true}) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(testing::Message() << (byEdit ? "next edit" : "poll") << " " << round);
            Snippet mine = *store->snippet(id);
            mine.name = QStringLiteral("mine %1").arg(round);
            store->update(mine);

            SnippetLibrary outside = decoded(fileBytes(libraryPath()));
            outside.snippets[0].name = QStringLiteral("them %1").arg(round);
            const QByteArray theirs = SnippetFileWriter::jsonData(outside, true);
            ASSERT_EQ(theirs.size(), fileBytes(libraryPath()).size());
            QFile file(libraryPath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // in place, the same length: only the time stamps tell
            ASSERT_EQ(file.write(theirs), theirs.size());
            file.close();

            if (byEdit) {
                Snippet next = *store->snippet(other);
                next.text = QStringLiteral("edit %1").arg(round);
                store->update(next);
                EXPECT_EQ(decoded(fileBytes(libraryPath())).snippet(other)->text, next.text);
            } else {
                store->reloadIfChanged();
            }
            EXPECT_EQ(store->snippet(id)->name, QStringLiteral("them %1").arg(round));
            EXPECT_EQ(decoded(fileBytes(libraryPath())).snippet(id)->name, QStringLiteral("them %1").arg(round));
        }
    }
}

TEST_F(Store, EditWithANewerDamagedFileWritesNothing)
{
    auto store = makeStore();
    store->load(false);
    writeFile(libraryPath(), "[1, 2");
    store->addSnippet(std::nullopt);
    EXPECT_EQ(fileBytes(libraryPath()), "[1, 2");
    EXPECT_EQ(store->problem(), SnippetStore::damagedFileText());
}

// A save that fails must not block later saves: the edits made meanwhile reach the file once writing works.
TEST_F(Store, SaveFailureDoesNotBlockLaterSaves)
{
    const QString blocker = dir.file("blocker");
    const QString blockedFolder = blocker + "/Snippets";
    auto store = makeStore();
    store->load(false);
    ASSERT_TRUE(QFile::exists(libraryPath()));

    writeFile(blocker, "a file where a folder should be");
    store->changeFolder(blockedFolder);
    EXPECT_EQ(store->problem(), store->saveFailureText());
    EXPECT_TRUE(store->problemText().contains(blockedFolder));
    const Snippet first = store->addSnippet(std::nullopt);
    EXPECT_EQ(store->problem(), store->saveFailureText());

    QFile::remove(blocker);
    const Snippet second = store->addSnippet(std::nullopt);
    EXPECT_FALSE(store->problem());
    const SnippetLibrary file = decoded(fileBytes(blockedFolder + "/zivadari.json"));
    EXPECT_TRUE(file.snippet(first.id));
    EXPECT_TRUE(file.snippet(second.id));
}

// An existing file that cannot be read is not written over, and the user is told the edit was not saved.
TEST_F(Store, UnreadableFileBeforeASaveShowsTheSaveFailure)
{
    auto store = makeStore();
    store->load(false);
    ASSERT_TRUE(QFile::remove(libraryPath()));
    ASSERT_TRUE(QDir(folder()).mkdir("zivadari.json"));

    const Snippet pending = store->addSnippet(std::nullopt);
    EXPECT_EQ(store->problem(), store->saveFailureText());
    EXPECT_TRUE(QFileInfo(libraryPath()).isDir());

    ASSERT_TRUE(QDir(folder()).rmdir("zivadari.json"));
    store->addSnippet(std::nullopt);
    EXPECT_FALSE(store->problem());
    EXPECT_TRUE(decoded(fileBytes(libraryPath())).snippet(pending.id));
}

TEST_F(Store, DeletedFileOrFolderIsWrittenAgainByTheNextEdit)
{
    auto store = makeStore();
    store->load(true);
    const int starters = int(store->library().snippets.size());

    QFile::remove(libraryPath());
    noticeOutsideChanges();
    EXPECT_EQ(int(store->library().snippets.size()), starters);
    EXPECT_FALSE(QFile::exists(libraryPath()));
    store->addSnippet(std::nullopt);
    EXPECT_EQ(int(decoded(fileBytes(libraryPath())).snippets.size()), starters + 1);

    ASSERT_TRUE(QDir(folder()).removeRecursively());
    store->addSnippet(std::nullopt);
    EXPECT_EQ(int(decoded(fileBytes(libraryPath())).snippets.size()), starters + 2);

    // The poll still finds outside changes in the re-created folder.
    SnippetLibrary outside = store->library();
    outside.snippets.push_back(makeSnippet("C1", ";c1", scheduler.now().wholeSeconds()));
    writeFile(libraryPath(), SnippetFileWriter::jsonData(outside, true));
    noticeOutsideChanges();
    EXPECT_TRUE(store->snippet("C1"));
}

TEST_F(Store, AssigningAnEqualLibraryNotifiesNobody)
{
    auto store = makeStore();
    store->load(true);
    changes = 0;
    int notified = 0;
    QObject::connect(store.get(), &SnippetStore::libraryChanged, [&] { ++notified; });
    const quint64 generation = store->generation();
    store->setLibrary(store->library());
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(store->generation(), generation);

    SnippetLibrary changed = store->library();
    changed.extra["x"] = JsonValue(1);
    store->setLibrary(changed);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_NE(store->generation(), generation);
}

TEST_F(Store, ChosenFolderComesFromTheDefaultsAndTheCleanupStateStaysInTheDataFolder)
{
    qputenv("XDG_DATA_HOME", dir.file("xdg").toUtf8());
    defaults.set("zivadariFolder", folder() + "/./");
    auto store = SnippetStore::create(defaults, scheduler, scheduler);
    EXPECT_EQ(store->folder(), folder());
    EXPECT_TRUE(store->usesCustomFolder());
    EXPECT_EQ(store->pictures().cleanupStatePath(), dir.file("xdg/Lumeno Zivadari/Picture Cleanup.json"));
    EXPECT_EQ(store->prefix(), ";");
    defaults.set("abbreviationPrefix", QStringLiteral("!"));
    EXPECT_EQ(store->prefix(), "!");

    defaults.remove("zivadariFolder");
    EXPECT_EQ(SnippetStore::create(defaults, scheduler, scheduler)->folder(), dir.file("xdg/Lumeno Zivadari"));
    qunsetenv("XDG_DATA_HOME");
}

} // namespace

namespace {

// Edits the file as a person would in an editor: changes a text, leaves "modified" as it was.
void editTextByHand(const QString& path, const QString& id, const QString& text)
{
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    LibraryDecoding file = SnippetFileReader::decode(in.readAll());
    ASSERT_TRUE(file.ok());
    for (Snippet& s : file.library.snippets) {
        if (s.id == id)
            s.text = text;
    }
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)); // in place, as many editors save
    out.write(SnippetFileWriter::jsonData(file.library, true));
}

} // namespace

// Whichever way the new text sorts against the old one, the hand edit stays and reaches memory.
TEST_F(Store, HandEditsOfTheFileAreKept)
{
    for (const char* handText : {"aaa written by hand", "zzz written by hand"}) {
        SCOPED_TRACE(handText);
        QFile::remove(libraryPath());
        SnippetLibrary library;
        library.snippets = {makeSnippet("A", ";a", Date::fromSeconds(1'700'000'000), "mmm original")};
        writeFile(libraryPath(), SnippetFileWriter::jsonData(library, true));
        auto store = makeStore();
        store->load(false);

        editTextByHand(libraryPath(), "A", handText);
        noticeOutsideChanges();
        EXPECT_EQ(store->snippet("A")->text, QLatin1String(handText));
        EXPECT_EQ(decoded(fileBytes(libraryPath())).snippet("A")->text, QLatin1String(handText));

        // The next edit in the program merges first and keeps the hand edit too.
        store->addSnippet(std::nullopt);
        EXPECT_EQ(decoded(fileBytes(libraryPath())).snippet("A")->text, QLatin1String(handText));
    }
}

// On a local folder the watch hears of every change, so nothing wakes the program to look; the 5-second check
// comes back only once the watch is gone with its folder.
TEST_F(Store, ALocalFolderIsWatchedWithoutAPollUntilTheWatchIsGone)
{
    auto store = makeStore();
    store->load(true);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    const QString id = store->library().snippets.front().id;

    const char* const edits[] = {"in place", "in place after our own save replaced the file"};
    for (const char* handText : edits) {
        SCOPED_TRACE(handText);
        editTextByHand(libraryPath(), id, handText);
        QCoreApplication::processEvents();
        EXPECT_EQ(store->snippet(id)->text, QLatin1String(handText));
        store->addSnippet(std::nullopt);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(store->isPolling());

    ASSERT_TRUE(QDir(folder()).removeRecursively());
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->isPolling());
}

// Nothing at the library's path may block the program or fill its memory, and none of it is written over.
TEST_F(Store, SpecialFileAtTheLibraryPathIsNeitherReadNorReplaced)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    struct Case
    {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(libraryPath()).constData(), 0600), 0); }},
        {"link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), libraryPath())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(libraryPath());
        c.make();
        auto store = makeStore();
        store->load(true);
        store->addSnippet(std::nullopt);
        noticeOutsideChanges();
        const QFileInfo info(libraryPath());
        EXPECT_TRUE(c.name[0] == 'F' ? !info.isFile() && info.exists() : info.isSymLink());
        EXPECT_EQ(defaults.boolValue("startersAdded"), std::nullopt);
    }
}

// The starter snippets count as added only once they are on disk: after a failed first save they come at the
// next start.
TEST_F(Store, StartersFlagWaitsForTheFile)
{
    const QString blocker = dir.file("blocker");
    writeFile(blocker, "a file where the folder should be");
    auto blocked = makeStore(blocker + "/Snippets");
    blocked->load(true);
    EXPECT_TRUE(blocked->problem());
    EXPECT_EQ(defaults.boolValue("startersAdded"), std::nullopt);

    auto store = makeStore();
    store->load(true);
    EXPECT_FALSE(store->library().snippets.empty());
    EXPECT_EQ(defaults.boolValue("startersAdded"), true);
}

// A full disk fails the save and keeps the old file whole; the edits stay in memory and reach the file once
// there is room again.
TEST_F(Store, FullDiskKeepsTheFileAndTheEdits)
{
    test::SmallDisk disk(128 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    auto store = makeStore(disk.file(QStringLiteral("Snippets")));
    store->load(true);
    const QString path = store->libraryPath();
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());

    disk.fill();
    const Snippet pending = store->addSnippet(std::nullopt);
    EXPECT_EQ(store->problem(), store->saveFailureText());
    EXPECT_EQ(fileBytes(path), before);
    noticeOutsideChanges();
    EXPECT_EQ(fileBytes(path), before);

    ASSERT_TRUE(QFile::remove(disk.file(QStringLiteral("filler"))));
    store->addSnippet(std::nullopt);
    EXPECT_FALSE(store->problem());
    EXPECT_TRUE(decoded(fileBytes(path)).snippet(pending.id));
}

// The form's keystrokes: each changes the library at once, and the file once the typing pauses, written on the
// background queue.
class TypedEdits : public StoreFixture
{
protected:
    void SetUp() override
    {
        store = makeStore();
        store->setBackground(&background);
        store->load(false);
        first = store->addSnippet(std::nullopt).id;
        second = store->addSnippet(std::nullopt).id;
    }

    void type(const QString& id, const QString& name)
    {
        Snippet s = *store->snippet(id);
        s.name = name;
        store->update(s, SnippetStore::Save::WhenTypingPauses);
    }

    QByteArray wholeEncoding() const { return SnippetFileWriter::jsonData(store->library(), true); }

    ManualBackground background;
    std::unique_ptr<SnippetStore> store;
    QString first;
    QString second;
};

TEST_F(TypedEdits, ABurstOfTypingMakesOneWriteOnceItPausesAndNoLaterThanTheLongestDelay)
{
    const QByteArray before = fileBytes(libraryPath());
    for (int i = 1; i <= 4; ++i) {
        type(i % 2 ? first : second, QStringLiteral("typed %1").arg(i));
        scheduler.advance(0.25);
    }
    EXPECT_EQ(store->snippet(first)->name, QStringLiteral("typed 3"));
    EXPECT_EQ(background.pending(), 0u);
    EXPECT_EQ(fileBytes(libraryPath()), before);
    EXPECT_TRUE(store->hasUnsavedEdits());

    // The pause: one write of both snippets, made away from the main thread and put in place when it is done.
    scheduler.advance(SnippetStore::typingSaveDelay);
    ASSERT_EQ(background.pending(), 1u);
    EXPECT_EQ(fileBytes(libraryPath()), before);
    background.runAll();
    EXPECT_EQ(fileBytes(libraryPath()), wholeEncoding());
    EXPECT_FALSE(store->hasUnsavedEdits());

    // Typing without a pause is written at the longest delay after its first key, and goes on from there.
    for (int i = 0; i < 12; ++i) {
        type(first, QStringLiteral("fast %1").arg(i));
        scheduler.advance(0.25);
        if (background.pending())
            break;
    }
    EXPECT_EQ(background.pending(), 1u);
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 1.0 + SnippetStore::typingSaveDelay + SnippetStore::longestTypingSaveDelay);
    background.runAll();
    EXPECT_EQ(fileBytes(libraryPath()), wholeEncoding());
}

// What waits for the pause or for its write at quit is written before the store goes.
TEST_F(TypedEdits, WhatWaitsIsWrittenAtQuit)
{
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "being written" : "waiting for the pause");
        type(first, writing ? QStringLiteral("being written") : QStringLiteral("waiting"));
        if (writing)
            scheduler.advance(SnippetStore::typingSaveDelay);
        const QByteArray expected = wholeEncoding();
        store.reset();
        EXPECT_EQ(fileBytes(libraryPath()), expected);
        background.runAll();
        EXPECT_EQ(fileBytes(libraryPath()), expected);
        SetUp();
    }
}

// The files this process holds open that are gone from the folder at `path` (their links in /proc say so).
QStringList openButRemovedIn(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + '/';
    QStringList found;
    for (int fd = 0; fd < 1024; ++fd) {
        char target[4096];
        const ssize_t size =
            ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof(target));
        const QByteArray name(target, size > 0 ? qsizetype(size) : 0);
        if (name.startsWith(folder) && name.endsWith(" (deleted)"))
            found.append(QFile::decodeName(name));
    }
    return found;
}

// Closing the file a typed write replaced frees the blocks and cached pages of the whole library, a tenth of a second
// at a million snippets: the file is closed on the background queue, after the write is in place.
TEST_F(TypedEdits, TheFileATypedWriteReplacedIsClosedOnTheBackgroundQueue)
{
    type(first, QStringLiteral("typed"));
    scheduler.advance(SnippetStore::typingSaveDelay);
    ASSERT_EQ(background.pending(), 1u);
    background.runNext();
    EXPECT_EQ(fileBytes(libraryPath()), wholeEncoding());
    EXPECT_EQ(openButRemovedIn(libraryPath()).size(), 1) << "the replaced file is still open";
    EXPECT_EQ(background.pending(), 1u);
    background.runAll();
    EXPECT_EQ(openButRemovedIn(libraryPath()), QStringList {});
}

// A typed write made before another change takes its place never puts the older library back, and an outside edit
// that comes while it is written is merged, not replaced.
TEST_F(TypedEdits, AWriteOvertakenByAnotherChangeOrAnOutsideEditLosesNothing)
{
    const std::pair<const char*, std::function<void()>> meanwhile[] = {
        {"a snippet added", [&] { store->addSnippet(std::nullopt); }},
        {"another snippet typed into and saved at once",
         [&] {
             Snippet s = *store->snippet(second);
             s.text = QStringLiteral("saved at once");
             store->update(s);
         }},
        {"an outside edit",
         [&] {
             SnippetLibrary outside = decoded(fileBytes(libraryPath()));
             outside.snippets.push_back(makeSnippet("OUTSIDE", ";out", scheduler.now().wholeSeconds()));
             writeFile(libraryPath(), SnippetFileWriter::jsonData(outside, true));
         }},
        {"an outside edit, read before the write is done",
         [&] {
             SnippetLibrary outside = decoded(fileBytes(libraryPath()));
             outside.snippets.push_back(makeSnippet("READ", ";read", scheduler.now().wholeSeconds()));
             writeFile(libraryPath(), SnippetFileWriter::jsonData(outside, true));
             store->reloadIfChanged();
         }},
    };
    int round = 0;
    for (const auto& [name, change] : meanwhile) {
        SCOPED_TRACE(name);
        const QString typed = QStringLiteral("typed %1").arg(++round);
        type(first, typed);
        scheduler.advance(SnippetStore::typingSaveDelay);
        ASSERT_EQ(background.pending(), 1u);
        change();
        background.runAll();
        scheduler.runDue();
        background.runAll();
        const SnippetLibrary file = decoded(fileBytes(libraryPath()));
        EXPECT_EQ(file.snippet(first)->name, typed);
        EXPECT_EQ(file, store->library());
        EXPECT_FALSE(store->hasUnsavedEdits());
    }
    EXPECT_TRUE(store->snippet("OUTSIDE"));
    EXPECT_TRUE(store->snippet("READ"));
}

// A large library taken as the file holds it at the start: its encoding is made on the background queue, and the
// first typed edit waits for it and is spliced in there, rather than the whole library encoded on the main thread.
TEST_F(Store, TheFirstTypedEditAfterAStartIsSplicedIntoAnEncodingMadeInTheBackground)
{
    SnippetLibrary large;
    for (size_t i = 0; i < SnippetStore::encodedInBackgroundFrom; ++i)
        large.snippets.push_back(
            makeSnippet(QStringLiteral("ID-%1").arg(i), QStringLiteral(";s%1").arg(i), scheduler.now().wholeSeconds()));
    QDir().mkpath(folder());
    writeFile(libraryPath(), SnippetFileWriter::jsonData(large, true));
    const QByteArray before = fileBytes(libraryPath());

    ManualBackground background;
    auto store = makeStore();
    store->setBackground(&background);
    store->load(false);
    EXPECT_TRUE(store->isEncoding());
    ASSERT_EQ(background.pending(), 1u);

    Snippet typed = large.snippets[500];
    typed.text = QStringLiteral("typed");
    store->update(typed, SnippetStore::Save::WhenTypingPauses);
    scheduler.advance(SnippetStore::longestTypingSaveDelay);
    EXPECT_EQ(fileBytes(libraryPath()), before) << "nothing written on the main thread";

    background.runAll();
    scheduler.runDue();
    background.runAll();
    EXPECT_FALSE(store->isEncoding());
    EXPECT_FALSE(store->hasUnsavedEdits());
    EXPECT_EQ(fileBytes(libraryPath()), SnippetFileWriter::jsonData(store->library(), true));
    EXPECT_EQ(decoded(fileBytes(libraryPath())).snippets[500].text, QStringLiteral("typed"));
}

// An edit that another computer makes to a large library is read, decoded and merged on the background queue; the
// main thread takes the result in only while it is still the file and the library it was made of, and loses
// nothing that happened meanwhile.
TEST_F(Store, AnOutsideEditToALargeLibraryIsReadAndMergedOnTheBackgroundQueue)
{
    SnippetLibrary large;
    for (size_t i = 0; i < SnippetStore::reloadedInBackgroundFrom; ++i)
        large.snippets.push_back(
            makeSnippet(QStringLiteral("ID-%1").arg(i), QStringLiteral(";s%1").arg(i), scheduler.now().wholeSeconds()));
    const auto editedElsewhere = [&](size_t index, const QString& text) {
        SnippetLibrary outside = decoded(fileBytes(libraryPath()));
        outside.snippets[index].text = text;
        outside.snippets[index].modified = scheduler.now().plus(60);
        writeFile(libraryPath(), SnippetFileWriter::jsonData(outside, true));
    };
    struct Case
    {
        const char* name;
        std::function<void(SnippetStore&)> meanwhile;
        QString second; // the text of snippet 2 afterwards
        size_t added = 0;
    };
    const Case cases[] = {
        {"nothing", [](SnippetStore&) {}, QStringLiteral("text")},
        {"a change here", [](SnippetStore& store) { store.addSnippet(std::nullopt); }, QStringLiteral("text"), 1},
        {"another edit elsewhere",
         [&](SnippetStore& store) {
             editedElsewhere(2, QStringLiteral("later elsewhere"));
             store.reloadIfChanged();
         },
         QStringLiteral("later elsewhere")},
        {"a save here that merged the file first",
         [&](SnippetStore& store) {
             Snippet s = *store.snippet(QStringLiteral("ID-2"));
             s.text = QStringLiteral("saved here");
             store.update(s);
         },
         QStringLiteral("saved here")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        writeFile(libraryPath(), SnippetFileWriter::jsonData(large, true));
        ManualBackground background;
        auto store = makeStore();
        store->setBackground(&background);
        store->load(false);
        background.runAll();
        const size_t count = store->library().snippets.size();

        editedElsewhere(1, QStringLiteral("edited elsewhere"));
        store->reloadIfChanged();
        EXPECT_EQ(store->snippet(QStringLiteral("ID-1"))->text, QStringLiteral("text")) << "read on the main thread";
        EXPECT_EQ(background.pending(), 1u);
        c.meanwhile(*store);
        background.runAll();

        const SnippetLibrary file = decoded(fileBytes(libraryPath()));
        for (const SnippetLibrary* library : {&store->library(), &file}) {
            ASSERT_TRUE(library->snippet(QStringLiteral("ID-1")));
            EXPECT_EQ(library->snippet(QStringLiteral("ID-1"))->text, QStringLiteral("edited elsewhere"));
            EXPECT_EQ(library->snippet(QStringLiteral("ID-2"))->text, c.second);
            EXPECT_EQ(library->snippets.size(), count + c.added);
        }
    }
}

// What the expander asks before it reads every abbreviation again: the form's typing in a text leaves them as they
// were; any other change may not.
TEST_F(Store, TellsWhetherTheAbbreviationsStayedAsTheyWere)
{
    auto store = makeStore();
    store->load(true);
    const Snippet first = store->library().snippets.at(0);
    struct Case
    {
        const char* name;
        std::function<void(Snippet&)> edit;
        bool twice;
        bool unchanged;
    };
    const Case cases[] = {
        {"a text typed", [](Snippet& s) { s.text += QStringLiteral("x"); }, false, true},
        {"a name typed", [](Snippet& s) { s.name += QStringLiteral("x"); }, false, true},
        {"an abbreviation changed", [](Snippet& s) { s.abbreviation += QStringLiteral("x"); }, false, false},
        {"two texts typed since", [](Snippet& s) { s.text += QStringLiteral("x"); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint64 seen = store->generation();
        EXPECT_TRUE(store->abbreviationsUnchangedSince(seen));
        for (int i = 0; i < (c.twice ? 2 : 1); ++i) {
            Snippet s = *store->snippet(first.id);
            c.edit(s);
            store->update(s);
        }
        EXPECT_EQ(store->abbreviationsUnchangedSince(seen), c.unchanged);
    }
    const quint64 seen = store->generation();
    store->addSnippet(std::nullopt);
    EXPECT_FALSE(store->abbreviationsUnchangedSince(seen)) << "a snippet added";
}

// A store holding a large library on a manual background queue, and an edit of one snippet written into its file as
// another computer would.
class LargeStore : public StoreFixture
{
protected:
    void SetUp() override
    {
        SnippetLibrary large;
        for (size_t i = 0; i < SnippetStore::reloadedInBackgroundFrom; ++i)
            large.snippets.push_back(makeSnippet(QStringLiteral("ID-%1").arg(i), QStringLiteral(";s%1").arg(i),
                                                 scheduler.now().wholeSeconds()));
        QDir().mkpath(folder());
        writeFile(libraryPath(), SnippetFileWriter::jsonData(large, true));
        store = makeStore();
        store->setBackground(&background);
        store->load(false);
        background.runAll();
    }
    void editElsewhere(size_t index, const QString& text)
    {
        SnippetLibrary outside = decoded(fileBytes(libraryPath()));
        outside.snippets[index].text = text;
        outside.snippets[index].modified = scheduler.now().plus(60);
        writeFile(libraryPath(), SnippetFileWriter::jsonData(outside, true));
        store->reloadIfChanged();
    }
    QString text(const QString& id) const { return store->snippet(id)->text; }

    ManualBackground background;
    std::unique_ptr<SnippetStore> store;
};

// The merge beside the main thread reads the library in memory itself, not a copy made on the main thread; an edit
// here meanwhile changes a copy, not what the merge reads. The library replaced is freed on the queue too.
TEST_F(LargeStore, AnOutsideEditIsMergedWithTheLibraryItselfWhichIsFreedOnTheBackgroundQueue)
{
    std::weak_ptr<const SnippetLibrary> read = store->sharedLibrary();
    editElsewhere(1, QStringLiteral("edited elsewhere"));
    ASSERT_EQ(background.pending(), 1u);
    EXPECT_GT(read.use_count(), 1) << "the merge holds the library in memory, no copy of it";

    Snippet edited = *store->snippet(QStringLiteral("ID-2"));
    edited.text = QStringLiteral("typed here");
    store->update(edited, SnippetStore::Save::WhenTypingPauses);
    EXPECT_EQ(read.lock()->snippet(QStringLiteral("ID-2"))->text, QStringLiteral("text"))
        << "an edit here changes a copy, not the library the merge reads";
    EXPECT_EQ(text(QStringLiteral("ID-2")), QStringLiteral("typed here"));

    background.runNext();
    EXPECT_EQ(text(QStringLiteral("ID-1")), QStringLiteral("text"))
        << "the library changed meanwhile: merged again beside the main thread";
    EXPECT_TRUE(read.expired()) << "let go of by the merge, where it ran";
    while (background.pending() > 0 && text(QStringLiteral("ID-1")) != QStringLiteral("edited elsewhere"))
        background.runNext();
    EXPECT_EQ(text(QStringLiteral("ID-1")), QStringLiteral("edited elsewhere"));
    EXPECT_EQ(text(QStringLiteral("ID-2")), QStringLiteral("typed here"));

    background.runAll();
    std::weak_ptr<const SnippetLibrary> replaced = store->sharedLibrary();
    editElsewhere(3, QStringLiteral("edited again"));
    background.runNext();
    ASSERT_EQ(text(QStringLiteral("ID-3")), QStringLiteral("edited again"));
    EXPECT_FALSE(replaced.expired()) << "the library replaced is not freed on the main thread";
    background.runAll();
    EXPECT_TRUE(replaced.expired());
}
