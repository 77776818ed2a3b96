#pragma once

#include "library/SnippetLibrary.h"
#include "uikit/UXPanelView.h"

namespace zv {

class SearchModel;
class SearchResultRows;
class SnippetSource;

// The search panel's content: the query field, the ranked snippets as two-line rows (title, one-line preview,
// abbreviation tag), or a message when there is nothing to show, and a footer with a hint and a way to the
// library. Everything it shows and does goes through the search model.
class SearchView : public UXPanelView
{
    Q_OBJECT
public:
    static constexpr QSize size {520, 360};

    SearchView(SearchModel& model, const SnippetSource& library, QWidget* parent = nullptr);

    // Shows the model as it is now: the query, the results for it and the selection.
    void refresh();

    static QString noMatchesText();
    static QString emptyLibraryText();
    // A result row's lines: the name, or the abbreviation for a nameless snippet; the text on one line.
    static QString titleOf(const Snippet& snippet);
    static QString previewOf(const Snippet& snippet);

Q_SIGNALS:
    // A snippet to insert (a double-click on its row); the panel to hide; the library window to open.
    void insertRequested(const zv::Snippet& snippet);
    void closeRequested();
    void libraryRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The list only as tall as the whole rows that fit, so that its last row is never cut.
    void fitWholeRows();
    void showSelection();
    void openLibrary();
    void insertRow(int row);

    SearchModel& m_model;
    const SnippetSource& m_library;
    SearchResultRows* m_rows;
};

} // namespace zv
