#include "SnippetEditor.h"

#include "FormatButtons.h"
#include "RichSnippetEditor.h"
#include "library/PictureLimits.h"
#include "library/Placeholders.h"
#include "uikit/Dialogs.h"
#include "uikit/UXFont.h"
#include "uikit/UXGroup.h"
#include "uikit/UXLabel.h"
#include "uikit/UXPicker.h"
#include "uikit/UXRow.h"
#include "uikit/UXTheme.h"

#include <QComboBox>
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
    , m_form(snippet, store)
{
    setObjectName(QStringLiteral("snippetEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(makeFieldsGroup());
    layout->addWidget(makeTextGroup(dialogs), 1);
    connect(&m_form, &SnippetForm::takenUp, this, &SnippetEditor::showTakenUp);
    connect(&m_form, &SnippetForm::picturesRefused, this, &SnippetEditor::showKeptText);
    // A prefix change that renames the abbreviations changes the library while the form shows.
    connect(&m_store, &SnippetStore::libraryChanged, this, &SnippetEditor::showAbbreviationExample);
}

void SnippetEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showAbbreviationExample();
}

void SnippetEditor::showAbbreviationExample()
{
    // The example shows only in an empty field anyway; kept off a filled one, where a screen reader would read it
    // as the field's description beside another abbreviation.
    const bool empty = m_abbreviation->text().isEmpty();
    m_abbreviation->setPlaceholderText(empty ? m_store.prefix() + QStringLiteral("sig") : QString());
}

QWidget* SnippetEditor::makeFieldsGroup()
{
    auto* group = new UXGroup(std::nullopt, this);
    m_name = new QLineEdit(draft().name);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));
    styleField(m_name, UXFont::system(15));
    connect(m_name, &QLineEdit::textEdited, &m_form, &SnippetForm::setName);
    group->add(new UXRow(tr("Name"), std::nullopt, m_name));

    auto* abbreviation = new QWidget;
    auto* stack = new QVBoxLayout(abbreviation);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    m_abbreviation = new QLineEdit(m_form.typedAbbreviation());
    m_abbreviation->setObjectName(QStringLiteral("abbreviationField"));
    m_abbreviation->setAccessibleName(tr("Abbreviation"));
    showAbbreviationExample();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(UXFont::system(15).pointSizeF());
    styleField(m_abbreviation, mono);
    m_abbreviationError = new UXLabel(QString(), 11, QFont::Normal, &UXColors::destructive);
    m_abbreviationError->setObjectName(QStringLiteral("abbreviationError"));
    stack->addWidget(m_abbreviation, 0, Qt::AlignRight);
    stack->addWidget(m_abbreviationError, 0, Qt::AlignRight);
    connect(m_abbreviation, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form.setAbbreviation(text);
        showAbbreviationError();
    });
    connect(m_abbreviation, &QLineEdit::editingFinished, &m_form, &SnippetForm::finishAbbreviation);
    connect(m_abbreviation, &QLineEdit::textChanged, this, &SnippetEditor::showAbbreviationExample);
    group->add(new UXRow(tr("Abbreviation"), std::nullopt, abbreviation));
    showAbbreviationError();

    m_group = new UXPicker;
    m_group->setObjectName(QStringLiteral("groupPicker"));
    m_group->setAccessibleName(tr("Group"));
    m_group->setFixedWidth(fieldWidth);
    showGroups();
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        const QString id = m_group->itemData(index).toString();
        m_form.setGroup(id.isEmpty() ? std::nullopt : std::optional(id));
    });
    group->add(new UXRow(tr("Group"), std::nullopt, m_group));
    return group;
}

