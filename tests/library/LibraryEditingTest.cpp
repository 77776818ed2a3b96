#include "StoreFixture.h"

#include "library/LibraryEditing.h"
#include "library/LibraryMerge.h"
#include "library/format/SnippetFileWriter.h"

using namespace zv;
using namespace zv::test;

namespace {

class Editing : public StoreFixture
{
protected:
    void SetUp() override
    {
        store = makeStore();
        store->load(false);
    }
    std::vector<QString> abbreviations() const
    {
        std::vector<QString> result;
        for (const Snippet& s : store->library().snippets)
            result.push_back(s.abbreviation);
        return result;
    }
    SnippetLibrary onDisk() const { return decoded(fileBytes(libraryPath())); }
    Snippet put(const QString& id, const QString& abbreviation)
    {
        SnippetLibrary library = store->library();
        library.snippets.push_back(makeSnippet(id, abbreviation, store->now()));
        store->setLibrary(library);
        store->save(true);
        return library.snippets.back();
    }

    std::unique_ptr<SnippetStore> store;
};

TEST_F(Editing, AddSnippetTakesTheFirstFreeNumberAndIsSaved)
{
    put("A", ";new1");
    put("B", ";new3");
    const Snippet added = store->addSnippet(QStringLiteral("some-group"));
    EXPECT_EQ(added.abbreviation, ";new2");
    EXPECT_EQ(added.name, "New Snippet");
    EXPECT_EQ(added.group, "some-group");
    EXPECT_EQ(added.created, store->now());
    EXPECT_TRUE(LibraryMerge::sameContent(onDisk(), store->library()));

    prefix.clear();
    EXPECT_EQ(store->addSnippet(std::nullopt).abbreviation, "new1");
}

TEST_F(Editing, DuplicateFollowsEachOriginalWithAFreeAbbreviation)
{
    put("A", ";sig");
    put("B", ";sig2");
    put("C", QString(32, 'q'));
    SnippetLibrary library = store->library();
    library.snippets[2].name.clear();
    store->setLibrary(library);

    const auto copies = store->duplicate({"a", "b", "c"});
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(abbreviations(), (std::vector<QString> {";sig", ";sig3", ";sig2", ";sig4", QString(32, 'q'), ""}));
    EXPECT_EQ(store->library().snippets[1].id, copies[0]);
    EXPECT_EQ(store->library().snippets[1].name, "Name A copy");
    EXPECT_EQ(store->library().snippets[5].name, "");
    EXPECT_TRUE(store->duplicate({"nothing"}).empty());
}

TEST_F(Editing, UpdateKeepsIdsAndAdvancesTheDate)
{
    const Snippet stored = put("Ab", ";a");
    SnippetLibrary library = store->library();
    library.groups.push_back(SnippetGroup {"Group-x", "G", store->now(), {}});
    store->setLibrary(library);
    store->save(true);

    const auto stamp = store->file().stamp();
    store->update(stored);
    EXPECT_EQ(store->file().stamp(), stamp); // unchanged: nothing saved

    Snippet edited = stored;
    edited.id = "AB";
    edited.text = "one";
    edited.group = "GROUP-X";
    store->update(edited);
    edited.text = "two";
    store->update(edited);
    const Snippet now = *store->snippet("ab");
    EXPECT_EQ(now.id, "Ab");
    EXPECT_EQ(now.group, "Group-x");
    EXPECT_EQ(now.modified, stored.modified.plus(2));
    EXPECT_EQ(onDisk().snippet("ab")->text, "two");

    store->update(makeSnippet("UNKNOWN", ";u", store->now()));
    EXPECT_FALSE(store->snippet("UNKNOWN"));
}

TEST_F(Editing, DeletionsLeaveTombstones)
{
    SnippetLibrary library;
    library.groups.push_back(SnippetGroup {"G", "Group", store->now(), {}});
    for (const char* id : {"S1", "S2", "S3"}) {
        Snippet s = makeSnippet(id, QString(";") + id, store->now());
        if (QString(id) != "S3")
            s.group = "G";
        library.snippets.push_back(s);
    }
    store->setLibrary(library);
    scheduler.advance(10);
    const Date date = store->now();

    store->deleteGroup("g");
    EXPECT_TRUE(store->library().groups.empty());
    EXPECT_EQ(store->library().snippets.size(), 1u);
    EXPECT_EQ(store->library().deleted, (std::vector<Tombstone> {{"G", date}, {"S1", date}, {"S2", date}}));

    store->deleteSnippets({"missing"});
    EXPECT_EQ(store->library().deleted.back(), (Tombstone {"MISSING", date}));
    EXPECT_EQ(onDisk().deleted.size(), 4u);
}

TEST_F(Editing, MoveAndRename)
{
    const Snippet a = put("A", ";a");
    const SnippetGroup g = store->addGroup("Group");
    scheduler.advance(10);
    store->move({"a"}, g.id.toLower());
    EXPECT_EQ(store->snippet("A")->group, g.id);
    EXPECT_EQ(store->snippet("A")->modified, store->now());
    scheduler.advance(10);
    store->move({"a"}, g.id);
    EXPECT_EQ(store->snippet("A")->modified, store->now().plus(-10));

    store->renameGroup(g.id, "Renamed");
    EXPECT_EQ(onDisk().group(g.id)->name, "Renamed");
    EXPECT_EQ(store->library().groups[0].modified, store->now());
}

TEST_F(Editing, ChangePrefixRewritesWhatItCan)
{
    put("A", ";sig");
    put("B", "!sig");
    put("C", "other");
    EXPECT_EQ(store->changePrefix(";", "!"), std::make_pair(0, 1));
    put("D", ";x");
    put("E", ";");
    EXPECT_EQ(store->changePrefix(";", "#"), std::make_pair(2, 1)); // "#" alone would be too short
    EXPECT_EQ(abbreviations(), (std::vector<QString> {"#sig", "!sig", "other", "#x", ";"}));

    const auto stamp = store->file().stamp();
    EXPECT_EQ(store->changePrefix("", "!"), std::make_pair(0, 0));
    EXPECT_EQ(store->file().stamp(), stamp);
}

TEST_F(Editing, ChangePrefixLeavesAMarkJoinedToThePrefix)
{
    // ";" with a combining acute accent is one character, so the abbreviation does not start with ";".
    put("A", QStringLiteral(";\u0301sig"));
    EXPECT_EQ(store->changePrefix(";", "!"), std::make_pair(0, 0));
    EXPECT_EQ(abbreviations(), (std::vector<QString> {QStringLiteral(";\u0301sig")}));
}

TEST_F(Editing, ChangeFolderMergesTheTargetAndRemembersTheChoice)
{
    const QString target = dir.file("Cloud");
    SnippetLibrary there;
    there.snippets.push_back(makeSnippet("THERE", ";there", store->now()));
    writeFile(target + "/zivadari.json", SnippetFileWriter::jsonData(there, true));
    writeFile(store->pictures().folder() + "/" + QString(64, 'f') + ".png", "p");
    put("HERE", ";here");

    store->changeFolder(target);
    EXPECT_EQ(store->folder(), target);
    EXPECT_EQ(defaults.textValue("zivadariFolder"), target);
    EXPECT_TRUE(store->usesCustomFolder());
    const SnippetLibrary merged = decoded(fileBytes(target + "/zivadari.json"));
    EXPECT_TRUE(merged.snippet("THERE") && merged.snippet("HERE"));
    EXPECT_TRUE(QFile::exists(target + "/Snippet Pictures/" + QString(64, 'f') + ".png"));

    const auto stamp = store->file().stamp();
    store->changeFolder(target + "/.");
    EXPECT_EQ(store->file().stamp(), stamp);

    qputenv("XDG_DATA_HOME", dir.file("xdg").toUtf8());
    store->changeFolder(SnippetStore::defaultFolder());
    EXPECT_EQ(defaults.textValue("zivadariFolder"), SnippetStore::defaultFolder());
    EXPECT_FALSE(store->usesCustomFolder());
    store->changeFolder(target);
    store->changeFolder(std::nullopt);
    EXPECT_FALSE(defaults.contains("zivadariFolder"));
    EXPECT_EQ(store->folder(), SnippetStore::defaultFolder());
    qunsetenv("XDG_DATA_HOME");
}

} // namespace

// Whether a new prefix is worth the question of rewriting the abbreviations that start with the old one.
TEST_F(Editing, UsesPrefixOnlyWhereAnAbbreviationStartsWithIt)
{
    struct Case
    {
        const char* name;
        QString prefix;
        QStringList abbreviations;
        bool uses;
    } cases[] = {
        {"one starts with it", ";", {"thx", ";sig"}, true},
        {"only inside", ";", {"x;y", "thx"}, false},
        {"the prefix alone", ";", {";"}, true},
        {"no prefix", "", {"thx"}, false},
        {"a mark joined to it", ";", {QStringLiteral(";\u0301sig")}, false},
        {"no snippets", ";", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetLibrary library;
        for (const QString& abbreviation : c.abbreviations)
            library.snippets.push_back(makeSnippet(abbreviation, abbreviation, store->now()));
        EXPECT_EQ(LibraryEditing::usesPrefix(library, c.prefix), c.uses);
    }
}
