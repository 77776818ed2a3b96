#include "FormatButtons.h"

#include "RichEditorController.h"
#include "uikit/UXFont.h"
#include "uikit/UXIconButton.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace zv {

std::vector<FormatButtons::Button> FormatButtons::buttons()
{
    return {
        {tr("Bold"), QStringLiteral("bold"), [](SnippetTextView& v) { v.toggleBold(); }},
        {tr("Italic"), QStringLiteral("italic"), [](SnippetTextView& v) { v.toggleItalic(); }},
        {tr("Underline"), QStringLiteral("underline"), [](SnippetTextView& v) { v.toggleUnderline(); }},
        {tr("Link…"), QStringLiteral("link"), [](SnippetTextView& v) { v.showLinkSheet(); }},
        {tr("Bulleted List"), QStringLiteral("list.bullet"), [](SnippetTextView& v) { v.toggleBulletedList(); }},
        {tr("Numbered List"), QStringLiteral("list.number"), [](SnippetTextView& v) { v.toggleNumberedList(); }},
        {tr("Insert Picture…"), QStringLiteral("photo"), [](SnippetTextView& v) { v.choosePicture(); }},
    };
}

FormatButtons::FormatButtons(RichEditorController& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("formatButtons"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const Button& b : buttons()) {
        auto* button = new UXIconButton(b.symbol, 14, &UXColors::text, b.title, this);
        button->setFixedSize(24, 22);
        button->setFocusPolicy(Qt::NoFocus);
        const Action action = b.action;
        connect(button, &QToolButton::clicked, this, [this, action] { perform(action); });
        layout->addWidget(button);
    }
    layout->addSpacing(6);
    auto* plain = new QToolButton(this);
    plain->setObjectName(QStringLiteral("plainTextButton"));
    plain->setAutoRaise(true);
    plain->setText(tr("Plain Text"));
    plain->setFont(UXFont::system(12));
    plain->setFocusPolicy(Qt::NoFocus);
    connect(plain, &QToolButton::clicked, this, [this] { perform([](SnippetTextView& v) { v.confirmPlainText(); }); });
    layout->addWidget(plain);
    m_plainText = plain;
    // Its place stays kept while it is hidden, so that the format buttons do not move when it appears.
    QSizePolicy keepPlace = plain->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    plain->setSizePolicy(keepPlace);
    m_plainText->setVisible(editor.isRich());
    connect(&editor, &RichEditorController::isRichChanged, m_plainText, &QWidget::setVisible);
}

void FormatButtons::perform(const Action& action)
{
    SnippetTextView* view = m_editor.textView();
    if (!view)
        return;
    view->setFocus(Qt::OtherFocusReason);
    action(*view);
}

} // namespace zv
