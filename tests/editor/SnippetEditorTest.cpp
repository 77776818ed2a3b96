#include "EditorFixture.h"

#include "editor/SnippetEditor.h"
#include "editor/SnippetForm.h"
#include "editor/SnippetTextView.h"
#include "library/SnippetPictures.h"
#include "support/Child.h"
#include "support/RichTextBuilders.h"
#include "uikit/UXLabel.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>

namespace zv::test {

namespace {

class SnippetEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        other = add(QStringLiteral("Other"), QStringLiteral(";other"));
        id = add(QStringLiteral("Mine"), QStringLiteral(";mine"), QStringLiteral("hello"));
        open();
    }

    void open()
    {
        form.reset();
        form = std::make_unique<SnippetEditor>(*store->snippet(id), *store, dialogs);
    }

    // The whole text at once, as a paste into the field gives it, then Return.
    void typeAbbreviation(const QString& text)
    {
        abbreviationField()->setText(text);
        Q_EMIT abbreviationField()->textEdited(text);
        Q_EMIT abbreviationField()->editingFinished();
    }

    Snippet stored() const { return *store->snippet(id); }
    QLineEdit* abbreviationField() const { return child<QLineEdit>(*form, "abbreviationField"); }
    UXLabel* errorLabel() const { return child<UXLabel>(*form, "abbreviationError"); }
    QComboBox* groupPicker() const { return child<QComboBox>(*form, "groupPicker"); }
    SnippetTextView* textView() const { return child<SnippetTextView>(*form, "snippetText"); }

    QString other;
    QString id;
    std::unique_ptr<SnippetEditor> form;
};

} // namespace

