#pragma once

#include "SearchIndex.h"
#include "library/SnippetLibrary.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class BackgroundQueue;
class Scheduler;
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

    // From a library of `from` snippets on, the index is made away from the main thread: the snippets' fields are
    // copied out a step at a time on `scheduler`, then put in order and indexed on `background`. Until it is ready
    // the last index answers, without the snippets that have moved or gone since (none at all the first time), and
    // resultsChanged() says when it is. Without a queue every index is made at once, on the main thread.
    static constexpr size_t backgroundFrom = 10'000;
    void setBackground(Scheduler* scheduler, BackgroundQueue* background, size_t from = backgroundFrom);
    // Whether an index of the library of now is being made.
    bool isIndexing() const { return bool(m_indexing); }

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

    struct Prepared;
    struct Indexing;
    bool indexesInBackground() const;
    const std::vector<const Snippet*>& preparedResults() const;
    void startIndexing() const;
    void copyStep(const std::shared_ptr<Indexing>& indexing) const;
    void indexingDone(const std::shared_ptr<Indexing>& indexing);

    const SnippetSource& m_library;
    // The library in name order with its fields composed and folded, kept while its generation is the same: a
    // keystroke then only matches, and only among what the previous keystroke found when the query grew.
    mutable SearchIndex m_index;
    mutable std::optional<quint64> m_preparedGeneration;
    // The same made away from the main thread, with the results of its last query as the library's snippets.
    Scheduler* m_scheduler = nullptr;
    BackgroundQueue* m_background = nullptr;
    size_t m_backgroundFrom = backgroundFrom;
    mutable std::shared_ptr<Prepared> m_prepared;
    mutable std::shared_ptr<Indexing> m_indexing;
    mutable std::vector<const Snippet*> m_mapped;
    Sound& m_sound;
    QString m_query;
    std::optional<QString> m_selection;
};

} // namespace zv
