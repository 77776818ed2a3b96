#include "SnippetLibrary.h"

#include "core/Text.h"

#include <QHashFunctions>

namespace zv {

bool operator==(const Snippet& a, const Snippet& b)
{
    return text::equal(a.id, b.id) && text::equal(a.name, b.name) && text::equal(a.abbreviation, b.abbreviation) &&
        text::equal(a.text, b.text) && a.rich == b.rich && text::equal(a.group, b.group) && a.created == b.created &&
        a.modified == b.modified && a.extra == b.extra;
}

size_t Snippet::hash() const
{
    return qHashMulti(0x53, text::hash(id), text::hash(name), text::hash(abbreviation), text::hash(text),
                      rich ? rich->hash() : 3, group ? text::hash(*group) : 5, created, modified,
                      hashJsonObject(extra));
}

bool operator==(const SnippetGroup& a, const SnippetGroup& b)
{
    return text::equal(a.id, b.id) && text::equal(a.name, b.name) && a.modified == b.modified && a.extra == b.extra;
}

size_t SnippetGroup::hash() const
{
    return qHashMulti(0, text::hash(id), text::hash(name), modified, hashJsonObject(extra));
}

bool operator==(const Tombstone& a, const Tombstone& b)
{
    return text::equal(a.id, b.id) && a.modified == b.modified;
}

size_t Tombstone::hash() const
{
    return qHashMulti(0, text::hash(id), modified);
}

bool operator==(const SnippetLibrary& a, const SnippetLibrary& b)
{
    return a.groups == b.groups && a.snippets == b.snippets && a.deleted == b.deleted && a.extra == b.extra &&
        a.unreadGroups == b.unreadGroups && a.unreadSnippets == b.unreadSnippets;
}

const Snippet* SnippetLibrary::snippet(const QString& id) const
{
    for (const Snippet& s : snippets) {
        if (text::sameId(s.id, id))
            return &s;
    }
    return nullptr;
}

const SnippetGroup* SnippetLibrary::group(const QString& id) const
{
    for (const SnippetGroup& g : groups) {
        if (text::sameId(g.id, id))
            return &g;
    }
    return nullptr;
}

} // namespace zv
