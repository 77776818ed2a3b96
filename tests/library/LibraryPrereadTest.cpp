#include "StoreFixture.h"

#include "library/LibraryPreread.h"
#include "library/format/SnippetFileWriter.h"
#include "support/ManualBackground.h"

using namespace zv;
using namespace zv::test;

namespace {

using Preread = StoreFixture;

// What a load left behind: the library in memory, the problem shown and the file on disk.
struct Loaded
{
    SnippetLibrary library;
    std::optional<QString> problem;
    QByteArray file;
};

const QByteArray expiredTombstone = R"({"zivadari": [{"id": "a", "text": "A"}],
    "deleted": [{"id": "OLD", "modified": "2001-01-01T00:00:00Z"}]})";

} // namespace

// Read early on a worker or by the store itself, a file loads the same: the library, the problem and what is
// written back.
TEST_F(Preread, LoadsAsTheStoreReadingTheFileItself)
{
    struct Case
    {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"a library", R"({"version": 1, "groups": [{"id": "g", "name": "G"}], "zivadari": [{"id": "a",
            "name": "N", "abbreviation": ";a", "text": "A", "group": "g", "created": "2023-01-01T00:00:00Z"}]})"},
        {"a damaged file", "not json"},
        {"JSON without a library", "[1]"},
        {"a file the store writes back", expiredTombstone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto load = [&](bool early) {
            writeFile(libraryPath(), c.file);
            LibraryPreread preread(libraryPath());
            auto store = makeStore();
            store->load(true, early ? &preread : nullptr);
            EXPECT_EQ(preread.take(libraryPath()).has_value(), !early); // the load took it
            return Loaded {store->library(), store->problem(), fileBytes(libraryPath())};
        };
        const Loaded early = load(true);
        const Loaded itself = load(false);
        EXPECT_EQ(early.library, itself.library);
        EXPECT_EQ(early.problem, itself.problem);
        EXPECT_EQ(early.file, itself.file);
    }
}

// A reading of another file, or of no file, is not taken: the store reads its own file as it finds it.
TEST_F(Preread, TakesOnlyAReadingOfItsOwnFile)
{
    const QString other = dir.file(QStringLiteral("Other/zivadari.json"));
    writeFile(other, R"({"zivadari": [{"id": "other"}]})");
    writeFile(libraryPath(), R"({"zivadari": [{"id": "own"}]})");
    LibraryPreread elsewhere(other);
    auto store = makeStore();
    store->load(false, &elsewhere);
    EXPECT_TRUE(store->snippet(QStringLiteral("own")));
    EXPECT_FALSE(store->snippet(QStringLiteral("other")));

    // Missing when read early, there at the load.
    QFile::remove(libraryPath());
    LibraryPreread missing(libraryPath());
    writeFile(libraryPath(), R"({"zivadari": [{"id": "late"}]})");
    auto late = makeStore();
    late->load(true, &missing);
    EXPECT_TRUE(late->snippet(QStringLiteral("late")));
    EXPECT_EQ(defaults.boolValue("startersAdded"), std::nullopt);
}

// The file changes between the early reading and the load: the reading is what the file held a moment before,
// so the change is taken in by the next poll, and a write the load makes merges it instead of replacing it.
TEST_F(Preread, FileChangedAfterTheReadingIsNotLost)
{
    for (const bool loadWrites : {false, true}) {
        SCOPED_TRACE(loadWrites ? "the load writes the file back" : "the load writes nothing");
        QFile::remove(libraryPath());
        writeFile(libraryPath(), loadWrites ? expiredTombstone : QByteArray(R"({"zivadari": [{"id": "a"}]})"));
        LibraryPreread preread(libraryPath());
        preread.take(QString()); // waits for the worker, takes nothing

        SnippetLibrary changed = decoded(fileBytes(libraryPath()));
        changed.snippets.push_back(makeSnippet("OUTSIDE", ";out", scheduler.now().wholeSeconds()));
        writeFile(libraryPath(), SnippetFileWriter::jsonData(changed, true));

        auto store = makeStore();
        store->load(false, &preread);
        if (!loadWrites) {
            EXPECT_FALSE(store->snippet(QStringLiteral("OUTSIDE"))); // the early reading, until the poll
        }
        noticeOutsideChanges();
        EXPECT_TRUE(store->snippet(QStringLiteral("OUTSIDE")));
        EXPECT_TRUE(decoded(fileBytes(libraryPath())).snippet(QStringLiteral("OUTSIDE")));
    }
}

