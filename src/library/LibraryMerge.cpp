// Merging the library in memory with the one just read from a shared file.
#include "SnippetLibrary.h"

#include "core/Text.h"

#include <QSet>

#include <algorithm>

namespace zv {

namespace {

    constexpr double tombstoneLifetime = 90 * 24 * 3600; // seconds

    // Two different versions changed in the same second on two computers: each computer would keep its own, and
    // both would write the file back after every poll without ever agreeing. The version with the greater
    // encoding wins instead, the same choice on every computer. Equal versions keep the first seen.
    template<typename T> bool winsTie(const T& item, const T& current)
    {
        if (item.modified != current.modified || item == current)
            return false;
        return item.jsonObject().toJson(JsonLayout::Compact) > current.jsonObject().toJson(JsonLayout::Compact);
    }

    template<typename T>
    std::vector<T> mergeById(const std::vector<T>& memory, const std::vector<T>& file, const SnippetLibrary::TombstoneTable& table)
    {
        std::vector<const T*> winners; // in the order each id first appeared
        QHash<QString, size_t> slot;
        winners.reserve(memory.size() + file.size());
        slot.reserve(qsizetype(memory.size() + file.size()));
        auto consider = [&](const T& item) {
            const QString key = text::lower(item.id);
            auto it = slot.find(key);
            if (it == slot.end()) {
                slot.insert(key, winners.size());
                winners.push_back(&item);
            } else if (item.modified > winners[*it]->modified || winsTie(item, *winners[*it])) {
                winners[*it] = &item;
            }
        };
        for (const T& item : memory)
            consider(item);
        for (const T& item : file)
            consider(item);

        std::vector<T> out;
        out.reserve(winners.size());
        for (const T* item : winners) {
            const Tombstone* tombstone = table.find(text::lower(item->id));
            if (tombstone && tombstone->modified >= item->modified)
                continue; // deleted at or after its last change
            out.push_back(*item);
        }
        return out;
    }

    template<typename T> QHash<QString, T> byLowerId(const std::vector<T>& items, bool lowerGroup)
    {
        QHash<QString, T> table;
        table.reserve(qsizetype(items.size()));
        for (const T& item : items) {
            const QString key = text::lower(item.id);
            if (table.contains(key))
                continue; // the first of a duplicated id stands for it
            T normalized = item;
            normalized.id = key;
            if constexpr (std::is_same_v<T, Snippet>) {
                if (lowerGroup && normalized.group)
                    normalized.group = text::lower(*normalized.group);
            }
            table.insert(key, std::move(normalized));
        }
        return table;
    }

    template<typename T> bool sameTables(const QHash<QString, T>& a, const QHash<QString, T>& b)
    {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !(*other == *it))
                return false;
        }
        return true;
    }

    QSet<QPair<QString, double>> tombstoneSet(const std::vector<Tombstone>& tombstones)
    {
        QSet<QPair<QString, double>> set;
        for (const Tombstone& t : tombstones)
            set.insert({ text::lower(t.id), t.modified.seconds });
        return set;
    }

} // namespace

void SnippetLibrary::TombstoneTable::add(const Tombstone& t)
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

const Tombstone* SnippetLibrary::TombstoneTable::find(const QString& key) const
{
    auto it = byKey.constFind(key);
    return it == byKey.constEnd() ? nullptr : &*it;
}

SnippetLibrary::TombstoneTable SnippetLibrary::tombstoneTable(
    const std::vector<Tombstone>& memory, const std::vector<Tombstone>& file)
{
    TombstoneTable table;
    for (const Tombstone& t : memory)
        table.add(t);
    for (const Tombstone& t : file)
        table.add(t);
    return table;
}

std::vector<SnippetGroup> SnippetLibrary::mergeGroups(
    const std::vector<SnippetGroup>& memory, const std::vector<SnippetGroup>& file, const TombstoneTable& table)
{
    return mergeById(memory, file, table);
}

std::vector<Snippet> SnippetLibrary::mergeZivadari(
    const std::vector<Snippet>& memory, const std::vector<Snippet>& file, const TombstoneTable& table)
{
    return mergeById(memory, file, table);
}

SnippetLibrary SnippetLibrary::merge(const SnippetLibrary& file, Date now) const
{
    const TombstoneTable table = tombstoneTable(deleted, file.deleted);
    SnippetLibrary out;
    out.groups = mergeGroups(groups, file.groups, table);
    out.zivadari = mergeZivadari(zivadari, file.zivadari, table);

    QSet<QString> liveIds;
    QSet<QString> groupIds;
    for (const SnippetGroup& g : out.groups) {
        liveIds.insert(text::lower(g.id));
        groupIds.insert(text::lower(g.id));
    }
    for (const Snippet& s : out.zivadari)
        liveIds.insert(text::lower(s.id));

    for (const QString& key : table.order) {
        const Tombstone& t = table.byKey[key];
        if (liveIds.contains(key) || now.seconds - t.modified.seconds >= tombstoneLifetime)
            continue;
        out.deleted.push_back(t);
    }
    std::stable_sort(out.deleted.begin(), out.deleted.end(),
        [](const Tombstone& a, const Tombstone& b) { return a.modified < b.modified; });

    out.extra = file.extra;
    for (const auto& [key, value] : extra)
        out.extra.emplace(key, value); // emplace keeps the file's value for a key on both sides

    for (Snippet& s : out.zivadari) {
        if (s.group && !groupIds.contains(text::lower(*s.group)))
            s.group.reset();
    }
    return out;
}

bool SnippetLibrary::sameContent(const SnippetLibrary& file, const SnippetLibrary& merged)
{
    return sameTables(byLowerId(file.zivadari, true), byLowerId(merged.zivadari, true))
        && sameTables(byLowerId(file.groups, false), byLowerId(merged.groups, false))
        && tombstoneSet(file.deleted) == tombstoneSet(merged.deleted);
}

} // namespace zv
