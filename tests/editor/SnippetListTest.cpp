#include "EditorFixture.h"

#include "editor/SnippetList.h"
#include "editor/SnippetListModel.h"
#include "editor/SnippetRowDelegate.h"
#include "uikit/AbbreviationTag.h"

#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace zv::test {

namespace {

class SnippetListTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        a = add(QStringLiteral("a"), QStringLiteral(";a1"), QStringLiteral("one\ntwo"));
        b = add(QStringLiteral("b"), QStringLiteral(";b1"));
        c = add(QStringLiteral("c"), QStringLiteral(";c1"));
        list = std::make_unique<SnippetList>(*model);
        list->resize(230, 600);
        list->show();
        QCoreApplication::processEvents();
    }

    // The list's own model, as the view shows it.
    SnippetListModel* listModel() const { return qobject_cast<SnippetListModel*>(list->model()); }

    QPoint rowCenter(const QString& id) const
    {
        return list->visualRect(listModel()->index(listModel()->rowOf(id))).center();
    }

    QAction* action(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == title)
                return action;
            if (action->menu()) {
                if (QAction* inner = this->action(action->menu(), title))
                    return inner;
            }
        }
        return nullptr;
    }

    QString a, b, c;
    std::unique_ptr<SnippetList> list;
};

} // namespace

TEST_F(SnippetListTest, RowsShowTitleAndAOneLinePreview)
{
    Snippet unnamed;
    unnamed.name = QString();
    EXPECT_EQ(SnippetListModel::rowTitle(unnamed), QStringLiteral("Untitled"));
    unnamed.name = QStringLiteral("  ");
    EXPECT_EQ(SnippetListModel::rowTitle(unnamed), QStringLiteral("  "));
    EXPECT_EQ(SnippetListModel::preview(QStringLiteral("one\ntwo\nthree")), QStringLiteral("one two three"));
    EXPECT_EQ(listModel()->rowCount(), 3);
}

// An edit of one snippet in place (the form's keystrokes) redraws its row alone where it can: whatever the edit
// does to the snippet's place or presence, the rows are those the whole list would give, and a row that stays
// where it was is not rebuilt.
TEST_F(SnippetListTest, AnEditInPlaceKeepsTheRowsThatTheWholeListGives)
{
    const QString group = addGroup(QStringLiteral("Work"));
    const QString d = add(QStringLiteral("d"), QStringLiteral(";d1"), QStringLiteral("four"), group);
    struct Case
    {
        const char* name;
        std::optional<LibrarySection> section;
        QString search;
        QString id;
        std::function<void(Snippet&)> edit;
        bool rowsReplaced;
    };
    const std::vector<Case> cases {
        {"a rename that keeps the place", LibrarySection::all(), "", b, [](Snippet& s) { s.name = "bb"; }, false},
        {"a rename past the next row", LibrarySection::all(), "", a, [](Snippet& s) { s.name = "cc"; }, true},
        {"a rename before the first row", LibrarySection::all(), "", d, [](Snippet& s) { s.name = "0"; }, true},
        {"a text edit", LibrarySection::all(), "", c, [](Snippet& s) { s.text = "new"; }, false},
        {"a text that stops matching", LibrarySection::all(), "four", d, [](Snippet& s) { s.text = "x"; }, true},
        {"a text that starts matching", LibrarySection::all(), "four", c, [](Snippet& s) { s.text = "four"; }, true},
        {"an edit outside the search", LibrarySection::all(), "four", a, [](Snippet& s) { s.name = "z"; }, false},
        {"moved out of the group shown", LibrarySection::group(group), "", d, [](Snippet& s) { s.group.reset(); },
         true},
        {"moved into the group shown", LibrarySection::group(group), "", b, [group](Snippet& s) { s.group = group; },
         true},
    };
    QSignalSpy replaced(listModel(), &SnippetListModel::rowsReplaced);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        model->setSection(cs.section);
        model->setSearch(cs.search);
        replaced.clear();
        Snippet s = *store->snippet(cs.id);
        cs.edit(s);
        store->update(s);
        EXPECT_EQ(replaced.size(), cs.rowsReplaced ? 1 : 0);
        QStringList rows;
        for (int row = 0; row < listModel()->rowCount(); ++row)
            rows.push_back(listModel()->index(row).data(SnippetListModel::IdRole).toString());
        // A model made now sorts and filters the whole library afresh.
        LibraryModel fresh(*store, dialogs);
        fresh.setSection(cs.section);
        fresh.setSearch(cs.search);
        QStringList expected;
        for (const Snippet& visible : fresh.visibleSnippets())
            expected.push_back(visible.id);
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(SnippetListTest, ContextMenuActsOnTheClickedRowOrTheWholeSelection)
{
    struct Case
    {
        const char* name;
        QSet<QString> selection;
        std::optional<QString> clicked; // none: an empty part of the list
        QSet<QString> expected;
    };
    const std::vector<Case> cases {
        {"a row outside the selection", {a, b}, c, {c}},
        {"a selected row", {a, b}, a, {a, b}},
        {"nothing selected", {}, b, {b}},
        {"empty part of the list", {a}, std::nullopt, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        model->setSelection(cs.selection);
        const QPoint at = cs.clicked ? rowCenter(*cs.clicked) : QPoint(10, 590);
        EXPECT_EQ(list->contextIds(at), cs.expected);
    }
}

TEST_F(SnippetListTest, SelectionFollowsTheModelBothWays)
{
    model->setSelection({b});
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(c));
    EXPECT_EQ(model->selection(), (QSet<QString> {b, c}));
    model->setSearch(QStringLiteral("c"));
    EXPECT_EQ(model->selection(), (QSet<QString> {b, c})); // filtering keeps the model's selection
}

TEST_F(SnippetListTest, MenuMovesDuplicatesAndDeletes)
{
    const QString group = addGroup(QStringLiteral("Work"));
    std::unique_ptr<QMenu> menu(list->contextMenu({a, b}));
    action(menu.get(), QStringLiteral("Work"))->trigger();
    EXPECT_EQ(store->snippet(a)->group, group);
    EXPECT_EQ(store->snippet(b)->group, group);
    action(menu.get(), QStringLiteral("No Group"))->trigger();
    EXPECT_FALSE(store->snippet(a)->group);

    std::unique_ptr<QMenu> three(list->contextMenu({a, b, c}));
    action(three.get(), QStringLiteral("Duplicate"))->trigger();
    EXPECT_EQ(store->library().snippets.size(), 6u);
    EXPECT_EQ(model->selection().size(), 3);
    EXPECT_FALSE(model->selection().contains(a));

    model->setSelection({a, b});
    std::unique_ptr<QMenu> outside(list->contextMenu({c}));
    dialogs.confirmations.push_back(false);
    action(outside.get(), QStringLiteral("Delete…"))->trigger();
    EXPECT_EQ(model->selection(), QSet<QString> {c});
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("Delete the snippet \u201cc\u201d?"));

    std::unique_ptr<QMenu> none(list->contextMenu({}));
    action(none.get(), QStringLiteral("Duplicate"))->trigger();
    action(none.get(), QStringLiteral("Delete…"))->trigger();
    EXPECT_EQ(store->library().snippets.size(), 6u);
    EXPECT_TRUE(model->selection().isEmpty());
}

