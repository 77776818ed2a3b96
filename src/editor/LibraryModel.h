#pragma once

#include "LibrarySection.h"
#include "core/NameCollator.h"
#include "library/SnippetLibrary.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

class Dialogs;
class SnippetStore;

// The state of the snippet library page: the sidebar entry shown, the selected snippets, the search text and
// the group whose name is being edited, with the list the page shows and the page's editing commands. It keeps
// no snippets: it reads the store each time and every change goes through the store. Main thread only.
class LibraryModel final : public QObject
{
    Q_OBJECT
public:
    LibraryModel(SnippetStore& store, Dialogs& dialogs, QObject* parent = nullptr);

    SnippetStore& store() const { return m_store; }
    Dialogs& dialogs() const { return m_dialogs; }
    // A Wayland session: snippets typed as abbreviations arrive as plain text, which the editor says.
    bool waylandSession() const { return m_waylandSession; }
    void setWaylandSession(bool wayland) { m_waylandSession = wayland; }

    const std::optional<LibrarySection>& section() const { return m_section; }
    const QSet<QString>& selection() const { return m_selection; }
    const QString& search() const { return m_search; }
    const std::optional<QString>& renaming() const { return m_renaming; }

    // Each setter notifies only when the value really changes.
    void setSection(const std::optional<LibrarySection>& section);
    void setSelection(const QSet<QString>& selection);
    void setSearch(const QString& search);
    void setRenaming(const std::optional<QString>& renaming);
    // The selected snippets that the list shows. A search or another section may hide a selected snippet: it
    // stays selected and comes back with its row, but meanwhile the detail pane and Delete act on these only, so
    // that nothing is edited or deleted unseen.
    QSet<QString> shownSelection() const;
    // With nothing selected, selects the first snippet of the list (as the library shows when it opens).
    void selectFirstWhenNoneSelected();

    // The snippets the list shows, in display order: the section's snippets whose name, abbreviation or text
    // holds the trimmed search, sorted by name as file managers sort file names (stable).
    std::vector<Snippet> visibleSnippets() const;
    // The same as positions in the store's snippet list.
    std::vector<int> visibleIndices() const;
    // Whether the list shows this snippet (its section and the search), and whether the snippet at position `a`
    // of the store's list comes before the one at `b` in the list's order.
    bool shows(const Snippet& snippet) const;
    bool sortsBefore(int a, int b) const;

    // The commands. newSnippet leaves exactly the new snippet selected, with the search cleared, and announces it
    // for its name to be typed; newGroup shows the new group with its name field open. The two deletions ask first
    // (`parent`: the window the alert belongs to); deleteSelected deletes the shown selection.
    void newSnippet();
    void newGroup();
    void deleteSelected(QWidget* parent = nullptr);
    void deleteGroup(const QString& id, QWidget* parent = nullptr);

    static QString trimmedQuery(const QString& search);

Q_SIGNALS:
    void sectionChanged();
    void selectionChanged();
    void searchChanged();
    void renamingChanged();
    // A new snippet was made and selected: its form takes the keyboard in the Name field.
    void snippetMade(const QString& id);

private:
    QString deleteOneQuestion(const QString& id) const;
    const std::vector<int>& sortedIndices() const;
    std::vector<std::pair<QString, QByteArray>> sortKeys(const std::vector<Snippet>& snippets) const;
    void placeUpdatedSnippet() const;
    static bool keyedBefore(const std::vector<std::pair<QString, QByteArray>>& keys, int a, int b);
    bool inSection(const Snippet& snippet) const;
    bool matches(const Snippet& snippet, const QString& query) const;

    SnippetStore& m_store;
    Dialogs& m_dialogs;
    bool m_waylandSession = false;
    std::optional<LibrarySection> m_section = LibrarySection::all();
    QSet<QString> m_selection;
    QString m_search;
    std::optional<QString> m_renaming;

    // The name order depends on the library only: kept until the store's library changes, so that a keystroke
    // in the search field filters without sorting again.
    NameCollator m_collator;
    mutable std::vector<int> m_sorted;
    mutable std::optional<quint64> m_sortedGeneration;
    // The sort key of each snippet's name, by position in the store's list: an edit changes one name, and
    // making the keys of all the others again was most of a keystroke's cost in a large library.
    mutable std::vector<std::pair<QString, QByteArray>> m_sortKeys;
    static constexpr size_t maxRenamedInPlace = 8;
};

} // namespace zv