QWidget* SnippetEditor::makeTextGroup(Dialogs& dialogs)
{
    auto* group = new UXGroup(tr("Text"), this);
    group->addAccessory(new FormatButtons(m_controller));
    auto* insert = new QToolButton;
    insert->setObjectName(QStringLiteral("insertMenu"));
    insert->setText(tr("Insert"));
    insert->setAutoRaise(true);
    insert->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(insert);
    // The titles show the date and time of the moment the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const QString& token : tokens())
            menu->addAction(insertMenuTitle(token), this, [this, token] { insertToken(token); });
    });
    insert->setMenu(menu);
    group->addAccessory(insert);

    m_text = new RichSnippetEditor(initialAttributedText(draft(), m_store), m_controller, &dialogs);
    m_text->setMinimumHeight(120);
    m_text->setOnChange([this](const QString& plain, const std::optional<RichText>& rich,
                               const PictureBytes& pictures) { textChanged(plain, rich, pictures); });
    group->add(m_text);
    group->box()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_richTextNote = group->addFooterText(richTextNote(false));
    m_richTextNote->setObjectName(QStringLiteral("richTextNote"));
    group->addFooterText(tr("Placeholders like {date} are filled in when the snippet is inserted."));
    return group;
}

QString SnippetEditor::richTextNote(bool waylandSession)
{
    if (waylandSession)
        //: Snippet editor, under the text, in a Wayland session
        return tr("In this Wayland session an abbreviation inserts the snippet's plain text. Formatting and pictures "
                  "are inserted only where the desktop allows pasting.");
    return tr(
        "Apps that accept rich text get the snippet with its formatting and pictures. Other apps get plain text.");
}

void SnippetEditor::setWaylandSession(bool wayland)
{
    m_richTextNote->setText(richTextNote(wayland));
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
    const auto problem = m_form.abbreviationProblem();
    if (!problem)
        return std::nullopt;
    return problemText(*problem);
}

std::optional<QString> SnippetEditor::abbreviationWarning() const
{
    const auto overlap = m_form.abbreviationOverlap();
    if (!overlap)
        return std::nullopt;
    return overlapText(*overlap);
}

QString SnippetEditor::overlapText(const SnippetForm::Overlap& overlap)
{
    const QString text = overlap.shorterIsThisOne
        //: Under the abbreviation field; %1 is another snippet's abbreviation, %2 that snippet's name
        ? tr("\u201c%1\u201d (%2) starts with this one, so typing it expands this one.")
        //: Under the abbreviation field; %1 is another snippet's abbreviation, %2 that snippet's name
        : tr("This starts with \u201c%1\u201d (%2), which expands before this one is typed.");
    return text.arg(overlap.abbreviation, overlap.name);
}

// A refusal in red; an overlap, which is allowed, as a plain note in the same place.
void SnippetEditor::showAbbreviationError()
{
    const auto error = abbreviationError();
    const auto message = error ? error : abbreviationWarning();
    m_abbreviationError->setColorRole(error ? &UXColors::destructive : &UXColors::secondaryText);
    m_abbreviationError->setText(message.value_or(QString()));
    m_abbreviationError->setVisible(message.has_value());
}

void SnippetEditor::showGroups()
{
    const QSignalBlocker blocker(m_group);
    m_group->clear();
    m_group->addItem(tr("No Group"), QString());
    int current = 0;
    for (const SnippetGroup& g : m_store.library().groups) {
        m_group->addItem(g.name, g.id);
        if (draft().group && g.id.compare(*draft().group, Qt::CaseInsensitive) == 0)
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
    m_form.setText(plain, rich, pictures);
}

// The user is told, and the text then shows what can be saved; its change report saves it.
void SnippetEditor::showKeptText(const RichText& kept, const PictureBytes& pictures)
{
    m_dialogs.inform(this, PictureLimits::errorMessage(), QString());
    if (SnippetTextView* view = m_controller.textView())
        view->render(kept, pictures, std::nullopt);
}

void SnippetEditor::showTakenUp(const SnippetForm::TakenUp& fields)
{
    if (fields.name)
        showText(m_name, draft().name);
    if (fields.abbreviation)
        showText(m_abbreviation, m_form.typedAbbreviation());
    if (fields.text)
        m_text->reload(initialAttributedText(draft(), m_store));
    showGroups();
    showAbbreviationError();
}

} // namespace zv