TEST_F(SnippetEditorTest, AbbreviationIsAdoptedOnlyWhileValid)
{
    struct Case
    {
        const char* name;
        QString typed;
        QString message; // empty: none
        QString stored;
    };
    const QString long32(32, QLatin1Char('x'));
    const std::vector<Case> cases {
        {"one character", "a", "At least 2 characters.", ";mine"},
        {"two characters", "ab", "", "ab"},
        {"empty is valid", "", "", ""},
        {"32 characters", long32, "", long32},
        {"33 characters", long32 + "y", "At most 32 characters.", long32},
        {"another snippet's", ";other", "Already used by \u201cOther\u201d.", long32},
        {"a space, short", " ", "No spaces or line breaks.", long32},
        {"a space inside", "a b", "No spaces or line breaks.", long32},
        {"its own stored one", long32, "", long32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeAbbreviation(c.typed);
        EXPECT_EQ(form->abbreviationError().value_or(QString()), c.message);
        EXPECT_EQ(errorLabel()->isHidden(), c.message.isEmpty());
        EXPECT_EQ(stored().abbreviation, c.stored);
    }
}

// Typing ";thx" over ";mine" passes ";t" and ";th", which are acceptable on their own: saving either would make it
// expand everywhere. Only the finished text counts, and ";thx" belongs to another snippet.
TEST_F(SnippetEditorTest, LettersOnTheWayToAnAbbreviationAreNeverSaved)
{
    add(QStringLiteral("Thank you"), QStringLiteral(";thx"));
    open();
    QStringList saved;
    QObject::connect(store.get(), &SnippetStore::libraryChanged, form.get(),
                     [&] { saved.append(stored().abbreviation); });
    QLineEdit* field = abbreviationField();
    field->selectAll();
    for (const QChar letter : QStringLiteral(";thx")) {
        QTest::keyClicks(field, QString(letter));
        scheduler.advance(SnippetForm::abbreviationPause / 4);
    }
    QTest::keyClick(field, Qt::Key_Return);
    scheduler.advance(SnippetForm::abbreviationPause * 2);
    EXPECT_EQ(field->text(), QStringLiteral(";thx"));
    EXPECT_EQ(form->abbreviationError(), QStringLiteral("Already used by \u201cThank you\u201d."));
    EXPECT_EQ(stored().abbreviation, QStringLiteral(";mine"));
    EXPECT_TRUE(saved.isEmpty()) << saved.join(' ').toStdString();

    // Taking a letter back gives an acceptable text that Return adopts, with the note that it expands first.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(stored().abbreviation, QStringLiteral(";th"));
    EXPECT_EQ(form->abbreviationError(), std::nullopt);
    EXPECT_FALSE(errorLabel()->isHidden());
    EXPECT_EQ(errorLabel()->text(),
              QStringLiteral("\u201c;thx\u201d (Thank you) starts with this one, so typing it expands this one."));
}

TEST_F(SnippetEditorTest, AbbreviationOverlappingAnotherIsSavedWithANote)
{
    add(QStringLiteral("Thank you"), QStringLiteral(";thx"));
    open();
    struct Case
    {
        const char* name;
        QString typed;
        QString note; // empty: none
    } cases[] = {
        {"begins another", ";th", "\u201c;thx\u201d (Thank you) starts with this one, so typing it expands this one."},
        {"another begins it", ";thxx",
         "This starts with \u201c;thx\u201d (Thank you), which expands before this one is typed."},
        {"apart from the others", ";tha", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeAbbreviation(c.typed);
        EXPECT_EQ(stored().abbreviation, c.typed);
        EXPECT_EQ(form->abbreviationWarning().value_or(QString()), c.note);
        EXPECT_EQ(errorLabel()->isHidden(), c.note.isEmpty());
    }
}

TEST_F(SnippetEditorTest, AnInvalidAbbreviationFromTheFileShowsAtOnceAndTravelsUnchanged)
{
    Snippet s = stored();
    s.abbreviation = QStringLiteral("x");
    store->update(s);
    open();
    EXPECT_EQ(form->abbreviationError(), QStringLiteral("At least 2 characters."));
    QTest::keyClicks(form->nameField(), QStringLiteral("!"));
    EXPECT_EQ(stored().name, QStringLiteral("Mine!"));
    EXPECT_EQ(stored().abbreviation, QStringLiteral("x"));
}

TEST_F(SnippetEditorTest, PlaceholderIsThePrefixAndSig)
{
    typeAbbreviation({});
    EXPECT_EQ(abbreviationField()->placeholderText(), QStringLiteral(";sig"));
    prefix = QString();
    open();
    EXPECT_EQ(abbreviationField()->placeholderText(), QStringLiteral("sig"));
}

// The example is what a screen reader reads as the field's description: only while the field is empty, never
// beside another abbreviation.
TEST_F(SnippetEditorTest, ExampleDescribesTheAbbreviationFieldOnlyWhileItIsEmpty)
{
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(abbreviationField());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(QAccessible::Value), QStringLiteral(";mine"));
    EXPECT_NE(field->text(QAccessible::Description), QStringLiteral(";sig"));
    typeAbbreviation({});
    EXPECT_EQ(field->text(QAccessible::Description), QStringLiteral(";sig"));
    typeAbbreviation(QStringLiteral(";again"));
    EXPECT_NE(field->text(QAccessible::Description), QStringLiteral(";sig"));
}

// The prefix changes on the Expansion page while the form stays: the example follows when the form shows again,
// and at once when the change renames the abbreviations.
TEST_F(SnippetEditorTest, PlaceholderFollowsAPrefixChange)
{
    typeAbbreviation({});
    form->show();
    form->hide();
    prefix = QStringLiteral("!");
    form->show();
    EXPECT_EQ(abbreviationField()->placeholderText(), QStringLiteral("!sig"));

    prefix = QStringLiteral(",");
    store->changePrefix(QStringLiteral(";"), QStringLiteral(","));
    EXPECT_EQ(abbreviationField()->placeholderText(), QStringLiteral(",sig"));
}

TEST_F(SnippetEditorTest, GroupPickerSavesTheChoice)
{
    const QString group = addGroup(QStringLiteral("Work"));
    open();
    QComboBox* picker = groupPicker();
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("No Group"));
    picker->activated(1);
    EXPECT_EQ(stored().group, group);
    picker->activated(0);
    EXPECT_FALSE(stored().group);
}

