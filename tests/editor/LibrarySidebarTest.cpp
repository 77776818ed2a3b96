#include "EditorFixture.h"

#include "editor/GroupRow.h"
#include "editor/LibraryGroupRow.h"
#include "editor/LibrarySidebar.h"
#include "support/Child.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace zv::test {

namespace {

class LibrarySidebarTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        first = addGroup(QStringLiteral("First"));
        second = addGroup(QStringLiteral("Second"));
        sidebar = std::make_unique<LibrarySidebar>(*model);
    }

    LibraryGroupRow* allRow() const { return child<LibraryGroupRow>(*sidebar, "allZivadari"); }

    void drop(QWidget* target, const QString& text)
    {
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        ASSERT_TRUE(event.isAccepted());
    }

    QString first;
    QString second;
    std::unique_ptr<LibrarySidebar> sidebar;
};

} // namespace

TEST_F(LibrarySidebarTest, ArrowKeysMoveThroughTheEntriesWithoutWrapping)
{
    using D = LibrarySidebar::Direction;
    struct Case
    {
        const char* name;
        std::optional<LibrarySection> start;
        Qt::Key key;
        std::optional<LibrarySection> expected;
    };
    const std::vector<Case> cases {
        {"down from all", LibrarySection::all(), Qt::Key_Down, LibrarySection::group(first)},
        {"up from the first group", LibrarySection::group(first), Qt::Key_Up, LibrarySection::all()},
        {"up at all stays", LibrarySection::all(), Qt::Key_Up, LibrarySection::all()},
        {"down at the last stays", LibrarySection::group(second), Qt::Key_Down, LibrarySection::group(second)},
        {"none chooses all", std::nullopt, Qt::Key_Up, LibrarySection::all()},
        {"a deleted group chooses all", LibrarySection::group("GONE"), Qt::Key_Up, LibrarySection::all()},
        {"other letter case chooses all", LibrarySection::group(first.toLower()), Qt::Key_Down, LibrarySection::all()},
        {"left does nothing", LibrarySection::group(first), Qt::Key_Left, LibrarySection::group(first)},
        {"right does nothing", LibrarySection::group(first), Qt::Key_Right, LibrarySection::group(first)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setSection(c.start);
        QTest::keyClick(sidebar.get(), c.key);
        EXPECT_EQ(model->section(), c.expected);
    }
    (void)D::Up;
}

TEST_F(LibrarySidebarTest, WithoutGroupsTheKeysKeepAll)
{
    dialogs.confirmations = {true, true};
    model->deleteGroup(first);
    model->deleteGroup(second);
    EXPECT_EQ(sidebar->groupRow(first), nullptr);
    EXPECT_EQ(sidebar->groupRow(second), nullptr);
    sidebar->moveSelection(LibrarySidebar::Direction::Down);
    EXPECT_EQ(model->section(), LibrarySection::all());
}

TEST_F(LibrarySidebarTest, CountsFollowTheWholeLibraryAndShowTheSelection)
{
    add(QStringLiteral("a"), {}, {}, first);
    add(QStringLiteral("b"), {}, {}, first.toLower());
    add(QStringLiteral("c"));
    model->setSearch(QStringLiteral("zzz"));
    LibraryGroupRow* all = allRow();
    EXPECT_EQ(all->count(), 3);
    EXPECT_EQ(sidebar->groupRow(first)->row()->count(), 2);
    EXPECT_EQ(sidebar->groupRow(second)->row()->count(), 0);

    model->setSection(LibrarySection::group(second));
    EXPECT_TRUE(sidebar->groupRow(second)->row()->isSelected());
    EXPECT_FALSE(all->isSelected());
    all->click();
    EXPECT_EQ(model->section(), LibrarySection::all());
    EXPECT_TRUE(all->isSelected());
}

// The form saves a snippet by replacing it in place: its group may change with it, or only its other fields.
TEST_F(LibrarySidebarTest, CountsFollowEditsInPlace)
{
    const QString id = add(QStringLiteral("a"), {}, {}, first);
    add(QStringLiteral("b"), {}, {}, first);
    const auto edit = [&](const std::function<void(Snippet&)>& change) {
        Snippet s = *store->snippet(id);
        change(s);
        store->update(s);
    };
    struct Case
    {
        const char* name;
        std::function<void(Snippet&)> change;
        int inFirst;
        int inSecond;
    };
    const std::vector<Case> cases {
        {"renamed", [](Snippet& s) { s.name = QStringLiteral("renamed"); }, 2, 0},
        {"moved to another group", [&](Snippet& s) { s.group = second; }, 1, 1},
        {"the same group in other letters", [&](Snippet& s) { s.group = second.toLower(); }, 1, 1},
        {"out of every group", [](Snippet& s) { s.group.reset(); }, 1, 0},
        {"back into a group", [&](Snippet& s) { s.group = first; }, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit(c.change);
        EXPECT_EQ(allRow()->count(), 2);
        EXPECT_EQ(sidebar->groupRow(first)->row()->count(), c.inFirst);
        EXPECT_EQ(sidebar->groupRow(second)->row()->count(), c.inSecond);
    }
}

TEST_F(LibrarySidebarTest, DroppedIdsMoveIntoTheGroupOrOutOfEveryGroup)
{
    const QString a = add(QStringLiteral("a"));
    const QString b = add(QStringLiteral("b"), {}, {}, second);
    drop(sidebar->groupRow(first)->row(), a + QLatin1Char('\n') + b.toLower() + QStringLiteral("\nUNKNOWN"));
    EXPECT_EQ(store->snippet(a)->group, first);
    EXPECT_EQ(store->snippet(b)->group, first);
    EXPECT_EQ(model->section(), LibrarySection::all()); // the section shown stays

    drop(allRow(), a + QLatin1Char('\n') + b);
    EXPECT_FALSE(store->snippet(a)->group);
    EXPECT_FALSE(store->snippet(b)->group);
    EXPECT_TRUE(decoded(fileBytes(libraryPath())).snippets.front().group == std::nullopt);
}

TEST_F(LibrarySidebarTest, RenameTrimsAndABlankNameKeepsTheOldOne)
{
    struct Case
    {
        const char* name;
        QString typed;
        QString expected;
    };
    const std::vector<Case> cases {
        {"spaces around are dropped", "  Work  ", "Work"},
        {"empty keeps the name", "", "Work"},
        {"blank keeps the name", " \t ", "Work"},
        {"inner spaces stay", "My Work", "My Work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sidebar->rename(first);
        GroupRow* row = sidebar->groupRow(first);
        ASSERT_TRUE(row->isRenaming());
        EXPECT_FALSE(row->nameField()->isHidden());
        row->nameField()->setText(c.typed);
        QTest::keyClick(row->nameField(), Qt::Key_Return);
        EXPECT_EQ(model->renaming(), std::nullopt);
        EXPECT_EQ(store->library().groups.front().name, c.expected);
        EXPECT_TRUE(row->nameField()->isHidden());
    }
}

TEST_F(LibrarySidebarTest, ReturnThenFocusLossSavesOnce)
{
    sidebar->show();
    sidebar->rename(first);
    GroupRow* row = sidebar->groupRow(first);
    row->nameField()->setText(QStringLiteral("Renamed"));
    const int before = changes;
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    row->commitRename(); // the focus loss that follows
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(store->library().groups.front().name, QStringLiteral("Renamed"));
}

TEST_F(LibrarySidebarTest, NewGroupOpensItsNameFieldWithTheStoredName)
{
    model->newGroup();
    const QString id = store->library().groups.back().id;
    GroupRow* row = sidebar->groupRow(id);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isRenaming());
    EXPECT_EQ(row->nameField()->text(), QStringLiteral("New Group"));
}

TEST_F(LibrarySidebarTest, WidthMeasuresTheTitleAndNeverFallsBelow160)
{
    EXPECT_GE(LibrarySidebar::columnWidth(), 160);
    EXPECT_GT(LibrarySidebar::width(), 84);
}

TEST_F(LibrarySidebarTest, CountsAreGroupedInTheLocale)
{
    LibraryGroupRow row(QStringLiteral("x"), QStringLiteral("folder"), 1234);
    EXPECT_EQ(row.countText(), QLocale().toString(qint64(1234)));
}

} // namespace zv::test
