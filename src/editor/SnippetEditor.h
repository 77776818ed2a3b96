#pragma once

#include "RichEditorController.h"
#include "library/AbbreviationRules.h"
#include "library/SnippetLibrary.h"
#include "library/SnippetStore.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace zv {

class Dialogs;
class RichSnippetEditor;
class UXLabel;

// The form of the one selected snippet: name, abbreviation (adopted only while valid, with its problem shown under
// it), group and the rich text, each change saved at once. A save writes only the field the user changed, onto
// the snippet as the store holds it now, and the form takes up what others change (a move, an import, a merge
// of another computer's edit) while it is shown, so neither undoes the other.
class SnippetEditor : public QWidget
{
    Q_OBJECT
public:
    enum class Field { Name, Abbreviation, Group, Text };

    SnippetEditor(const Snippet& snippet, SnippetStore& store, Dialogs& dialogs, QWidget* parent = nullptr);

    const QString& snippetId() const { return m_draft.id; }
    const Snippet& draft() const { return m_draft; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* abbreviationField() const { return m_abbreviation; }
    UXLabel* abbreviationErrorLabel() const { return m_abbreviationError; }
    QComboBox* groupPicker() const { return m_group; }
    QToolButton* insertButton() const { return m_insert; }
    RichSnippetEditor* textEditor() const { return m_text; }
    RichEditorController& controller() { return m_controller; }

    // The message under the abbreviation field for its current text, or none.
    std::optional<QString> abbreviationError() const;
    static QString problemText(const AbbreviationProblem& problem);

    static const QStringList& tokens();
    QString insertMenuTitle(const QString& token) const;
    void insertToken(const QString& token);

    // The text editor's report of a change.
    void textChanged(const QString& plain, const std::optional<RichText>& rich, const PictureBytes& pictures);

private:
    QWidget* makeFieldsGroup();
    QWidget* makeTextGroup(Dialogs& dialogs);
    void abbreviationChanged(const QString& text);
    void showAbbreviationError();
    void showGroups();
    void save(Field field);
    bool storePictures();
    void takeUpStoredSnippet();

    SnippetStore& m_store;
    Dialogs& m_dialogs;
    Snippet m_draft;
    PictureBytes m_pictureFiles;
    RichEditorController m_controller;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_abbreviation = nullptr;
    UXLabel* m_abbreviationError = nullptr;
    QComboBox* m_group = nullptr;
    QToolButton* m_insert = nullptr;
    RichSnippetEditor* m_text = nullptr;
    bool m_saving = false;
    bool m_showing = false;
};

} // namespace zv
