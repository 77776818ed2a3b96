#include "SnippetEditor.h"

#include "Dialogs.h"
#include "FormatButtons.h"
#include "PictureLimits.h"
#include "RichSnippetEditor.h"
#include "library/Placeholders.h"
#include "library/SnippetPictures.h"
#include "uikit/UXFont.h"
#include "uikit/UXGroup.h"
#include "uikit/UXLabel.h"
#include "uikit/UXRow.h"
#include "uikit/UXTheme.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int fieldWidth = 240;

// The kit's field look: no bezel, the surface fill, a hairline border and rounded corners.
void styleField(QLineEdit* field, const QFont& font)
{
    field->setFont(font);
    field->setFixedWidth(fieldWidth);
    field->setFrame(false);
    field->setTextMargins(10, 8, 10, 8);
    UXTheme::shared().follow(field, [field](const UXColors& colors) {
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 9px; "
                                            "color: %3; }")
                                 .arg(colors.surface.name(), colors.separator.name(), colors.text.name()));
    });
}

// Sets a field's text without moving the caret further than the new text allows.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    const int caret = field->cursorPosition();
    field->setText(text);
    field->setCursorPosition(std::min(caret, int(text.size())));
}

} // namespace

SnippetEditor::SnippetEditor(const Snippet& snippet, SnippetStore& store, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_draft(snippet)
{
    setObjectName(QStringLiteral("snippetEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(makeFieldsGroup());
    layout->addWidget(makeTextGroup(dialogs), 1);
    connect(&store, &SnippetStore::libraryChanged, this, &SnippetEditor::takeUpStoredSnippet);
}

QWidget* SnippetEditor::makeFieldsGroup()
{
    auto* group = new UXGroup(std::nullopt, this);
    m_name = new QLineEdit(m_draft.name);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));
    styleField(m_name, UXFont::system(15));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.name = text;
        save(Field::Name);
    });
    group->add(new UXRow(tr("Name"), std::nullopt, m_name));

    auto* abbreviation = new QWidget;
    auto* stack = new QVBoxLayout(abbreviation);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    m_abbreviation = new QLineEdit(m_draft.abbreviation);
    m_abbreviation->setObjectName(QStringLiteral("abbreviationField"));
    m_abbreviation->setAccessibleName(tr("Abbreviation"));
    m_abbreviation->setPlaceholderText(m_store.prefix() + QStringLiteral("sig"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(UXFont::system(15).pointSizeF());
    styleField(m_abbreviation, mono);
    m_abbreviationError = new UXLabel(QString(), 11, QFont::Normal, &UXColors::destructive);
    m_abbreviationError->setObjectName(QStringLiteral("abbreviationError"));
    stack->addWidget(m_abbreviation, 0, Qt::AlignRight);
    stack->addWidget(m_abbreviationError, 0, Qt::AlignRight);
    connect(m_abbreviation, &QLineEdit::textEdited, this, &SnippetEditor::abbreviationChanged);
    group->add(new UXRow(tr("Abbreviation"), std::nullopt, abbreviation));
    showAbbreviationError();

    m_group = new QComboBox;
    m_group->setObjectName(QStringLiteral("groupPicker"));
    m_group->setAccessibleName(tr("Group"));
    m_group->setFixedWidth(fieldWidth);
    UXTheme::shared().follow(m_group, [this](const UXColors& colors) {
        QPalette palette = m_group->palette();
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
            palette.setColor(role, colors.surface);
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
            palette.setColor(role, colors.text);
        m_group->setPalette(palette);
    });
    showGroups();
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        const QString id = m_group->itemData(index).toString();
        m_draft.group = id.isEmpty() ? std::nullopt : std::optional(id);
        save(Field::Group);
    });
    group->add(new UXRow(tr("Group"), std::nullopt, m_group));
    return group;
}

QWidget* SnippetEditor::makeTextGroup(Dialogs& dialogs)
{
    auto* group = new UXGroup(tr("Text"), this);
    group->addAccessory(new FormatButtons(m_controller));
    m_insert = new QToolButton;
    m_insert->setObjectName(QStringLiteral("insertMenu"));
    m_insert->setText(tr("Insert"));
    m_insert->setAutoRaise(true);
    m_insert->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_insert);
    // The titles show the date and time of the moment the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const QString& token : tokens())
            menu->addAction(insertMenuTitle(token), this, [this, token] { insertToken(token); });
    });
    m_insert->setMenu(menu);
    group->addAccessory(m_insert);

    m_text = new RichSnippetEditor(initialAttributedText(m_draft, m_store), m_controller, &dialogs);
    m_text->setMinimumHeight(120);
    m_text->setOnChange([this](const QString& plain, const std::optional<RichText>& rich,
                               const PictureBytes& pictures) { textChanged(plain, rich, pictures); });
    group->add(m_text);
    group->box()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    group->addFooterText(
        tr("Apps that accept rich text get the snippet with its formatting and pictures. Other apps get plain text."));
    group->addFooterText(tr("Placeholders like {date} are filled in when the snippet is inserted."));
    return group;
}

QString SnippetEditor::problemText(const AbbreviationProblem& problem)
{
    switch (problem.kind) {
    case AbbreviationProblem::Kind::Whitespace:
        return tr("No spaces or line breaks.");
    case AbbreviationProblem::Kind::TooShort:
        return tr("At least 2 characters.");
    case AbbreviationProblem::Kind::TooLong:
        return tr("At most 32 characters.");
    case AbbreviationProblem::Kind::Taken:
        return tr("Already used by \u201c%1\u201d.").arg(problem.takenBy);
    }
    return {};
}

