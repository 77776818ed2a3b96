#include "library/LibraryMerge.h"
#include "library/SnippetLibrary.h"
#include "library/format/SnippetFileReader.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

constexpr double day = 86400;
const Date now = Date::fromSeconds(1'750'000'000);

Snippet snippet(const char* id, double modified, const char* text = "text", const char* group = nullptr)
{
    Snippet s;
    s.id = QString::fromLatin1(id);
    s.text = QString::fromLatin1(text);
    s.created = Date::fromSeconds(1'700'000'000);
    s.modified = Date::fromSeconds(modified);
    if (group)
        s.group = QString::fromLatin1(group);
    return s;
}

SnippetGroup group(const char* id, double modified)
{
    return SnippetGroup {QString::fromLatin1(id), QStringLiteral("Group"), Date::fromSeconds(modified), {}};
}

Tombstone tombstone(const char* id, double modified)
{
    return Tombstone {QString::fromLatin1(id), Date::fromSeconds(modified)};
}

QStringList idsAndTexts(const SnippetLibrary& lib)
{
    QStringList out;
    for (const Snippet& s : lib.snippets)
        out << s.id + QLatin1Char('=') + s.text;
    return out;
}

} // namespace

TEST(LibraryMerge, AdditionsOnBothSidesSurviveInMemoryThenFileOrder)
{
    SnippetLibrary memory, file;
    memory.snippets = {snippet("B", 10), snippet("M", 10)};
    file.snippets = {snippet("F", 10), snippet("B", 10)};
    const SnippetLibrary merged = LibraryMerge::merge(memory, file, now);
    EXPECT_EQ(idsAndTexts(merged), QStringList({"B=text", "M=text", "F=text"}));
    EXPECT_FALSE(LibraryMerge::sameContent(file, merged)); // M is new to the file
}

TEST(LibraryMerge, NewerEditWinsAndTiesGoToTheGreaterEncoding)
{
    // Between two different versions of one second, every computer keeps the one with the greater encoding, so
    // they settle on the same version whichever side each holds it on.
    struct Case
    {
        const char* name;
        const char *memoryId, *fileId; // ids match case-insensitively
        double memoryModified, fileModified;
        const char *memoryText, *fileText, *winner;
    } cases[] = {
        {"file newer", "abc", "ABC", 100, 101, "memory", "file", "file"},
        {"memory newer", "abc", "ABC", 101, 100, "memory", "file", "memory"},
        {"tie, memory's encoding greater", "ABC", "ABC", 100, 100, "zzz", "aaa", "zzz"},
        {"tie, file's encoding greater", "ABC", "ABC", 100, 100, "aaa", "zzz", "zzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetLibrary memory, file;
        memory.snippets = {snippet(c.memoryId, c.memoryModified, c.memoryText)};
        file.snippets = {snippet(c.fileId, c.fileModified, c.fileText)};
        const SnippetLibrary merged = LibraryMerge::merge(memory, file, now);
        ASSERT_EQ(merged.snippets.size(), 1u);
        EXPECT_EQ(merged.snippets[0].text, QLatin1String(c.winner));
    }
}

// A hand edit of the file keeps its "modified": against the version last seen in the file it is still the one
// change, and wins whichever text sorts first. Only when both sides changed does the date (then the tie rule)
// decide.
TEST(LibraryMerge, WithABaseTheOnlySideThatChangedWins)
{
    struct Case
    {
        const char* name;
        const char* base;
        double baseModified;
        const char* memory;
        double memoryModified;
        const char* file;
        double fileModified;
        const char* winner;
    } cases[] = {
        {"hand edit sorting before memory's text", "zz", 100, "zz", 100, "aa", 100, "aa"},
        {"hand edit sorting after memory's text", "aa", 100, "aa", 100, "zz", 100, "zz"},
        {"an older copy is no hand edit", "text", 100, "text", 100, "older", 90, "text"},
        {"edit in memory, file unchanged", "old", 100, "new", 100, "old", 100, "new"},
        {"both changed: the later one", "old", 100, "mine", 105, "theirs", 101, "mine"},
        {"both changed in the same second: the tie rule", "old", 100, "aaa", 101, "zzz", 101, "zzz"},
        {"neither changed", "same", 100, "same", 100, "same", 100, "same"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetLibrary base, memory, file;
        base.snippets = {snippet("abc", c.baseModified, c.base)};
        memory.snippets = {snippet("abc", c.memoryModified, c.memory)};
        file.snippets = {snippet("abc", c.fileModified, c.file)};
        const SnippetLibrary merged = LibraryMerge::merge(memory, file, now, &base);
        ASSERT_EQ(merged.snippets.size(), 1u);
        EXPECT_EQ(merged.snippets[0].text, QLatin1String(c.winner));
        // Merged again, the result is stable: the written file then reads as the new base.
        const SnippetLibrary again = LibraryMerge::merge(merged, merged, now, &merged);
        EXPECT_EQ(again.snippets, merged.snippets);
    }

    // Groups follow the same rule; an item the base does not know is decided by date as before.
    SnippetLibrary base, memory, file;
    base.groups = {group("g", 100)};
    memory.groups = {group("g", 100), group("new", 100)};
    file.groups = {group("g", 100), group("new", 100)};
    file.groups[0].name = QStringLiteral("Renamed by hand");
    file.groups[1].name = QStringLiteral("A");
    memory.groups[1].name = QStringLiteral("Z");
    const SnippetLibrary merged = LibraryMerge::merge(memory, file, now, &base);
    ASSERT_EQ(merged.groups.size(), 2u);
    EXPECT_EQ(merged.groups[0].name, QStringLiteral("Renamed by hand"));
    EXPECT_EQ(merged.groups[1].name, QStringLiteral("Z"));
}

// Computer A edits X and saves; B, not yet synced, adds Y and writes its whole library with the old X. When the
// folder brings B's file to A, A's edit stays and Y comes in.
TEST(LibraryMerge, AStaleCopyFromAnotherComputerLosesNoEdit)
{
    SnippetLibrary written; // what A wrote after its edit: the base of the next merge
    written.snippets = {snippet("X", 200, "A's edit")};
    SnippetLibrary fromB;
    fromB.snippets = {snippet("X", 100, "before"), snippet("Y", 150, "B's new one")};
    const SnippetLibrary merged = LibraryMerge::merge(written, fromB, now, &written);
    EXPECT_EQ(idsAndTexts(merged), QStringList({"X=A's edit", "Y=B's new one"}));
    EXPECT_FALSE(LibraryMerge::sameContent(fromB, merged)) << "A writes its edit back";
}

TEST(LibraryMerge, DeletionAgainstEdit)
{
    struct Case
    {
        const char* what;
        double snippetModified;
        bool survives;
    } cases[] = {
        {"edited before the deletion", 999, false},
        {"edited at the deletion", 1000, false},
        {"edited after the deletion (resurrected)", 1001, true},
    };
    for (const Case& c : cases) {
        for (bool tombstoneInMemory : {true, false}) {
            SnippetLibrary memory, file;
            (tombstoneInMemory ? memory : file).deleted = {tombstone("X", 1000)};
            (tombstoneInMemory ? file : memory).snippets = {snippet("x", c.snippetModified)};
            const SnippetLibrary merged = LibraryMerge::merge(memory, file, Date::fromSeconds(2000));
            EXPECT_EQ(merged.snippets.size(), c.survives ? 1u : 0u) << c.what;
            EXPECT_EQ(merged.deleted.size(), c.survives ? 0u : 1u) << c.what;
        }
    }
}

TEST(LibraryMerge, TombstonesExpireAfterNinetyDays)
{
    const double t = now.seconds;
    SnippetLibrary memory, file;
    memory.deleted = {tombstone("young", t - 89 * day), tombstone("future", t + day), tombstone("dup", t - day)};
    file.deleted = {tombstone("old", t - 90 * day), tombstone("DUP", t - day), tombstone("newer", t - 2 * day)};
    const SnippetLibrary merged = LibraryMerge::merge(memory, file, now);
    QStringList ids;
    for (const Tombstone& ts : merged.deleted)
        ids << ts.id;
    EXPECT_EQ(ids, QStringList({"young", "newer", "dup", "future"})); // sorted by date, earliest first
    EXPECT_FALSE(LibraryMerge::sameContent(file, merged));
}

TEST(LibraryMerge, DeletedGroupClearsReferencesOfSurvivingSnippets)
{
    SnippetLibrary memory, file;
    memory.groups = {group("G", 100)};
    memory.snippets = {snippet("S", 100, "text", "g")};
    file.deleted = {tombstone("G", 200)};
    file.snippets = {snippet("S", 300, "edited elsewhere", "G")};
    const SnippetLibrary merged = LibraryMerge::merge(memory, file, Date::fromSeconds(400));
    EXPECT_TRUE(merged.groups.empty());
    ASSERT_EQ(merged.snippets.size(), 1u);
    EXPECT_EQ(merged.snippets[0].text, QStringLiteral("edited elsewhere"));
    EXPECT_FALSE(merged.snippets[0].group.has_value());
    EXPECT_EQ(merged.snippets[0].modified, Date::fromSeconds(300));
    EXPECT_FALSE(LibraryMerge::sameContent(file, merged));
}

TEST(LibraryMerge, DuplicateIdsInOneFileKeepTheNewest)
{
    SnippetLibrary memory, file;
    file.snippets = {snippet("D", 100, "old"), snippet("d", 200, "new"), snippet("D", 150, "middle")};
    const SnippetLibrary merged = LibraryMerge::merge(memory, file, now);
    EXPECT_EQ(idsAndTexts(merged), QStringList({"d=new"}));
    EXPECT_FALSE(LibraryMerge::sameContent(file, merged));
}

TEST(LibraryMerge, TopLevelExtrasPreferTheFile)
{
    SnippetLibrary memory, file;
    memory.extra = {{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}};
    file.extra = {{QStringLiteral("a"), 1}};
    const SnippetLibrary merged = LibraryMerge::merge(memory, file, now);
    EXPECT_EQ(merged.extra, (JsonObject {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 3}}));
    EXPECT_TRUE(LibraryMerge::sameContent(file, merged)); // extras alone never force a rewrite
}

TEST(LibraryMerge, SameContentIgnoresOrderCaseAndDuplicateTombstones)
{
    SnippetLibrary memory;
    memory.groups = {group("G1", 10), group("G2", 10)};
    memory.snippets = {snippet("A", 10, "a", "G1"), snippet("B", 10, "b\nc")};
    memory.deleted = {tombstone("T", 5)};

    // The same content as another computer may have written it: other order, lower-case ids, CR LF line breaks.
    const LibraryDecoding read = SnippetFileReader::decode(R"({"version": 1,
        "groups": [{"id": "g2", "name": "Group", "modified": "2001-09-09T01:46:50Z"},
                   {"id": "g1", "name": "Group", "modified": "2001-09-09T01:46:50Z"}],
        "zivadari": [
            {"id": "b", "text": "b\r\nc", "created": "2023-11-14T22:13:20Z", "modified": "1970-01-01T00:00:10Z"},
            {"id": "a", "text": "a", "group": "g1", "created": "2023-11-14T22:13:20Z", "modified": "1970-01-01T00:00:10Z"}],
        "deleted": [{"id": "t", "modified": "1970-01-01T00:00:05Z"}, {"id": "T", "modified": "1970-01-01T00:00:05Z"}]})");
    ASSERT_TRUE(read.ok());
    SnippetLibrary file = read.library;
    for (SnippetGroup& g : memory.groups)
        g.modified = Date::fromIso(QStringLiteral("2001-09-09T01:46:50Z")).value();
    const SnippetLibrary merged = LibraryMerge::merge(memory, file, Date::fromSeconds(20));
    EXPECT_EQ(idsAndTexts(merged), QStringList({"A=a", "B=b\nc"})); // the memory's order
    EXPECT_EQ(merged.deleted.size(), 1u);
    EXPECT_TRUE(LibraryMerge::sameContent(file, merged));
}

TEST(LibraryMerge, ConcurrentEditsFromTwoComputersConverge)
{
    // Both computers start from the same file, edit independently, and each merges the other's saved file.
    SnippetLibrary base;
    base.snippets = {snippet("KEEP", 100), snippet("EDIT1", 100), snippet("EDIT2", 100), snippet("GONE", 100),
                     snippet("BOTH", 100)};
    SnippetLibrary laptop = base, desktop = base;
    laptop.snippets[1].text = QStringLiteral("laptop edit");
    laptop.snippets[1].modified = Date::fromSeconds(200);
    laptop.snippets[4].text = QStringLiteral("laptop later");
    laptop.snippets[4].modified = Date::fromSeconds(260);
    laptop.snippets.push_back(snippet("NEW-LAPTOP", 210));
    desktop.snippets[2].text = QStringLiteral("desktop edit");
    desktop.snippets[2].modified = Date::fromSeconds(220);
    desktop.snippets[4].text = QStringLiteral("desktop earlier");
    desktop.snippets[4].modified = Date::fromSeconds(250);
    desktop.snippets.erase(desktop.snippets.begin() + 3);
    desktop.deleted = {tombstone("GONE", 230)};

    const SnippetLibrary onLaptop = LibraryMerge::merge(laptop, desktop, Date::fromSeconds(300));
    const SnippetLibrary onDesktop = LibraryMerge::merge(desktop, laptop, Date::fromSeconds(300));
    EXPECT_TRUE(LibraryMerge::sameContent(onLaptop, onDesktop));
    EXPECT_EQ(
        idsAndTexts(onLaptop),
        QStringList({"KEEP=text", "EDIT1=laptop edit", "EDIT2=desktop edit", "BOTH=laptop later", "NEW-LAPTOP=text"}));
    EXPECT_EQ(onLaptop.deleted.size(), 1u);
}

// A settled file is one that a merge into an empty library gives back unchanged: the start-up takes such a file
// as it is. Each case is checked against the merge itself.
TEST(LibraryMerge, SettledFileIsExactlyOneThatMergesIntoItself)
{
    const double t = now.seconds;
    struct Case
    {
        const char* name;
        SnippetLibrary file;
        bool settled;
    };
    auto library = [](std::vector<SnippetGroup> groups, std::vector<Snippet> snippets, std::vector<Tombstone> deleted) {
        SnippetLibrary lib;
        lib.groups = std::move(groups);
        lib.snippets = std::move(snippets);
        lib.deleted = std::move(deleted);
        lib.extra = {{QStringLiteral("color"), "blue"}};
        return lib;
    };
    Snippet kelvinSnippet = snippet("K1", 10);
    kelvinSnippet.id = QStringLiteral("\u212A1"); // lower-cases to "k1"
    const Case cases[] = {
        {"empty", SnippetLibrary {}, true},
        {"as written",
         library({group("G", 10)}, {snippet("A", 10, "a", "G"), snippet("B", 10)},
                 {tombstone("X", t - 2 * day), tombstone("Y", t - day)}),
         true},
        {"group named in other case", library({group("G", 10)}, {snippet("A", 10, "a", "g")}, {}), true},
        {"snippet id twice", library({}, {snippet("A", 10), snippet("A", 10)}, {}), false},
        {"snippet id twice in other case", library({}, {snippet("A", 10), snippet("a", 20)}, {}), false},
        {"group id twice", library({group("G", 10), group("g", 10)}, {}, {}), false},
        {"missing group", library({}, {snippet("A", 10, "a", "G")}, {}), false},
        {"group that is a snippet id", library({}, {snippet("A", 10), snippet("B", 10, "b", "A")}, {}), false},
        {"deleted and present", library({}, {snippet("A", t)}, {tombstone("a", t - day)}), false},
        {"deleted group present", library({group("G", 10)}, {}, {tombstone("G", t - day)}), false},
        {"tombstone twice", library({}, {}, {tombstone("X", t - day), tombstone("x", t - day)}), false},
        {"ids beyond ASCII that differ", library({}, {snippet("1\xC9", 10), snippet("2\xC9", 10)}, {}), true},
        {"ids beyond ASCII in other case", library({}, {snippet("1\xC9", 10), snippet("1\xE9", 20)}, {}), false},
        {"the Kelvin sign and k", library({}, {kelvinSnippet, snippet("k1", 20)}, {}), false},
        {"group beyond ASCII named in other case", library({group("\xC9", 10)}, {snippet("A", 10, "a", "\xE9")}, {}),
         true},
        {"tombstone expired", library({}, {}, {tombstone("X", t - 90 * day)}), false},
        {"tombstone nearly expired", library({}, {}, {tombstone("X", t - 90 * day + 1)}), true},
        {"tombstones out of date order", library({}, {}, {tombstone("X", t - day), tombstone("Y", t - 2 * day)}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LibraryMerge::isSettled(c.file, now), c.settled);
        EXPECT_EQ(LibraryMerge::merge(SnippetLibrary {}, c.file, now) == c.file, c.settled);
    }
}
