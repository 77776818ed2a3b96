#include "EditorFixture.h"

#include "editor/FormatButtons.h"
#include "editor/RichEditorController.h"
#include "editor/SnippetForm.h"
#include "uikit/UXIconButton.h"

#include <QHBoxLayout>

#include <functional>

namespace zv::test {

namespace {

class SnippetFormTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        add(QStringLiteral("Other"), QStringLiteral(";other"));
        id = add(QStringLiteral("Mine"), QStringLiteral(";mine"), QStringLiteral("hello"));
        form = std::make_unique<SnippetForm>(*store->snippet(id), *store);
        QObject::connect(form.get(), &SnippetForm::takenUp,
                         [this](const SnippetForm::TakenUp& fields) { taken.push_back(fields); });
    }

    Snippet stored() const { return *store->snippet(id); }

    QString id;
    std::unique_ptr<SnippetForm> form;
    std::vector<SnippetForm::TakenUp> taken;
};

} // namespace

TEST_F(SnippetFormTest, SavesAnAbbreviationOnlyWhileItIsAccepted)
{
    using Kind = AbbreviationProblem::Kind;
    struct Case
    {
        const char* name;
        QString typed;
        std::optional<Kind> problem;
        QString stored;
    } cases[] = {
        {"too short", "a", Kind::TooShort, ";mine"},     {"accepted", "ab", std::nullopt, "ab"},
        {"none at all", "", std::nullopt, ""},           {"another snippet's", ";other", Kind::Taken, ""},
        {"a space inside", "a b", Kind::Whitespace, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->setAbbreviation(c.typed);
        form->finishAbbreviation();
        EXPECT_EQ(form->typedAbbreviation(), c.typed);
        const std::optional<AbbreviationProblem> problem = form->abbreviationProblem();
        EXPECT_EQ(problem ? std::optional(problem->kind) : std::nullopt, c.problem);
        EXPECT_EQ(stored().abbreviation, c.stored);
    }
}

// An acceptable abbreviation is adopted when the user has finished it: Return or leaving the field, or a pause.
TEST_F(SnippetFormTest, AdoptsAnAbbreviationOnlyOnceTheUserHasFinishedIt)
{
    const double pause = SnippetForm::abbreviationPause;
    struct Case
    {
        const char* name;
        std::function<void()> after;
        QString stored;
    } cases[] = {
        {"typing goes on", [&] { scheduler.advance(pause * 0.9); }, ";mine"},
        {"a pause", [&] { scheduler.advance(pause); }, ";new"},
        {"finished", [&] { form->finishAbbreviation(); }, ";new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->setAbbreviation(QStringLiteral(";mine"));
        form->finishAbbreviation();
        for (const QString& typed : {QStringLiteral(";n"), QStringLiteral(";ne"), QStringLiteral(";new")}) {
            scheduler.advance(pause * 0.9);
            form->setAbbreviation(typed);
        }
        EXPECT_EQ(stored().abbreviation, QStringLiteral(";mine"));
        c.after();
        EXPECT_EQ(stored().abbreviation, c.stored);
    }
}

TEST_F(SnippetFormTest, FindsTheAbbreviationThatExpandsFirst)
{
    const QString thanks = add(QStringLiteral("Thank you"), QStringLiteral(";thx"));
    const std::vector<Snippet>& snippets = store->library().snippets;
    struct Case
    {
        const char* name;
        QString abbreviation;
        QString ownId;
        std::optional<bool> shorterIsThisOne; // none: no overlap
    } cases[] = {
        {"begins another", ";th", id, true},
        {"another begins it", ";thxx", id, false},
        {"the same snippet's own", ";th", thanks, std::nullopt},
        {"letters differ", ";tha", id, std::nullopt},
        {"no abbreviation", "", id, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SnippetForm::Overlap> overlap = SnippetForm::overlapOf(c.abbreviation, c.ownId, snippets);
        ASSERT_EQ(overlap.has_value(), c.shorterIsThisOne.has_value());
        if (!overlap)
            continue;
        EXPECT_EQ(overlap->shorterIsThisOne, *c.shorterIsThisOne);
        EXPECT_EQ(overlap->abbreviation, QStringLiteral(";thx"));
        EXPECT_EQ(overlap->name, QStringLiteral("Thank you"));
    }
}

// Each field is written alone onto the stored snippet, so a change made elsewhere meanwhile survives it.
TEST_F(SnippetFormTest, WritesOnlyTheChangedFieldOntoTheStoredSnippet)
{
    const QString group = addGroup(QStringLiteral("Work"));
    store->move({id}, group);
    Snippet elsewhere = stored();
    elsewhere.text = QStringLiteral("from afar");
    store->update(elsewhere);

    form->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(stored().name, QStringLiteral("Renamed"));
    EXPECT_EQ(stored().group, group);
    EXPECT_EQ(stored().text, QStringLiteral("from afar"));

    form->setGroup(std::nullopt);
    EXPECT_FALSE(stored().group);
    form->setText(QStringLiteral("mine again"), std::nullopt, {});
    EXPECT_EQ(stored().text, QStringLiteral("mine again"));
    EXPECT_EQ(stored().name, QStringLiteral("Renamed"));
}

TEST_F(SnippetFormTest, TakesUpOutsideChangesButKeepsARefusedAbbreviationBeingTyped)
{
    store->changePrefix(QStringLiteral(";"), QStringLiteral(","));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken.back().abbreviation);
    EXPECT_FALSE(taken.back().name || taken.back().text);
    EXPECT_EQ(form->typedAbbreviation(), QStringLiteral(",mine"));

    form->setAbbreviation(QStringLiteral("x"));
    store->changePrefix(QStringLiteral(","), QStringLiteral(";"));
    EXPECT_FALSE(taken.back().abbreviation);
    EXPECT_EQ(form->typedAbbreviation(), QStringLiteral("x"));
    EXPECT_EQ(form->draft().abbreviation, QStringLiteral(";mine"));

    const std::size_t before = taken.size();
    form->setName(QStringLiteral("Own edit"));
    EXPECT_EQ(taken.size(), before) << "its own save is nothing to take up";
}

// The format buttons sit at the trailing edge of their row: "Plain Text" appearing beside them must not push them
// aside under the pointer.
TEST(FormatButtonsTest, KeepTheirPlaceWhenPlainTextComesAndGoes)
{
    RichEditorController editor;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->addStretch(1);
    auto* buttons = new FormatButtons(editor);
    row->addWidget(buttons);
    window.resize(520, 40);
    window.show();
    const auto places = [&] {
        window.layout()->activate();
        QList<int> xs;
        for (UXIconButton* b : buttons->findChildren<UXIconButton*>())
            xs << b->mapTo(&window, QPoint()).x();
        return xs;
    };
    const QList<int> plain = places();
    ASSERT_EQ(plain.size(), 7);
    editor.setRich(true);
    EXPECT_TRUE(buttons->plainTextButton()->isVisible());
    EXPECT_EQ(places(), plain);
    editor.setRich(false);
    EXPECT_EQ(places(), plain);
}

} // namespace zv::test
