#include "LibraryModel.h"

#include "SnippetListModel.h"

#include "library/SnippetStore.h"
#include "uikit/Dialogs.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace zv {

namespace {

bool sameIdIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString deleteTitle()
{
    return LibraryModel::tr("Delete");
}

QString cantBeUndone()
{
    return LibraryModel::tr("This can't be undone.");
}

} // namespace

LibraryModel::LibraryModel(SnippetStore& store, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_dialogs(dialogs)
{ }

void LibraryModel::setSection(const std::optional<LibrarySection>& section)
{
    if (m_section == section)
        return;
    m_section = section;
    Q_EMIT sectionChanged();
}

void LibraryModel::setSelection(const QSet<QString>& selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

QSet<QString> LibraryModel::shownSelection() const
{
    QSet<QString> shown;
    for (const QString& id : m_selection) {
        const std::optional<Snippet> snippet = m_store.snippet(id);
        if (snippet && shows(*snippet))
            shown.insert(id);
    }
    return shown;
}

void LibraryModel::selectFirstWhenNoneSelected()
{
    if (!m_selection.isEmpty())
        return;
    const std::vector<int> visible = visibleIndices();
    if (!visible.empty())
        setSelection({m_store.library().snippets[size_t(visible.front())].id});
}

void LibraryModel::setSearch(const QString& search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT searchChanged();
}

void LibraryModel::setRenaming(const std::optional<QString>& renaming)
{
    if (m_renaming == renaming)
        return;
    m_renaming = renaming;
    Q_EMIT renamingChanged();
}

QString LibraryModel::trimmedQuery(const QString& search)
{
    // Spaces and tabs only: a line break typed into the field stays part of the query.
    qsizetype start = 0;
    qsizetype end = search.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(search[start]))
        ++start;
    while (end > start && blank(search[end - 1]))
        --end;
    return search.mid(start, end - start);
}

const std::vector<int>& LibraryModel::sortedIndices() const
{
    if (m_sortedGeneration == m_store.generation())
        return m_sorted;
    const std::vector<Snippet>& snippets = m_store.library().snippets;
    if (m_sortedGeneration && m_store.onlyUpdatedSince(*m_sortedGeneration) && m_sortKeys.size() == snippets.size()) {
        placeUpdatedSnippet();
        m_sortedGeneration = m_store.generation();
        return m_sorted;
    }
    std::vector<std::pair<QString, QByteArray>> keys = sortKeys(snippets);
    // The stable sort orders by key, then by position: that order, kept up by moving the few renamed snippets.
    const auto before = [&keys](int a, int b) { return keyedBefore(keys, a, b); };
    std::vector<int> renamed;
    if (keys.size() == m_sortKeys.size() && m_sorted.size() == keys.size()) {
        for (size_t i = 0; i < keys.size() && renamed.size() <= maxRenamedInPlace; ++i) {
            if (keys[i].second != m_sortKeys[i].second)
                renamed.push_back(int(i));
        }
    }
    if (m_sorted.size() == keys.size() && renamed.size() <= maxRenamedInPlace) {
        std::erase_if(m_sorted, [&](int i) { return std::find(renamed.begin(), renamed.end(), i) != renamed.end(); });
        for (int i : renamed)
            m_sorted.insert(std::lower_bound(m_sorted.begin(), m_sorted.end(), i, before), i);
    } else {
        m_sorted.resize(snippets.size());
        std::iota(m_sorted.begin(), m_sorted.end(), 0);
        std::sort(m_sorted.begin(), m_sorted.end(), before);
    }
    m_sortKeys = std::move(keys);
    m_sortedGeneration = m_store.generation();
    return m_sorted;
}

bool LibraryModel::keyedBefore(const std::vector<std::pair<QString, QByteArray>>& keys, int a, int b)
{
    const QByteArray& x = keys[size_t(a)].second;
    const QByteArray& y = keys[size_t(b)].second;
    return x < y || (x == y && a < b);
}

bool LibraryModel::sortsBefore(int a, int b) const
{
    sortedIndices();
    return keyedBefore(m_sortKeys, a, b);
}

// One snippet replaced in place: only its own key and place can change.
void LibraryModel::placeUpdatedSnippet() const
{
    const int index = int(m_store.lastUpdate().index);
    const QString& name = m_store.library().snippets[size_t(index)].name;
    auto& key = m_sortKeys[size_t(index)];
    if (key.first == name)
        return;
    key = {name, m_collator.sortKey(name)};
    std::erase(m_sorted, index);
    const auto before = [this](int a, int b) { return keyedBefore(m_sortKeys, a, b); };
    m_sorted.insert(std::lower_bound(m_sorted.begin(), m_sorted.end(), index, before), index);
}

// The keys of the last sort serve again where the name at a position is unchanged, or moved with its snippet.
std::vector<std::pair<QString, QByteArray>> LibraryModel::sortKeys(const std::vector<Snippet>& snippets) const
{
    std::vector<std::pair<QString, QByteArray>> keys;
    keys.reserve(snippets.size());
    // Snippets added or removed shift the positions: then the old keys are found by name.
    QHash<QString, QByteArray> byName;
    if (snippets.size() != m_sortKeys.size()) {
        byName.reserve(qsizetype(m_sortKeys.size()));
        for (const auto& [name, key] : m_sortKeys)
            byName.insert(name, key);
    }
    for (size_t i = 0; i < snippets.size(); ++i) {
        const QString& name = snippets[i].name;
        if (i < m_sortKeys.size() && m_sortKeys[i].first == name) {
            keys.emplace_back(name, m_sortKeys[i].second);
            continue;
        }
        const auto known = byName.constFind(name);
        keys.emplace_back(name, known != byName.constEnd() ? *known : m_collator.sortKey(name));
    }
    return keys;
}

bool LibraryModel::inSection(const Snippet& snippet) const
{
    if (!m_section || !m_section->isGroup())
        return true;
    return snippet.group && sameIdIgnoringCase(*snippet.group, m_section->groupId);
}

bool LibraryModel::matches(const Snippet& s, const QString& query) const
{
    if (!inSection(s))
        return false;
    return query.isEmpty() || s.name.contains(query, Qt::CaseInsensitive) ||
        s.abbreviation.contains(query, Qt::CaseInsensitive) || s.text.contains(query, Qt::CaseInsensitive);
}

bool LibraryModel::shows(const Snippet& snippet) const
{
    return matches(snippet, trimmedQuery(m_search));
}

std::vector<int> LibraryModel::visibleIndices() const
{
    const std::vector<Snippet>& snippets = m_store.library().snippets;
    const QString query = trimmedQuery(m_search);
    std::vector<int> result;
    result.reserve(snippets.size());
    // Filtering the sorted order gives the same list as sorting the filtered one, since the sort is stable.
    for (int i : sortedIndices()) {
        if (matches(snippets[size_t(i)], query))
            result.push_back(i);
    }
    return result;
}

std::vector<Snippet> LibraryModel::visibleSnippets() const
{
    const std::vector<Snippet>& snippets = m_store.library().snippets;
    std::vector<Snippet> result;
    for (int i : visibleIndices())
        result.push_back(snippets[size_t(i)]);
    return result;
}

void LibraryModel::newSnippet()
{
    std::optional<QString> group;
    if (m_section && m_section->isGroup())
        group = m_section->groupId;
    const Snippet snippet = m_store.addSnippet(group);
    setSearch(QString());
    setSelection({snippet.id});
    Q_EMIT snippetMade(snippet.id);
}

void LibraryModel::newGroup()
{
    const SnippetGroup group = m_store.addGroup(tr("New Group"));
    setSection(LibrarySection::group(group.id));
    setRenaming(group.id);
}

void LibraryModel::deleteSelected(QWidget* parent)
{
    const QSet<QString> shown = shownSelection();
    if (shown.isEmpty())
        return;
    Confirmation question;
    question.message =
        shown.size() == 1 ? deleteOneQuestion(*shown.begin()) : tr("Delete %n snippets?", nullptr, int(shown.size()));
    question.informativeText = cantBeUndone();
    question.confirmTitle = deleteTitle();
    question.cancelTitle = tr("Cancel");
    question.destructive = true;
    if (!m_dialogs.confirm(parent, question))
        return;
    m_store.deleteSnippets(shown);
    setSelection({});
}

// Names the snippet as the list shows it, so that the user sees which one goes before saying yes.
QString LibraryModel::deleteOneQuestion(const QString& id) const
{
    const SnippetLibrary& library = m_store.library();
    const auto snippet = std::find_if(library.snippets.begin(), library.snippets.end(),
                                      [&](const Snippet& s) { return sameIdIgnoringCase(s.id, id); });
    if (snippet == library.snippets.end())
        return tr("Delete this snippet?");
    return tr("Delete the snippet \u201c%1\u201d?").arg(SnippetListModel::rowTitle(*snippet));
}

void LibraryModel::deleteGroup(const QString& id, QWidget* parent)
{
    const SnippetLibrary& library = m_store.library();
    QString name;
    const auto group = std::find_if(library.groups.begin(), library.groups.end(),
                                    [&](const SnippetGroup& g) { return sameIdIgnoringCase(g.id, id); });
    if (group != library.groups.end())
        name = group->name;
    const auto count = std::count_if(library.snippets.begin(), library.snippets.end(),
                                     [&](const Snippet& s) { return s.group && sameIdIgnoringCase(*s.group, id); });

    Confirmation question;
    question.message = tr("Delete the group \u201c%1\u201d?").arg(name);
    question.informativeText = count > 0
        ? tr("The %n snippets in it are deleted too. This can't be undone.", nullptr, int(count))
        : cantBeUndone();
    question.confirmTitle = deleteTitle();
    question.cancelTitle = tr("Cancel");
    question.destructive = true;
    if (!m_dialogs.confirm(parent, question))
        return;
    if (m_section && m_section->isGroup() && sameIdIgnoringCase(m_section->groupId, id))
        setSection(LibrarySection::all());
    m_store.deleteGroup(id);
}

} // namespace zv