TEST_F(SnippetListTest, ExportSelectedWritesThoseSnippets)
{
    const QString path = dir.file(QStringLiteral("out/zivadari.json"));
    dialogs.files.push_back(path);
    std::unique_ptr<QMenu> menu(list->contextMenu({a}));
    action(menu.get(), QStringLiteral("Export Selected…"))->trigger();
    ASSERT_EQ(dialogs.shown.back().kind, QStringLiteral("save"));
    EXPECT_EQ(dialogs.shown.back().detail, QStringLiteral("zivadari.json"));
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("Export Zivadari"));
    const SnippetLibrary exported = decoded(fileBytes(path));
    ASSERT_EQ(exported.snippets.size(), 1u);
    EXPECT_EQ(exported.snippets.front().id, a);
}

TEST_F(SnippetListTest, DeleteKeyAsksForTheSelection)
{
    model->setSelection({a, b});
    dialogs.confirmations.push_back(true);
    QTest::keyClick(list.get(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("Delete 2 snippets?"));
    EXPECT_EQ(store->library().snippets.size(), 1u);
}

TEST_F(SnippetListTest, EmptyStateSaysWhyTheListIsEmpty)
{
    struct Case
    {
        const char* name;
        std::optional<LibrarySection> section;
        QString search;
        std::optional<QString> title;
        QString symbol;
    };
    const std::vector<Case> cases {
        {"snippets listed", LibrarySection::all(), "", std::nullopt, ""},
        {"empty group", LibrarySection::group("EMPTY"), "", "No Zivadari", "curlybraces"},
        {"nothing found", LibrarySection::all(), "zzz", "No Results", "magnifyingglass"},
        {"spaces in an empty group", LibrarySection::group("EMPTY"), "  ", "No Results", "magnifyingglass"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        model->setSection(cs.section);
        model->setSearch(cs.search);
        const auto state = list->emptyState();
        EXPECT_EQ(state ? std::optional(state->title) : std::nullopt, cs.title);
        if (state) {
            EXPECT_EQ(state->symbol, cs.symbol);
        }
        EXPECT_EQ(list->emptyOverlay()->isVisible(), cs.title.has_value());
    }
}

TEST_F(SnippetListTest, DragCarriesTheIdsAsPlainText)
{
    const QModelIndexList rows {listModel()->index(0), listModel()->index(2)};
    std::unique_ptr<QMimeData> mime(listModel()->mimeData(rows));
    EXPECT_EQ(mime->text(), a + QLatin1Char('\n') + c);
}

// A screen reader names the list of snippets.
TEST_F(SnippetListTest, ListIsNamed)
{
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Snippets"));
}

} // namespace zv::test

namespace zv::test {

// A long abbreviation must not hide the name: the tag shrinks first, down to its minimum, and only then is the
// name cut; a short tag is never made wider than it is.
TEST(SnippetRowTag, GivesWayToTheNameFirst)
{
    struct Case
    {
        const char* name;
        double room, nameWidth, tagWidth, shown;
    };
    const Case cases[] = {
        {"both fit", 300, 100, 60, 60},
        {"tag shrinks to what the name leaves", 300, 150, 200, 144},
        {"tag stops at its minimum", 300, 280, 200, SnippetRowDelegate::minimumTagWidth},
        {"a tag below the minimum keeps its size", 300, 290, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(SnippetRowDelegate::tagWidth(c.room, c.nameWidth, c.tagWidth), c.shown);
    }
    const QString shortened = AbbreviationTag::elided(QStringLiteral(";a-very-long-abbreviation"), 60);
    EXPECT_TRUE(shortened.endsWith(QChar(0x2026))) << shortened.toStdString();
    EXPECT_LE(AbbreviationTag::sizeFor(shortened).width(), 60);
    EXPECT_EQ(AbbreviationTag::elided(QStringLiteral(";thx"), 60), QStringLiteral(";thx"));
}

} // namespace zv::test
