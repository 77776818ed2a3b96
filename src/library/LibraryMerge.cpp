#include "LibraryMerge.h"

#include "core/Text.h"
#include "library/format/SnippetFileWriter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace zv::LibraryMerge {

namespace {

constexpr double tombstoneLifetime = 90 * 24 * 3600; // seconds

// Qt's string hash is seeded and costly for long ids; these tables live only for one merge, so a plain fast
// hash does.
struct IdHash
{
    size_t operator()(const QString& s) const noexcept
    {
        return std::hash<std::u16string_view> {}(
            std::u16string_view(reinterpret_cast<const char16_t*>(s.constData()), size_t(s.size())));
    }
};
template <typename V> using IdTable = std::unordered_map<QString, V, IdHash>;

// The hash of the lower-cased id, without making the lower-cased text for a plain one: the check at start-up goes
// through every id of the library. Equal under text::sameId, equal hash.
struct LowerIdHash
{
    size_t operator()(const QString* id) const noexcept
    {
        const bool plain = text::isAscii(*id);
        const QString lowered = plain ? QString() : text::lower(*id);
        size_t h = 14695981039346656037ULL;
        for (QChar c : plain ? *id : lowered) {
            const char16_t u = c.unicode();
            h = (h ^ (plain && u >= u'A' && u <= u'Z' ? char16_t(u | 0x20) : u)) * 1099511628211ULL;
        }
        return h;
    }
};
struct SameId
{
    bool operator()(const QString* a, const QString* b) const { return text::sameId(*a, *b); }
};
// Keyed by the ids of items that outlive the table.
template <typename V> using LowerIdTable = std::unordered_map<const QString*, V, LowerIdHash, SameId>;

// Two different versions changed in the same second on two computers: each computer would keep its own, and
// both would write the file back after every poll without ever agreeing. The version with the greater
// encoding wins instead, the same choice on every computer. Equal versions keep the first seen.
template <typename T> bool winsTie(const T& item, const T& current)
{
    if (item.modified != current.modified || item == current)
        return false;
    return SnippetFileWriter::jsonObject(item).toJson(JsonLayout::Compact) >
        SnippetFileWriter::jsonObject(current).toJson(JsonLayout::Compact);
}

// Pairs items by lower-cased id for comparison; the first of a duplicated id stands for it. Holds pointers:
// copying every snippet of a large library cost more than the comparison itself.
template <typename T> IdTable<const T*> byLowerId(const std::vector<T>& items)
{
    IdTable<const T*> table;
    table.reserve(items.size());
    for (const T& item : items)
        table.try_emplace(text::lower(item.id), &item);
    return table;
}

bool sameGroupIgnoringCase(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b || text::equal(text::lower(*a), text::lower(*b));
}

// Equality of two items already paired by lower-cased id; snippets' group ids also compare without case.
bool sameItem(const Snippet& a, const Snippet& b)
{
    return text::equal(a.name, b.name) && text::equal(a.abbreviation, b.abbreviation) && text::equal(a.text, b.text) &&
        a.rich == b.rich && sameGroupIgnoringCase(a.group, b.group) && a.created == b.created &&
        a.modified == b.modified && a.extra == b.extra;
}

bool sameItem(const SnippetGroup& a, const SnippetGroup& b)
{
    return text::equal(a.name, b.name) && a.modified == b.modified && a.extra == b.extra;
}

// The newest version of each id (compared without case), in the order each id first appeared, with the
// lower-cased id computed once: case mapping is the main cost of merging a large library.
template <typename T> struct Winner
{
    QString key;
    const T* item;
    bool fromFile = false;
};

// With the version the file held when memory last took it in: which side changed the item since. Nothing when
// both did (a true conflict, decided by date) or the base does not know the item. A file's version older than
// the base is no edit but a stale copy (another computer wrote its whole library before it saw ours): it never
// wins this way, while a hand edit that kept the date still does. The file holds whole seconds: a base date with a
// fraction is compared as it was written.
template <typename T> std::optional<bool> fileEditWins(const T& memory, const T& file, const T* base)
{
    if (!base)
        return std::nullopt;
    const bool memoryChanged = !sameItem(memory, *base);
    const bool fileChanged = !sameItem(file, *base) && !(file.modified < base->modified.wholeSeconds());
    if (memoryChanged == fileChanged)
        return std::nullopt;
    return fileChanged;
}

template <typename T>
std::vector<Winner<T>> newestById(const std::vector<T>& memory, const std::vector<T>& file,
                                  const IdTable<const T*>* base)
{
    std::vector<Winner<T>> winners;
    IdTable<size_t> slot;
    winners.reserve(memory.size() + file.size());
    slot.reserve(memory.size() + file.size());
    auto consider = [&](const T& item, bool fromFile) {
        QString key = text::lower(item.id);
        const auto [it, added] = slot.try_emplace(key, winners.size());
        if (added) {
            winners.push_back({std::move(key), &item, fromFile});
            return;
        }
        Winner<T>& winner = winners[it->second];
        if (fromFile && !winner.fromFile && base) {
            const auto inBase = base->find(winner.key);
            if (const auto fileWins =
                    fileEditWins(*winner.item, item, inBase == base->end() ? nullptr : inBase->second)) {
                if (*fileWins)
                    winner = {std::move(winner.key), &item, true};
                return;
            }
        }
        if (item.modified > winner.item->modified || winsTie(item, *winner.item)) {
            winner.item = &item;
            winner.fromFile = fromFile;
        }
    };
    for (const T& item : memory)
        consider(item, false);
    for (const T& item : file)
        consider(item, true);
    return winners;
}

// The kept deletions by lower-cased id, in the order they were first seen.
struct TombstoneTable
{
    std::vector<QString> order;
    QHash<QString, Tombstone> byKey;

