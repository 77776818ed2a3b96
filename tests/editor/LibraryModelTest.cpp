#include "EditorFixture.h"

#include <QSignalSpy>

namespace zv::test {

namespace {

class LibraryModelTest : public EditorFixture
{
};

} // namespace

TEST_F(LibraryModelTest, FiltersBySectionAndSearchAndSortsByNameNumerically)
{
    const QString work = addGroup(QStringLiteral("Work"));
    add(QStringLiteral("Item 10"), QStringLiteral(";i10"), QStringLiteral("ten"), work);
    add(QStringLiteral("item 2"), QStringLiteral(";mail"), QStringLiteral("two"));
    add(QStringLiteral("Item 1"), QStringLiteral(";i1"), QStringLiteral("one\nline"), work.toLower());
    add(QStringLiteral("Same"), QStringLiteral(";s1"), QStringLiteral("first"));
    add(QStringLiteral("Same"), QStringLiteral(";s2"), QStringLiteral("second"));

    struct Case
    {
        const char* name;
        std::optional<LibrarySection> section;
        QString search;
        QStringList expected;
    };
    const QStringList all {"Item 1", "item 2", "Item 10", "Same", "Same"};
    const std::vector<Case> cases {
        {"all, no search", LibrarySection::all(), "", all},
        {"no section lists everything", std::nullopt, "", all},
        {"spaces and tabs filter nothing", LibrarySection::all(), " \t ", all},
        {"group, its ids in any letter case", LibrarySection::group(work), "", {"Item 1", "Item 10"}},
        {"group of no snippets", LibrarySection::group(QStringLiteral("NOPE")), "", {}},
        {"capitals find a lower-case abbreviation", LibrarySection::all(), "MAIL", {"item 2"}},
        {"search hides other groups' matches", LibrarySection::group(work), "item", {"Item 1", "Item 10"}},
        {"the text is searched", LibrarySection::all(), "SECOND", {"Same"}},
        {"a line break is not trimmed", LibrarySection::all(), "ten\n", {}},
        {"query trimmed of spaces", LibrarySection::all(), "  ten ", {"Item 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setSection(c.section);
        model->setSearch(c.search);
        EXPECT_EQ(visibleNames(), c.expected);
    }
    model->setSection(LibrarySection::all());
    model->setSearch({});
    const auto same = model->visibleSnippets();
    EXPECT_EQ(same[3].abbreviation, QStringLiteral(";s1")); // equal names keep their stored order
    EXPECT_EQ(same[4].abbreviation, QStringLiteral(";s2"));
}

TEST_F(LibraryModelTest, OrderFollowsRenamesInTheStore)
{
    const QString b = add(QStringLiteral("b"));
    add(QStringLiteral("c"));
    EXPECT_EQ(visibleNames(), (QStringList {"b", "c"}));
    Snippet s = *store->snippet(b);
    s.name = QStringLiteral("d");
    store->update(s);
    EXPECT_EQ(visibleNames(), (QStringList {"c", "d"}));
}

TEST_F(LibraryModelTest, SettersNotifyOnlyOnRealChanges)
{
    QSignalSpy search(model.get(), &LibraryModel::searchChanged);
    QSignalSpy selection(model.get(), &LibraryModel::selectionChanged);
    QSignalSpy section(model.get(), &LibraryModel::sectionChanged);
    model->setSearch(QStringLiteral("a"));
    model->setSearch(QStringLiteral("a"));
    model->setSelection({"X", "Y"});
    model->setSelection({"Y", "X"});
    model->setSection(LibrarySection::all());
    model->setSection(LibrarySection::group("g"));
    model->setSection(LibrarySection::group("G"));
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(section.count(), 2); // group ids compare exactly
}

TEST_F(LibraryModelTest, NewSnippetClearsTheSearchAndSelectsOnlyIt)
{
    const QString group = addGroup(QStringLiteral("G"));
    add(QStringLiteral("Other"));
    model->setSearch(QStringLiteral("zzz"));
    model->setSelection({"A", "B"});
    model->setSection(LibrarySection::group(group));
    model->newSnippet();
    ASSERT_EQ(model->selection().size(), 1);
    const auto made = store->snippet(*model->selection().begin());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->group, group);
    EXPECT_TRUE(model->search().isEmpty());
    EXPECT_EQ(model->section(), LibrarySection::group(group));

    model->setSection(LibrarySection::all());
    model->newSnippet();
    EXPECT_FALSE(store->snippet(*model->selection().begin())->group);
}

TEST_F(LibraryModelTest, NewGroupIsShownWithItsNameFieldOpen)
{
    model->setSelection({"A"});
    model->newGroup();
    ASSERT_EQ(store->library().groups.size(), 1u);
    const SnippetGroup& g = store->library().groups.front();
    EXPECT_EQ(g.name, QStringLiteral("New Group"));
    EXPECT_EQ(model->section(), LibrarySection::group(g.id));
    EXPECT_EQ(model->renaming(), g.id);
    EXPECT_EQ(model->selection(), QSet<QString> {"A"});
}

TEST_F(LibraryModelTest, DeleteSelectedAsksWithTheNameOrTheCount)
{
    const QString a = add(QStringLiteral("a"));
    const QString b = add(QStringLiteral("b"));
    const QString c = add(QStringLiteral("c"));

    model->deleteSelected();
    EXPECT_TRUE(dialogs.shown.empty()); // nothing selected: no alert

    model->setSelection({a});
    model->deleteSelected(); // cancelled
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("Delete the snippet \u201ca\u201d?"));
    EXPECT_EQ(dialogs.shown[0].informativeText, QStringLiteral("This can't be undone."));
    EXPECT_EQ(dialogs.shown[0].detail, QStringLiteral("Delete"));
    EXPECT_EQ(store->library().snippets.size(), 3u);

    model->setSelection({a, b, c.toLower()});
    dialogs.confirmations.push_back(true);
    model->deleteSelected();
    EXPECT_EQ(dialogs.shown[1].message, QStringLiteral("Delete 3 snippets?"));
    EXPECT_TRUE(store->library().snippets.empty());
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(store->library().deleted.size(), 3u);

    // A nameless snippet is named as the list names it.
    const QString nameless = add(QString(), QStringLiteral(";n"));
    model->setSelection({nameless});
    dialogs.confirmations.push_back(false);
    model->deleteSelected();
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("Delete the snippet \u201cUntitled\u201d?"));
}

