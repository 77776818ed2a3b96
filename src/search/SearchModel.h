#pragma once

#include "SearchIndex.h"
#include "library/SnippetLibrary.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class SnippetSource;
class Sound;

// The state behind the search panel: the typed query, the selected snippet, and what happens when one is chosen.
// Results are ranked anew from the current library on every call, so a library changed while the panel is open
// shows at once; a selected id that is no longer among them counts as no selection.
class SearchModel : public QObject
{
    Q_OBJECT
public:
    SearchModel(const SnippetSource& library, Sound& sound, QObject* parent = nullptr);

    QString query() const { return m_query; }
    std::optional<QString> selection() const { return m_selection; }

    // Point into the library: use them before it changes, and before the next call.
    const std::vector<const Snippet*>& results() const;

    // Stores the query and selects the best match (none when nothing matches).
    void setQuery(const QString& query);
    void setSelection(const std::optional<QString>& id);
    // Each showing of the panel: empty query, first snippet by name selected.
    void reset();
    // Return: the selected result, or the first one, is announced by insertRequested; with no result at all the
    // alert sounds.
    void insertSelection();
    // The arrow keys: one result down or up, staying at the ends; from no selection both go to the first.
    void moveDown();
    void moveUp();
    // The library changed while the panel may be open: the results are ranked again and shown, the selected
    // snippet stays selected where it is still among them, else the first one is, so the row shown selected is
    // the one Return inserts.
    void libraryChanged();

Q_SIGNALS:
    void insertRequested(const zv::Snippet& snippet);
    void queryChanged();
    void selectionChanged();
    // The results changed without a new query.
    void resultsChanged();

private:
    void selectFirst(const std::vector<const Snippet*>& results);
    std::optional<size_t> selectedIndex(const std::vector<const Snippet*>& results) const;
    void move(int step);

    const SnippetSource& m_library;
    // The library in name order with its fields composed and folded, kept while its generation is the same: a
    // keystroke then only matches, and only among what the previous keystroke found when the query grew.
    mutable SearchIndex m_index;
    mutable std::optional<quint64> m_preparedGeneration;
    Sound& m_sound;
    QString m_query;
    std::optional<QString> m_selection;
};

} // namespace zv
