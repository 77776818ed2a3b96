#pragma once

#include "SnippetTextView.h"
#include "library/SnippetLibrary.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTextDocument;

namespace zv {

class Dialogs;
class RichEditorController;
class SnippetStore;

// The start text of the editor for a snippet: its rich form with the pictures the store has, or its plain text.
// Pictures the store cannot supply now are kept as stand-ins.
struct InitialText
{
    std::shared_ptr<QTextDocument> document;
    std::vector<MissingPicture> missing;
};
InitialText initialAttributedText(const Snippet& snippet, const SnippetStore& store);

// The snippet's text editor: one SnippetTextView filled with the start text, which reports every change as the
// plain text, the rich form (none without formatting) and the pictures' bytes by file name.
class RichSnippetEditor : public QWidget
{
    Q_OBJECT
public:
    using OnChange =
        std::function<void(const QString& plain, const std::optional<RichText>& rich, const PictureBytes& pictures)>;

    RichSnippetEditor(const InitialText& initial, RichEditorController& controller, Dialogs* dialogs,
                      QWidget* parent = nullptr);

    SnippetTextView* textView() const { return m_view; }
    void setOnChange(OnChange onChange) { m_onChange = std::move(onChange); }
    // Shows another start text (the snippet changed elsewhere); reports nothing.
    void reload(const InitialText& initial);

    // Takes out foreground colours, so that the text follows the appearance's text colour.
    static void applyColourRule(QTextDocument& document);

private:
    void handleTextChange();

    SnippetTextView* m_view;
    RichEditorController& m_controller;
    OnChange m_onChange;
    bool m_handling = false;
};

} // namespace zv