std::optional<QString> SnippetEditor::abbreviationError() const
{
    const auto problem =
        AbbreviationRules::validateAbbreviation(m_abbreviation->text(), m_draft.id, m_store.library().snippets);
    if (!problem)
        return std::nullopt;
    return problemText(*problem);
}

void SnippetEditor::showAbbreviationError()
{
    const auto error = abbreviationError();
    m_abbreviationError->setText(error.value_or(QString()));
    m_abbreviationError->setVisible(error.has_value());
}

void SnippetEditor::abbreviationChanged(const QString& text)
{
    if (!AbbreviationRules::validateAbbreviation(text, m_draft.id, m_store.library().snippets)) {
        m_draft.abbreviation = text;
        save(Field::Abbreviation);
    }
    showAbbreviationError();
}

void SnippetEditor::showGroups()
{
    const QSignalBlocker blocker(m_group);
    m_group->clear();
    m_group->addItem(tr("No Group"), QString());
    int current = 0;
    for (const SnippetGroup& g : m_store.library().groups) {
        m_group->addItem(g.name, g.id);
        if (m_draft.group && g.id.compare(*m_draft.group, Qt::CaseInsensitive) == 0)
            current = m_group->count() - 1;
    }
    m_group->setCurrentIndex(current);
}

const QStringList& SnippetEditor::tokens()
{
    static const QStringList list {QStringLiteral("{date}"),
                                   QStringLiteral("{date:yyyy-MM-dd}"),
                                   QStringLiteral("{date:dd.MM.yyyy}"),
                                   QStringLiteral("{date:d MMMM yyyy}"),
                                   QStringLiteral("{time}"),
                                   QStringLiteral("{time:HH:mm}"),
                                   QStringLiteral("{clipboard}"),
                                   QStringLiteral("{cursor}")};
    return list;
}

QString SnippetEditor::insertMenuTitle(const QString& token) const
{
    if (token == QLatin1String("{clipboard}"))
        return tr("Clipboard Text");
    if (token == QLatin1String("{cursor}"))
        return tr("Cursor Position");
    // The clipboard is never read for a title.
    const QString example = Placeholders::expand(token, Placeholders::currentContext(m_store.now(), QString())).text;
    if (token.startsWith(QLatin1String("{time")))
        return tr("Time (%1)").arg(example);
    return tr("Date (%1)").arg(example);
}

void SnippetEditor::insertToken(const QString& token)
{
    SnippetTextView* view = m_controller.textView();
    if (!view)
        return;
    view->setFocus(Qt::OtherFocusReason);
    view->insertPlainText(token);
}

void SnippetEditor::textChanged(const QString& plain, const std::optional<RichText>& rich, const PictureBytes& pictures)
{
    m_pictureFiles = pictures;
    if (m_draft.text == plain && m_draft.rich == rich)
        return;
    m_draft.text = plain;
    m_draft.rich = rich;
    save(Field::Text);
}

// Writes the pictures of the text that the folder lacks. A picture that could not be written is taken out of the
// text and the user is told, so the snippet never refers to a file that is not there.
bool SnippetEditor::storePictures()
{
    if (m_pictureFiles.empty() || !m_draft.rich)
        return true;
    m_store.pictures().storePictures(m_pictureFiles);
    const QDir folder(m_store.pictures().folder());
    RichText kept = *m_draft.rich;
    bool failed = false;
    for (const auto& [name, picture] : m_draft.rich->pictures) {
        if (!picture.file || !m_pictureFiles.count(*picture.file) || QFileInfo(folder.filePath(*picture.file)).isFile())
            continue;
        failed = true;
        kept.pictures.erase(name);
        for (RichText::Paragraph& p : kept.paragraphs)
            std::erase_if(p.runs, [&](const RichText::Run& r) { return r.picture == name; });
    }
    if (!failed)
        return true;
    m_dialogs.inform(this, PictureLimits::errorMessage(), QString());
    // The text then shows what is saved; its change report saves it.
    if (SnippetTextView* view = m_controller.textView())
        view->render(kept, m_pictureFiles, std::nullopt);
    return false;
}

void SnippetEditor::save(Field field)
{
    const std::optional<Snippet> stored = m_store.snippet(m_draft.id);
    if (!stored)
        return;
    if (field == Field::Text && !storePictures())
        return;
    Snippet next = *stored;
    switch (field) {
    case Field::Name:
        next.name = m_draft.name;
        break;
    case Field::Abbreviation:
        next.abbreviation = m_draft.abbreviation;
        break;
    case Field::Group:
        next.group = m_draft.group;
        break;
    case Field::Text:
        next.text = m_draft.text;
        next.rich = m_draft.rich;
        break;
    }
    m_saving = true;
    m_store.update(next);
    m_saving = false;
    if (const std::optional<Snippet> saved = m_store.snippet(m_draft.id))
        m_draft = *saved;
}

void SnippetEditor::takeUpStoredSnippet()
{
    if (m_saving || m_showing)
        return;
    const std::optional<Snippet> stored = m_store.snippet(m_draft.id);
    if (!stored)
        return;
    m_showing = true;
    const Snippet old = m_draft;
    m_draft = *stored;
    if (stored->name != old.name)
        showText(m_name, stored->name);
    // An invalid abbreviation being typed stays in its field; a valid one follows the store.
    if (stored->abbreviation != old.abbreviation && m_abbreviation->text() == old.abbreviation)
        showText(m_abbreviation, stored->abbreviation);
    if (stored->text != old.text || stored->rich != old.rich)
        m_text->reload(initialAttributedText(*stored, m_store));
    showGroups();
    showAbbreviationError();
    m_showing = false;
}

} // namespace zv
