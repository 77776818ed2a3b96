#include "EditorFixture.h"

#include "editor/LibraryView.h"
#include "editor/SnippetEditor.h"
#include "editor/SnippetForm.h"
#include "support/Child.h"
#include "uikit/UXLabel.h"

#include <QLineEdit>
#include <QTest>

#include <functional>

namespace zv::test {

namespace {

class LibraryViewTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        other = add(QStringLiteral("Other"), QStringLiteral(";other"));
        mine = add(QStringLiteral("Mine"), QStringLiteral(";mine"), QStringLiteral("hello"));
        view = std::make_unique<LibraryView>(*model);
    }

    QString other;
    QString mine;
    std::unique_ptr<LibraryView> view;
};

} // namespace

// A search or a new empty group can hide the selected snippet: the pane then shows no form, and Delete deletes
// nothing unseen. The selection stays, and the form comes back with the row.
TEST_F(LibraryViewTest, ASelectedSnippetTheListHidesIsNeitherEditedNorDeleted)
{
    struct Case
    {
        const char* name;
        std::function<void()> hide;
        std::function<void()> show;
    } cases[] = {
        {"a search that misses it", [&] { model->setSearch(QStringLiteral("Other")); },
         [&] { model->setSearch(QString()); }},
        {"a new empty group", [&] { model->newGroup(); }, [&] { model->setSection(LibrarySection::all()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setSelection({mine});
        ASSERT_TRUE(view->editor());
        c.hide();
        EXPECT_FALSE(view->editor());
        EXPECT_EQ(child<UXLabel>(*view, "emptyDetailTitle")->text(), QStringLiteral("No Snippet Selected"));
        dialogs.confirmations.push_back(true);
        model->deleteSelected();
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(store->snippet(mine));
        dialogs.confirmations.clear();
        EXPECT_EQ(model->selection(), QSet<QString> {mine});
        c.show();
        ASSERT_TRUE(view->editor());
        EXPECT_EQ(view->editor()->snippetId(), mine);
    }
}

// The form stays while its own edit takes its snippet out of the search: the user is typing in it.
TEST_F(LibraryViewTest, AnEditThatLeavesTheSearchKeepsTheForm)
{
    model->setSearch(QStringLiteral("Mine"));
    model->setSelection({mine});
    SnippetEditor* form = view->editor();
    ASSERT_TRUE(form);
    QTest::keyClicks(form->nameField(), QStringLiteral(" no more"));
    form->nameField()->selectAll();
    QTest::keyClicks(form->nameField(), QStringLiteral("Renamed"));
    EXPECT_EQ(store->snippet(mine)->name, QStringLiteral("Renamed"));
    EXPECT_EQ(view->editor(), form);
}

// An input method commits text alone: in a Wayland session the form says that an abbreviation inserts plain text.
TEST_F(LibraryViewTest, TheNoteUnderTheTextSaysHowFormattingArrivesInThisSession)
{
    for (const bool wayland : {false, true}) {
        SCOPED_TRACE(wayland ? "Wayland" : "X11");
        model->setWaylandSession(wayland);
        model->setSelection({other});
        model->setSelection({mine});
        ASSERT_TRUE(view->editor());
        const QString note = child<UXLabel>(*view, "richTextNote")->text();
        EXPECT_EQ(note.contains(QStringLiteral("plain text. Formatting and pictures are inserted only where the "
                                               "desktop allows pasting")),
                  wayland);
        EXPECT_EQ(note.startsWith(QStringLiteral("Apps that accept rich text")), !wayland);
    }
}

TEST_F(LibraryViewTest, NewSnippetGivesItsNameFieldTheKeyboardWithTheNameSelected)
{
    model->setSelection({mine});
    model->newSnippet();
    ASSERT_TRUE(view->editor());
    EXPECT_NE(view->editor()->snippetId(), mine);
    EXPECT_EQ(view->focusWidget(), view->editor()->nameField());
    EXPECT_EQ(view->editor()->nameField()->selectedText(), QStringLiteral("New Snippet"));
}

// Choosing another snippet leaves the abbreviation field: what was typed there is finished.
TEST_F(LibraryViewTest, AnAbbreviationTypedBeforeChoosingAnotherSnippetIsAdopted)
{
    model->setSelection({mine});
    auto* field = child<QLineEdit>(*view->editor(), "abbreviationField");
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral(";new"));
    EXPECT_EQ(store->snippet(mine)->abbreviation, QStringLiteral(";mine"));
    model->setSelection({other});
    EXPECT_EQ(store->snippet(mine)->abbreviation, QStringLiteral(";new"));
    EXPECT_EQ(view->editor()->snippetId(), other);
}

} // namespace zv::test
