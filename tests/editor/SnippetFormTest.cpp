#include "EditorFixture.h"

#include "editor/SnippetForm.h"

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
        EXPECT_EQ(form->typedAbbreviation(), c.typed);
        const std::optional<AbbreviationProblem> problem = form->abbreviationProblem();
        EXPECT_EQ(problem ? std::optional(problem->kind) : std::nullopt, c.problem);
        EXPECT_EQ(stored().abbreviation, c.stored);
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

} // namespace zv::test