    void add(const Tombstone& t)
    {
        const QString key = text::lower(t.id);
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            order.push_back(key);
            byKey.insert(key, t);
        } else if (t.modified > it->modified) {
            *it = t;
        }
    }

    const Tombstone* find(const QString& key) const
    {
        auto it = byKey.constFind(key);
        return it == byKey.constEnd() ? nullptr : &*it;
    }
};

TombstoneTable tombstoneTable(const std::vector<Tombstone>& memory, const std::vector<Tombstone>& file)
{
    TombstoneTable table;
    for (const Tombstone& t : memory)
        table.add(t);
    for (const Tombstone& t : file)
        table.add(t);
    return table;
}

// The winners not deleted at or after their last change. `keys`, when given, receives their lower-cased ids.
template <typename T>
std::vector<T> mergeById(const std::vector<T>& memory, const std::vector<T>& file, const TombstoneTable& table,
                         std::vector<QString>* keys = nullptr, const std::vector<T>* base = nullptr)
{
    const IdTable<const T*> baseTable = base ? byLowerId(*base) : IdTable<const T*> {};
    const std::vector<Winner<T>> winners = newestById(memory, file, base ? &baseTable : nullptr);
    std::vector<T> out;
    out.reserve(winners.size());
    if (keys)
        keys->reserve(keys->size() + winners.size());
    for (const Winner<T>& winner : winners) {
        const Tombstone* tombstone = table.find(winner.key);
        if (tombstone && tombstone->modified >= winner.item->modified)
            continue;
        out.push_back(*winner.item);
        if (keys)
            keys->push_back(winner.key);
    }
    return out;
}

template <typename T> bool sameTables(const std::vector<T>& aItems, const std::vector<T>& bItems)
{
    const IdTable<const T*> a = byLowerId(aItems);
    const IdTable<const T*> b = byLowerId(bItems);
    if (a.size() != b.size())
        return false;
    for (const auto& [key, item] : a) {
        auto other = b.find(key);
        if (other == b.end() || !sameItem(*other->second, *item))
            return false;
    }
    return true;
}

QSet<QPair<QString, double>> tombstoneSet(const std::vector<Tombstone>& tombstones)
{
    QSet<QPair<QString, double>> set;
    for (const Tombstone& t : tombstones)
        set.insert({text::lower(t.id), t.modified.seconds});
    return set;
}

} // namespace

SnippetLibrary merge(const SnippetLibrary& memory, const SnippetLibrary& file, Date now, const SnippetLibrary* base)
{
    const TombstoneTable table = tombstoneTable(memory.deleted, file.deleted);
    SnippetLibrary out;
    std::vector<QString> groupKeys;
    std::vector<QString> snippetKeys;
    out.groups = mergeById(memory.groups, file.groups, table, &groupKeys, base ? &base->groups : nullptr);
    out.snippets = mergeById(memory.snippets, file.snippets, table, &snippetKeys, base ? &base->snippets : nullptr);
    // What this version cannot read belongs to the file as it is now.
    out.unreadGroups = file.unreadGroups;
    out.unreadSnippets = file.unreadSnippets;

    const QSet<QString> groupIds(groupKeys.begin(), groupKeys.end());
    QSet<QString> liveIds = groupIds;
    liveIds.reserve(qsizetype(groupKeys.size() + snippetKeys.size()));
    for (const QString& key : snippetKeys)
        liveIds.insert(key);

    for (const QString& key : table.order) {
        const Tombstone& t = table.byKey[key];
        if (liveIds.contains(key) || now.seconds - t.modified.seconds >= tombstoneLifetime)
            continue;
        out.deleted.push_back(t);
    }
    std::stable_sort(out.deleted.begin(), out.deleted.end(),
                     [](const Tombstone& a, const Tombstone& b) { return a.modified < b.modified; });

    out.extra = file.extra;
    for (const auto& [key, value] : memory.extra)
        out.extra.emplace(key, value); // emplace keeps the file's value for a key on both sides

    for (Snippet& s : out.snippets) {
        if (s.group && !groupIds.contains(text::lower(*s.group)))
            s.group.reset();
    }
    return out;
}

bool sameContent(const SnippetLibrary& file, const SnippetLibrary& merged)
{
    return sameTables(file.snippets, merged.snippets) && sameTables(file.groups, merged.groups) &&
        tombstoneSet(file.deleted) == tombstoneSet(merged.deleted);
}

bool isSettled(const SnippetLibrary& file, Date now)
{
    LowerIdTable<bool> live; // the groups and snippets; true for a group
    live.reserve(file.groups.size() + file.snippets.size());
    for (const SnippetGroup& g : file.groups) {
        if (!live.try_emplace(&g.id, true).second)
            return false;
    }
    for (const Snippet& s : file.snippets) {
        if (!live.try_emplace(&s.id, false).second)
            return false;
    }
    for (const Snippet& s : file.snippets) {
        if (!s.group)
            continue;
        const auto group = live.find(&*s.group);
        if (group == live.end() || !group->second)
            return false;
    }
    LowerIdTable<bool> deleted;
    deleted.reserve(file.deleted.size());
    const Tombstone* previous = nullptr;
    for (const Tombstone& t : file.deleted) {
        if (live.count(&t.id) || !deleted.try_emplace(&t.id, true).second)
            return false;
        if (now.seconds - t.modified.seconds >= tombstoneLifetime || (previous && t.modified < previous->modified))
            return false;
        previous = &t;
    }
    return true;
}

} // namespace zv::LibraryMerge
