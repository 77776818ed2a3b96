#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace zv {

class RichEditorController;
class SnippetTextView;

// The formatting buttons of the snippet form: seven icon buttons (their titles are tooltips and accessible names)
// and "Plain Text" while the text has formatting. Each moves the keyboard into the text view and runs its action
// there; without a text view they do nothing.
class FormatButtons : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(SnippetTextView&)>;

    struct Button
    {
        QString title;
        QString symbol;
        Action action;
    };
    static std::vector<Button> buttons();

    explicit FormatButtons(RichEditorController& editor, QWidget* parent = nullptr);

    void perform(const Action& action);
    QAbstractButton* plainTextButton() const { return m_plainText; }

private:
    RichEditorController& m_editor;
    QAbstractButton* m_plainText;
};

} // namespace zv