TEST_F(LibraryModelTest, DeleteGroupNamesItAndLeavesTheSectionWhenItWasShown)
{
    const QString shown = addGroup(QStringLiteral("Shown"));
    const QString other = addGroup(QStringLiteral("Other"));
    const QString single = addGroup(QStringLiteral("Single"));
    add(QStringLiteral("a"), {}, {}, shown);
    add(QStringLiteral("b"), {}, {}, shown.toLower());
    add(QStringLiteral("c"), {}, {}, single);

    model->setSection(LibrarySection::group(shown));
    dialogs.confirmations = {true, true, true, true};
    model->deleteGroup(other);
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("Delete the group \u201cOther\u201d?"));
    EXPECT_EQ(dialogs.shown.back().informativeText, QStringLiteral("This can't be undone."));
    EXPECT_EQ(model->section(), LibrarySection::group(shown));

    model->deleteGroup(single);
    EXPECT_EQ(dialogs.shown.back().informativeText,
              QStringLiteral("The 1 snippet in it is deleted too. This can't be undone."));

    model->deleteGroup(shown.toLower());
    EXPECT_EQ(dialogs.shown.back().informativeText,
              QStringLiteral("The 2 snippets in it are deleted too. This can't be undone."));
    EXPECT_EQ(model->section(), LibrarySection::all());
    EXPECT_TRUE(store->library().groups.empty());
    EXPECT_TRUE(store->library().snippets.empty());

    model->deleteGroup(QStringLiteral("MISSING"));
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("Delete the group \u201c\u201d?"));
}

} // namespace zv::test
