#include "SearchModel.h"

#include "core/Text.h"
#include "expansion/SnippetSource.h"
#include "panels/AlertSound.h"
#include "platform/Sound.h"

#include <algorithm>

namespace zv {

SearchModel::SearchModel(const SnippetSource& library, Sound& sound, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_sound(sound)
{ }

const std::vector<const Snippet*>& SearchModel::results() const
{
    if (m_preparedGeneration != m_library.generation()) {
        m_index = SearchIndex(SearchRanking::nameOrder(m_library.snippets()));
        m_preparedGeneration = m_library.generation();
    }
    return m_index.results(m_query);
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