// The start's load in the background: until the reading is done on the background queue the library is empty (so
// nothing typed expands), nothing is announced and nothing is written; then the file is taken in as a load takes
// it, whether it was read early or by the store, a library or a damaged file.
TEST_F(Preread, AStartInTheBackgroundTakesTheFileInOnlyWhenItIsRead)
{
    const QByteArray library = R"({"version": 1, "groups": [], "deleted": [], "zivadari": [{"id": "A",
        "abbreviation": ";a", "text": "Grüße 👋", "created": "2023-01-01T00:00:00Z"}]})";
    struct Case
    {
        const char* name;
        QByteArray file;
        bool early;
    } cases[] = {
        {"a library read early", library, true},
        {"a library the store reads itself", library, false},
        {"a damaged file read early", "not json", true},
        {"a file the load writes back", expiredTombstone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(libraryPath(), c.file);
        LibraryPreread preread(libraryPath());
        ManualBackground background;
        auto store = makeStore();
        store->setBackground(&background);
        changes = 0;
        store->loadInBackground(true, c.early ? &preread : nullptr);
        EXPECT_TRUE(store->isLoading());
        EXPECT_TRUE(store->library().isEmpty());
        EXPECT_EQ(store->problem(), std::nullopt);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(fileBytes(libraryPath()), c.file);

        background.runAll();
        EXPECT_FALSE(store->isLoading());
        LibraryPreread again(libraryPath());
        auto loadedAtOnce = makeStore();
        loadedAtOnce->load(true, &again);
        EXPECT_EQ(store->library(), loadedAtOnce->library());
        EXPECT_EQ(store->problem(), loadedAtOnce->problem());
        EXPECT_EQ(store->library().isEmpty() ? 0 : 1, changes > 0 ? 1 : 0);
        EXPECT_EQ(defaults.boolValue("startersAdded"), std::nullopt); // a file was there: no starters
    }

    // No file: the starters are added and written once the load is done, not before.
    QFile::remove(libraryPath());
    LibraryPreread missing(libraryPath());
    ManualBackground background;
    auto store = makeStore();
    store->setBackground(&background);
    store->loadInBackground(true, &missing);
    EXPECT_TRUE(store->library().isEmpty());
    EXPECT_FALSE(QFile::exists(libraryPath()));
    background.runAll();
    EXPECT_FALSE(store->library().snippets.empty());
    EXPECT_EQ(decoded(fileBytes(libraryPath())), store->library());
    EXPECT_EQ(defaults.boolValue("startersAdded"), true);
}

// A snippet added while the start's load is under way is neither lost nor allowed to replace the file: it is saved
// merged with the file, and the load, which read the file before that write, takes the file in again.
TEST_F(Preread, ASnippetAddedWhileTheStartLoadsIsMergedWithTheFile)
{
    writeFile(libraryPath(), R"({"zivadari": [{"id": "A", "abbreviation": ";a", "text": "A"}]})");
    LibraryPreread preread(libraryPath());
    ManualBackground background;
    auto store = makeStore();
    store->setBackground(&background);
    store->loadInBackground(false, &preread);
    const QString added = store->addSnippet(std::nullopt).id;

    background.runAll();
    EXPECT_TRUE(store->snippet(QStringLiteral("A")));
    EXPECT_TRUE(store->snippet(added));
    const SnippetLibrary file = decoded(fileBytes(libraryPath()));
    EXPECT_TRUE(file.snippet(QStringLiteral("A")));
    EXPECT_TRUE(file.snippet(added));
}

// The early reading starts before the defaults are loaded: the path it finds in the settings file is the file of
// the store that the start-up makes from those defaults.
TEST_F(Preread, StandardPathIsTheProductionStoresFile)
{
    qputenv("XDG_CONFIG_HOME", dir.file("config").toUtf8());
    qputenv("XDG_DATA_HOME", dir.file("data").toUtf8());
    struct Case
    {
        const char* name;
        std::optional<QByteArray> settings;
    } cases[] = {
        {"no settings file", std::nullopt},
        {"a chosen folder", "{\"zivadariFolder\": \"" + folder().toUtf8() + "/./\"}"},
        {"an empty folder setting", R"({"zivadariFolder": ""})"},
        {"a damaged settings file", "not json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Defaults::standardPath());
        if (c.settings)
            writeFile(Defaults::standardPath(), *c.settings);
        const QString early = LibraryPreread::standardLibraryPath();
        Defaults loaded(std::make_unique<FileDefaultsBackend>(Defaults::standardPath()));
        EXPECT_EQ(early, SnippetStore::create(loaded, scheduler, scheduler)->libraryPath());
    }
    EXPECT_EQ(LibraryPreread::standardLibraryPath(), dir.file("data/Lumeno Zivadari/zivadari.json"));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
}
