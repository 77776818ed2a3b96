#include "RichSnippetEditor.h"

#include "RichEditorController.h"
#include "library/RichTextQt.h"
#include "library/SnippetPictures.h"
#include "library/SnippetStore.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zv {

InitialText initialAttributedText(const Snippet& snippet, const SnippetStore& store)
{
    InitialText initial;
    if (!snippet.rich) {
        initial.document = std::make_shared<QTextDocument>();
        initial.document->setDefaultFont(editorBaseFont());
        QTextCursor cursor(initial.document.get());
        QTextCharFormat format;
        format.setFont(editorBaseFont());
        cursor.insertText(snippet.text, format);
        return initial;
    }
    PictureBytes bytes = store.pictures().pictureData(snippet.rich->pictures);
    for (const auto& [name, picture] : snippet.rich->pictures) {
        if (bytes.count(name))
            continue;
        std::optional<qint64> width;
        std::optional<qint64> height;
        for (const RichText::Paragraph& p : snippet.rich->paragraphs) {
            for (const RichText::Run& run : p.runs) {
                if (run.picture == name && !width && !height) {
                    width = run.width;
                    height = run.height;
                }
            }
        }
        MissingPicture missing = MissingPicture::make(name, picture, width, height);
        bytes[name] = missing.standIn;
        initial.missing.push_back(std::move(missing));
    }
    initial.document = RichTextQt::attributedString(snippet.rich->paragraphs, editorBaseFont(), bytes);
    return initial;
}

RichSnippetEditor::RichSnippetEditor(const InitialText& initial, RichEditorController& controller, Dialogs* dialogs,
                                     QWidget* parent)
    : QWidget(parent)
    , m_view(new SnippetTextView(this))
    , m_controller(controller)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addWidget(m_view);
    m_view->setDialogs(dialogs);
    reload(initial);
    controller.setTextView(m_view);
    connect(m_view, &QTextEdit::textChanged, this, &RichSnippetEditor::handleTextChange);
}

void RichSnippetEditor::reload(const InitialText& initial)
{
    m_handling = true;
    m_view->setMissingPictures(initial.missing);
    if (initial.document)
        m_view->load(*initial.document);
    applyColourRule(*m_view->document());
    m_view->document()->clearUndoRedoStacks();
    m_controller.setRich(RichText::hasFormatting(m_view->richText().rich.paragraphs));
    m_handling = false;
}

void RichSnippetEditor::applyColourRule(QTextDocument& document)
{
    std::vector<std::pair<int, int>> coloured;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().hasProperty(QTextFormat::ForegroundBrush))
                coloured.emplace_back(fragment.position(), fragment.position() + fragment.length());
        }
    }
    if (coloured.empty())
        return;
    QTextCursor edit(&document);
    edit.joinPreviousEditBlock();
    for (const auto& [start, end] : coloured) {
        QTextCursor range(&document);
        range.setPosition(start);
        range.setPosition(end, QTextCursor::KeepAnchor);
        // A fragment has one format: that of its first character.
        QTextCursor first(&document);
        first.setPosition(start + 1);
        QTextCharFormat format = first.charFormat();
        format.clearForeground();
        range.setCharFormat(format);
    }
    edit.endEditBlock();
}

void RichSnippetEditor::handleTextChange()
{
    if (m_handling)
        return;
    m_handling = true;
    applyColourRule(*m_view->document());
    m_view->repairListMarkers();
    const RichTextWithPictures reading = m_view->richText();
    const bool rich = RichText::hasFormatting(reading.rich.paragraphs);
    const QString plain = RichText::plainText(reading.rich.paragraphs);
    m_controller.setRich(rich);
    m_handling = false;
    if (m_onChange) {
        if (rich)
            m_onChange(plain, reading.rich, reading.pictureData);
        else
            m_onChange(plain, std::nullopt, {});
    }
}

} // namespace zv
