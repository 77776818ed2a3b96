#include "SearchModel.h"

#include "core/BackgroundQueue.h"
#include "core/Scheduler.h"
#include "core/Text.h"
#include "expansion/SnippetSource.h"
#include "panels/AlertSound.h"
#include "platform/Sound.h"

#include <QPointer>

#include <algorithm>

namespace zv {

SearchModel::SearchModel(const SnippetSource& library, Sound& sound, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_sound(sound)
{ }

namespace {
// The snippets' fields copied out per turn of the event loop: a few milliseconds.
constexpr size_t copiedPerStep = 5'000;
} // namespace

// An index made away from the main thread and the fields it points into.
struct SearchModel::Prepared
{
    quint64 generation = 0;
    std::vector<SearchEntry> entries;
    SearchIndexOf<SearchEntry> index;
    // Its last results as the library's snippets, for this query and generation.
    QString mappedQuery;
    std::optional<quint64> mappedGeneration;
};

struct SearchModel::Indexing
{
    quint64 generation = 0;
    size_t copied = 0;
    std::shared_ptr<Prepared> prepared;
};

void SearchModel::setBackground(Scheduler* scheduler, BackgroundQueue* background, size_t from)
{
    m_scheduler = scheduler;
    m_background = background;
    m_backgroundFrom = from;
}

bool SearchModel::indexesInBackground() const
{
    return m_scheduler && m_background && m_library.snippets().size() >= m_backgroundFrom;
}

const std::vector<const Snippet*>& SearchModel::results() const
{
    if (indexesInBackground()) {
        if (!m_prepared || m_prepared->generation != m_library.generation())
            startIndexing();
        return preparedResults();
    }
    m_prepared.reset();
    m_indexing.reset();
    if (m_preparedGeneration != m_library.generation()) {
        m_index = SearchIndex(SearchRanking::nameOrder(m_library.snippets()));
        m_preparedGeneration = m_library.generation();
    }
    return m_index.results(m_query);
}

// The prepared index's results as the library's snippets. While it is of an earlier library, a snippet counts only
// where it still stands at its place.
const std::vector<const Snippet*>& SearchModel::preparedResults() const
{
    if (!m_prepared) {
        m_mapped.clear();
        return m_mapped;
    }
    Prepared& prepared = *m_prepared;
    const quint64 generation = m_library.generation();
    if (prepared.mappedGeneration == generation && prepared.mappedQuery == m_query)
        return m_mapped;
    const std::vector<Snippet>& snippets = m_library.snippets();
    const bool current = prepared.generation == generation;
    m_mapped.clear();
    for (const SearchEntry* entry : prepared.index.results(m_query)) {
        if (entry->place < snippets.size() && (current || snippets[entry->place].id == entry->id))
            m_mapped.push_back(&snippets[entry->place]);
    }
    prepared.mappedGeneration = generation;
    prepared.mappedQuery = m_query;
    return m_mapped;
}

// Room for the fields is made on the worker (a large library's copy would fault in fresh pages here), the fields
// copied here a step at a time, and put in order and indexed on the worker again.
void SearchModel::startIndexing() const
{
    const quint64 generation = m_library.generation();
    if (m_indexing && m_indexing->generation == generation)
        return;
    auto indexing = std::make_shared<Indexing>();
    indexing->generation = generation;
    indexing->prepared = std::make_shared<Prepared>();
    indexing->prepared->generation = generation;
    m_indexing = indexing;
    const size_t count = m_library.snippets().size();
    m_background->run([indexing, count] { indexing->prepared->entries.resize(count); },
                      [model = QPointer(const_cast<SearchModel*>(this)), indexing] {
                          if (model)
                              model->copyStep(indexing);
                      });
}

void SearchModel::copyStep(const std::shared_ptr<Indexing>& indexing) const
{
    if (indexing != m_indexing)
        return;
    const std::vector<Snippet>& snippets = m_library.snippets();
    std::vector<SearchEntry>& entries = indexing->prepared->entries;
    if (m_library.generation() != indexing->generation || snippets.size() != entries.size()) {
        // Changed while it was copied: begun again from the library of now.
        m_indexing.reset();
        startIndexing();
        return;
    }
    const size_t end = std::min(entries.size(), indexing->copied + copiedPerStep);
    for (size_t i = indexing->copied; i < end; ++i) {
        const Snippet& s = snippets[i];
        entries[i] = SearchEntry {s.id, s.abbreviation, s.name, s.text, quint32(i)};
    }
    indexing->copied = end;
    auto model = QPointer(const_cast<SearchModel*>(this));
    if (end < entries.size()) {
        m_scheduler->after(0, [model, indexing] {
            if (model)
                model->copyStep(indexing);
        });
        return;
    }
    m_background->run(
        [prepared = indexing->prepared] {
            prepared->index = SearchIndexOf<SearchEntry>(SearchRanking::nameOrder(prepared->entries));
        },
        [model, indexing] {
            if (model)
                model->indexingDone(indexing);
        });
}

void SearchModel::indexingDone(const std::shared_ptr<Indexing>& indexing)
{
    if (indexing != m_indexing)
        return;
    m_indexing.reset();
    // The last index lets go of a million texts: that is done beside the main thread too.
    if (std::shared_ptr<Prepared> last = std::exchange(m_prepared, indexing->prepared))
        m_background->run([last = std::move(last)]() mutable { last.reset(); }, {});
    libraryChanged();
}

void SearchModel::setQuery(const QString& query)
{
    if (m_query != query) {
        m_query = query;
        Q_EMIT queryChanged();
    }
    selectFirst(results());
}

void SearchModel::setSelection(const std::optional<QString>& id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

void SearchModel::selectFirst(const std::vector<const Snippet*>& results)
{
    setSelection(results.empty() ? std::nullopt : std::optional<QString>(results.front()->id));
}

void SearchModel::reset()
{
    setQuery(QString());
    selectFirst(results());
}

std::optional<size_t> SearchModel::selectedIndex(const std::vector<const Snippet*>& results) const
{
    if (!m_selection)
        return std::nullopt;
    const auto it = std::find_if(results.cbegin(), results.cend(),
                                 [this](const Snippet* s) { return text::sameId(s->id, *m_selection); });
    if (it == results.cend())
        return std::nullopt;
    return size_t(it - results.cbegin());
}

void SearchModel::insertSelection()
{
    const std::vector<const Snippet*>& found = results();
    const std::optional<size_t> index = selectedIndex(found);
    if (found.empty()) {
        m_sound.play(alertSoundName);
        return;
    }
    // A copy: the action may change the library the results point into.
    const Snippet chosen = *found[index.value_or(0)];
    Q_EMIT insertRequested(chosen);
}

void SearchModel::libraryChanged()
{
    const std::vector<const Snippet*>& found = results();
    if (!selectedIndex(found))
        selectFirst(found);
    Q_EMIT resultsChanged();
}

void SearchModel::moveDown()
{
    move(+1);
}

void SearchModel::moveUp()
{
    move(-1);
}

void SearchModel::move(int step)
{
    const std::vector<const Snippet*>& found = results();
    if (found.empty())
        return;
    const std::optional<size_t> index = selectedIndex(found);
    const qsizetype target =
        index ? std::clamp<qsizetype>(qsizetype(*index) + step, 0, qsizetype(found.size()) - 1) : 0;
    setSelection(found[size_t(target)]->id);
}

} // namespace zv
