#pragma once

#include <QWidget>

class QToolButton;

namespace zv {

class LibraryModel;
class UXSearchField;

// The library page's part of the window header: the search field, New Group and New Snippet.
class LibraryToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit LibraryToolbar(LibraryModel& model, QWidget* parent = nullptr);

    UXSearchField* searchField() const { return m_search; }
    QToolButton* newGroupButton() const { return m_newGroup; }
    QToolButton* newSnippetButton() const { return m_newSnippet; }

private:
    UXSearchField* m_search;
    QToolButton* m_newGroup;
    QToolButton* m_newSnippet;
};

} // namespace zv
