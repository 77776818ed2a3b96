#pragma once

#include "RichEditorController.h"
#include "SnippetForm.h"
#include "library/SnippetStore.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace zv {

class Dialogs;
class RichSnippetEditor;
class UXLabel;

// The form of the one selected snippet, a view over its SnippetForm: name, abbreviation (with its problem shown
// under it), group and the rich text. Each edit goes to the form, which saves it; what the form takes up from
// the store is shown again.
class SnippetEditor : public QWidget
{
    Q_OBJECT
public:
    SnippetEditor(const Snippet& snippet, SnippetStore& store, Dialogs& dialogs, QWidget* parent = nullptr);

    SnippetForm& form() { return m_form; }
    const QString& snippetId() const { return m_form.snippetId(); }
    const Snippet& draft() const { return m_form.draft(); }
    QLineEdit* nameField() const { return m_name; }

    // The message under the abbreviation field for its current text, or none.
    std::optional<QString> abbreviationError() const;
    static QString problemText(const AbbreviationProblem& problem);
    // The note under the text on how formatting and pictures arrive; in a Wayland session an abbreviation inserts
    // plain text (an input method commits text alone) and only pasting keeps them.
    static QString richTextNote(bool waylandSession);
    void setWaylandSession(bool wayland);
    // The note shown in its place for an acceptable abbreviation that overlaps another one, or none.
    std::optional<QString> abbreviationWarning() const;
    static QString overlapText(const SnippetForm::Overlap& overlap);

    static const QStringList& tokens();
    QString insertMenuTitle(const QString& token) const;
    void insertToken(const QString& token);

    // The text editor's report of a change.
    void textChanged(const QString& plain, const std::optional<RichText>& rich, const PictureBytes& pictures);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeFieldsGroup();
    // The abbreviation's example follows the prefix, which changes on another page of the window.
    void showAbbreviationExample();
    QWidget* makeTextGroup(Dialogs& dialogs);
    void showAbbreviationError();
    void showGroups();
    void showTakenUp(const SnippetForm::TakenUp& fields);
    void showKeptText(const RichText& kept, const PictureBytes& pictures);

    SnippetStore& m_store;
    Dialogs& m_dialogs;
    SnippetForm m_form;
    RichEditorController m_controller;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_abbreviation = nullptr;
    UXLabel* m_abbreviationError = nullptr;
    UXLabel* m_richTextNote = nullptr;
    QComboBox* m_group = nullptr;
    RichSnippetEditor* m_text = nullptr;
};

} // namespace zv
