#include "search/SearchModel.h"

#include "expansion/EngineDoubles.h"
#include "panels/AlertSound.h"
#include "support/FakeSound.h"
#include "support/ManualBackground.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace zv;
using zv::test::FakeSnippetSource;
using zv::test::FakeSound;

namespace {

Snippet named(const QString& id, const QString& name, const QString& abbreviation = {})
{
    Snippet s;
    s.id = id;
    s.name = name;
    s.abbreviation = abbreviation;
    s.text = name + QStringLiteral(" text");
    return s;
}

struct ModelRig
{
    ModelRig()
    {
        library.list = {named("C", "Charlie", ";c"), named("A", "Alpha", ";a"), named("B", "Bravo", ";b")};
        ++library.changes;
        QObject::connect(&model, &SearchModel::insertRequested, [this](const Snippet& s) { inserted << s.id; });
    }
    FakeSnippetSource library;
    FakeSound sound;
    SearchModel model {library, sound};
    QStringList inserted;
};

} // namespace

TEST(SearchModel, ResetSelectsTheFirstSnippetByName)
{
    ModelRig rig;
    rig.model.setQuery("bra");
    rig.model.reset();
    EXPECT_EQ(rig.model.query(), "");
    EXPECT_EQ(rig.model.selection(), "A");
}

TEST(SearchModel, TypingSelectsTheBestMatchAndNothingWhenNoneMatches)
{
    ModelRig rig;
    int queryChanged = 0;
    QObject::connect(&rig.model, &SearchModel::queryChanged, [&] { ++queryChanged; });
    rig.model.setQuery(";b");
    EXPECT_EQ(rig.model.selection(), "B");
    rig.model.setQuery(";b");
    EXPECT_EQ(queryChanged, 1);

    rig.model.setQuery("nothing like it");
    EXPECT_EQ(rig.model.selection(), std::nullopt);
    rig.model.insertSelection();
    EXPECT_TRUE(rig.inserted.isEmpty());
    EXPECT_EQ(rig.sound.played, QStringList {alertSoundName});
}

TEST(SearchModel, MovesStopAtTheEnds)
{
    struct Case
    {
        const char* name;
        std::optional<QString> from;
        bool down;
        std::optional<QString> to;
    };
    // By name: Alpha, Bravo, Charlie.
    const Case cases[] = {
        {"down from nothing selects the first", std::nullopt, true, "A"},
        {"up from nothing selects the first", std::nullopt, false, "A"},
        {"down from the last stays", "C", true, "C"},
        {"up from the first stays", "A", false, "A"},
        {"down moves one", "A", true, "B"},
        {"up moves one", "C", false, "B"},
        {"a selection no longer listed counts as none", "GONE", true, "A"},
        {"ids compare ignoring case", "b", true, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        rig.model.setSelection(c.from);
        c.down ? rig.model.moveDown() : rig.model.moveUp();
        EXPECT_EQ(rig.model.selection(), c.to);
    }
}

TEST(SearchModel, MovesInAnEmptyLibraryChangeNothing)
{
    ModelRig rig;
    rig.library.list.clear();
    ++rig.library.changes;
    rig.model.reset();
    rig.model.moveDown();
    rig.model.moveUp();
    EXPECT_EQ(rig.model.selection(), std::nullopt);
    rig.model.insertSelection();
    EXPECT_EQ(rig.sound.played.size(), 1);
}

TEST(SearchModel, ReturnInsertsTheClickedRowOrFallsBackToTheFirst)
{
    ModelRig rig;
    rig.model.reset();
    rig.model.setSelection("C"); // a click on a row that is not the first
    rig.model.insertSelection();

    rig.library.list.erase(rig.library.list.begin()); // Charlie deleted while the panel is open
    ++rig.library.changes;
    rig.model.insertSelection();

    EXPECT_EQ(rig.inserted, (QStringList {"C", "A"}));
}

TEST(SearchModel, KeystrokesReuseTheNameOrderUntilTheLibraryChanges)
{
    ModelRig rig;
    rig.model.setQuery("a");
    rig.model.setQuery("al");
    EXPECT_EQ(rig.library.reads, 1) << "one sort for the library as it is";
    rig.library.list.push_back(named("D", "Alpine", ";d"));
    ++rig.library.changes;
    rig.model.setQuery("alpi");
    EXPECT_EQ(rig.library.reads, 2);
    EXPECT_EQ(rig.model.selection(), std::optional<QString>("D"));

    // An edit in place is matched by its new text once the library says it changed.
    rig.library.list[0].text = QStringLiteral("Zebra crossing");
    ++rig.library.changes;
    rig.model.setQuery("ZEBRA");
    EXPECT_EQ(rig.model.selection(), std::optional<QString>("C"));
}

// A library from the size on where its index is made on the background queue: nothing is ranked on the main thread
// meanwhile; the last index answers until the next is ready, without the snippets that are no longer where it saw
// them, and the view hears when the new one is.
TEST(SearchModel, ALargeLibraryIsIndexedOnTheBackgroundQueue)
{
    ModelRig rig;
    test::ManualScheduler scheduler;
    test::ManualBackground background;
    rig.model.setBackground(&scheduler, &background, 3);
    int resultsChanged = 0;
    QObject::connect(&rig.model, &SearchModel::resultsChanged, [&] { ++resultsChanged; });
    const auto names = [&] {
        QStringList out;
        for (const Snippet* s : rig.model.results())
            out << s->name;
        return out;
    };

    rig.model.reset();
    EXPECT_EQ(names(), QStringList());
    EXPECT_TRUE(rig.model.isIndexing());
    background.runAll();
    scheduler.runDue();
    EXPECT_FALSE(rig.model.isIndexing());
    EXPECT_EQ(resultsChanged, 1);
    EXPECT_EQ(names(), (QStringList {"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(rig.model.selection(), "A");

    // Changed: one snippet added, the last one ("Bravo") gone, another's text edited in place.
    rig.library.list.pop_back();
    rig.library.list.push_back(named("D", "Delta", ";d"));
    rig.library.list[0].text = QStringLiteral("Zebra");
    ++rig.library.changes;
    rig.model.setQuery("a");
    EXPECT_EQ(names(), (QStringList {"Alpha", "Charlie"})) << "the last index, where it still holds";
    rig.model.setQuery("zebra");
    EXPECT_EQ(names(), QStringList());
    background.runAll();
    scheduler.runDue();
    EXPECT_EQ(names(), (QStringList {"Charlie"}));
    rig.model.setQuery("");
    EXPECT_EQ(names(), (QStringList {"Alpha", "Charlie", "Delta"}));
}
