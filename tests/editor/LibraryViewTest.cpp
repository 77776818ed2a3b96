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

// With several selected, the pane counts them in the plural form of the count.
TEST_F(LibraryViewTest, SeveralSelectedSnippetsAreCounted)
{
    const QString third = add(QStringLiteral("Third"), QStringLiteral(";third"));
    const struct
    {
        QSet<QString> selection;
        const char* title;
    } cases[] = {
        {{}, "No Snippet Selected"},
        {{mine, other}, "2 snippets selected"},
        {{mine, other, third}, "3 snippets selected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        model->setSelection(c.selection);
        EXPECT_FALSE(view->editor());
        EXPECT_EQ(child<UXLabel>(*view, "emptyDetailTitle")->text(), QString::fromUtf8(c.title));
    }
}

// A damaged snippets file shows a banner over the bottom of the view with the store's words, until the file is
// repaired.
TEST_F(LibraryViewTest, TheProblemBannerShowsWhileTheFileIsDamaged)
{
    view->resize(800, 500);
    QWidget* banner = child<QWidget>(*view, "problemBanner");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isHidden());

    const QByteArray good = fileBytes(libraryPath());
    writeFile(libraryPath(), "not json");
    noticeOutsideChanges();
    ASSERT_EQ(store->problem(), SnippetStore::damagedFileText());
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(child<UXLabel>(*view, "problemText")->text(), SnippetStore::damagedFileText());
    const QRect place = banner->geometry();
    EXPECT_TRUE(QRect(0, 0, 800, 500).contains(place));
    EXPECT_EQ(place.bottom(), 500 - 12 - 1) << "above the bottom edge";
    EXPECT_NEAR(place.center().x(), 400, 1) << "centred";

    writeFile(libraryPath(), good);
    noticeOutsideChanges();
    EXPECT_FALSE(store->problem());
    EXPECT_TRUE(banner->isHidden());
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
