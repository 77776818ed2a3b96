#include "SearchInsertion.h"

#include "expansion/ExpansionPipeline.h"
#include "expansion/InputMethodInsertion.h"
#include "library/Placeholders.h"
#include "platform/Accessibility.h"
#include "platform/Pasteboard.h"

#include <algorithm>

namespace zv {

SearchInsertion::SearchInsertion(ExpansionPipeline& pipeline, const Accessibility& accessibility,
                                 Pasteboard& pasteboard, SnippetExpansion expansion,
                                 std::function<void()> askForPermission, InputMethodInsertion* inputMethod)
    : m_pipeline(pipeline)
    , m_accessibility(accessibility)
    , m_pasteboard(pasteboard)
    , m_expansion(std::move(expansion))
    , m_askForPermission(std::move(askForPermission))
    , m_inputMethod(inputMethod)
{ }

void SearchInsertion::insert(const Snippet& snippet)
{
    if (m_accessibility.isTrusted()) {
        m_pipeline.insertSnippetWithEffect(snippet, ExpansionPipeline::searchPanelDelay);
        return;
    }
    if (m_inputMethod && m_inputMethod->isAvailable()) {
        m_inputMethod->insertSnippet(snippet);
        return;
    }
    putOnPasteboard(snippet);
    if (m_askForPermission)
        m_askForPermission();
}

void SearchInsertion::putOnPasteboard(const Snippet& snippet)
{
    const std::optional<QString> clipboard = m_pasteboard.string();
    const bool concealed = clipboard && clipboardIsConcealed() && usesClipboard(snippet);
    m_pasteboard.clear();
    PasteboardItem item;
    if (snippet.rich)
        item = m_expansion.expandRich(*snippet.rich, clipboard).item;
    else
        item.insert(pasteboard_type::PlainText, m_expansion.expandText(snippet.text, clipboard).text.toUtf8());
    if (concealed)
        item.insert(pasteboard_type::Concealed, QByteArray());
    m_pasteboard.write({item});
}

bool SearchInsertion::clipboardIsConcealed() const
{
    const QList<PasteboardItem> items = m_pasteboard.items();
    return std::any_of(items.cbegin(), items.cend(),
                       [](const PasteboardItem& item) { return item.contains(pasteboard_type::Concealed); });
}

bool SearchInsertion::usesClipboard(const Snippet& snippet)
{
    // A rich snippet's plain text holds the same placeholders as its runs.
    static const QString token = QStringLiteral("{clipboard}");
    const Placeholders::Context probe;
    for (const Placeholders::Piece& piece : Placeholders::tokenize(snippet.text, probe)) {
        const auto* value = std::get_if<Placeholders::Value>(&piece);
        if (value && QStringView(snippet.text).mid(value->tokenStart).startsWith(token))
            return true;
    }
    return false;
}

} // namespace zv