// The form saves only the field typed into, so what changed elsewhere while it is open survives.
TEST_F(SnippetEditorTest, OutsideChangesSurviveTheNextKeystroke)
{
    const QString group = addGroup(QStringLiteral("Work"));
    open();
    struct Case
    {
        const char* name;
        std::function<void()> outside;
        std::function<void(const Snippet&)> check;
    };
    const std::vector<Case> cases {
        {"a move to a group", [&] { store->move({id}, group); }, [&](const Snippet& s) { EXPECT_EQ(s.group, group); }},
        {"a prefix change", [&] { store->changePrefix(QStringLiteral(";"), QStringLiteral(",")); },
         [&](const Snippet& s) { EXPECT_EQ(s.abbreviation, QStringLiteral(",mine")); }},
        {"another computer's text",
         [&] {
             Snippet s = stored();
             s.text = QStringLiteral("from afar");
             store->update(s);
         },
         [&](const Snippet& s) { EXPECT_EQ(s.text, QStringLiteral("from afar")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.outside();
        QTest::keyClicks(form->nameField(), QStringLiteral("x"));
        c.check(stored());
        EXPECT_TRUE(stored().name.endsWith(QLatin1Char('x')));
    }
    // The form shows what it took up.
    EXPECT_EQ(abbreviationField()->text(), QStringLiteral(",mine"));
    EXPECT_EQ(textView()->toPlainText(), QStringLiteral("from afar"));
    EXPECT_EQ(groupPicker()->currentData().toString(), group);
}

TEST_F(SnippetEditorTest, AnOutsideNameChangeIsShownAndNotUndoneByATextEdit)
{
    Snippet s = stored();
    s.name = QStringLiteral("Renamed elsewhere");
    store->update(s);
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Renamed elsewhere"));
    textView()->insertPlainText(QStringLiteral("!"));
    EXPECT_EQ(stored().name, QStringLiteral("Renamed elsewhere"));
    EXPECT_EQ(stored().text, QStringLiteral("!hello"));
}

TEST_F(SnippetEditorTest, ANotificationWithoutChangeSavesNothingButKeepsThePictures)
{
    const int before = changes;
    form->textChanged(QStringLiteral("hello"), std::nullopt, {{QStringLiteral("a.png"), QByteArray("x")}});
    EXPECT_EQ(changes, before);
    form->textChanged(QStringLiteral("hello!"), std::nullopt, {});
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(stored().text, QStringLiteral("hello!"));
}

TEST_F(SnippetEditorTest, APictureThatCannotBeWrittenIsReportedAndNotReferenced)
{
    // A file where the pictures folder should be: no picture can be written.
    QDir().mkpath(folder());
    QFile blocker(QDir(folder()).filePath(QStringLiteral("Snippet Pictures")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    SnippetTextView* view = textView();
    view->moveCursor(QTextCursor::End);
    ASSERT_TRUE(view->insertPicture(imageBytes(4, 4)));
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("This picture could not be added."));
    const Snippet s = stored();
    EXPECT_FALSE(s.rich && !s.rich->pictures.empty());
    EXPECT_EQ(s.text, QStringLiteral("hello"));
    EXPECT_TRUE(view->richText().rich.pictures.empty()); // the text shows what was saved
}

TEST_F(SnippetEditorTest, APictureIsWrittenBeforeTheSnippetRefersToIt)
{
    SnippetTextView* view = textView();
    view->moveCursor(QTextCursor::End);
    ASSERT_TRUE(view->insertPicture(imageBytes(4, 4)));
    const Snippet s = stored();
    ASSERT_TRUE(s.rich);
    ASSERT_EQ(s.rich->pictures.size(), 1u);
    const QString file = *s.rich->pictures.begin()->second.file;
    EXPECT_TRUE(QFile::exists(QDir(store->pictures().folder()).filePath(file)));
}

TEST_F(SnippetEditorTest, InsertMenuReplacesTheSelectionWithTheToken)
{
    SnippetTextView* view = textView();
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    form->insertToken(QStringLiteral("{cursor}"));
    EXPECT_EQ(stored().text, QStringLiteral("{cursor}"));
}

TEST_F(SnippetEditorTest, InsertMenuTitlesShowExamplesOfNow)
{
    scheduler.setWallClock(*Date::fromIso(u"2026-12-15T14:05:00Z"));
    qputenv("TZ", "UTC");
    struct Case
    {
        QString token;
        QString title;
    };
    const std::vector<Case> cases {
        {"{date:yyyy-MM-dd}", "Date (2026-12-15)"},
        {"{date:dd.MM.yyyy}", "Date (15.12.2026)"},
        {"{time:HH:mm}", "Time (14:05)"},
        {"{clipboard}", "Clipboard Text"},
        {"{cursor}", "Cursor Position"},
    };
    ASSERT_EQ(SnippetEditor::tokens().size(), 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        EXPECT_EQ(form->insertMenuTitle(c.token), c.title);
    }
    EXPECT_TRUE(form->insertMenuTitle(QStringLiteral("{date}")).startsWith(QStringLiteral("Date (")));
}

} // namespace zv::test
