#include "SnippetLibrary.h"

#include "core/Text.h"

namespace zv {

namespace {

size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

bool equalOptionalText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || text::equal(*a, *b));
}

} // namespace

bool operator==(const Snippet& a, const Snippet& b)
{
    return text::equal(a.id, b.id) && text::equal(a.name, b.name) && text::equal(a.abbreviation, b.abbreviation) &&
        text::equal(a.text, b.text) && a.rich == b.rich && equalOptionalText(a.group, b.group) &&
        a.created == b.created && a.modified == b.modified && a.extra == b.extra;
}

size_t Snippet::hash() const
{
    size_t h = 0x53;
    for (const QString* s : { &id, &name, &abbreviation, &text })
        h = combine(h, text::hash(*s));
    h = combine(h, rich ? rich->hash() : 3);
    h = combine(h, group ? text::hash(*group) : 5);
    h = combine(h, qHash(created));
    h = combine(h, qHash(modified));
    return combine(h, hashJsonObject(extra));
}

bool operator==(const SnippetGroup& a, const SnippetGroup& b)
{
    return text::equal(a.id, b.id) && text::equal(a.name, b.name) && a.modified == b.modified && a.extra == b.extra;
}

size_t SnippetGroup::hash() const
{
    size_t h = combine(text::hash(id), text::hash(name));
    h = combine(h, qHash(modified));
    return combine(h, hashJsonObject(extra));
}

bool operator==(const Tombstone& a, const Tombstone& b)
{
    return text::equal(a.id, b.id) && a.modified == b.modified;
}

size_t Tombstone::hash() const
{
    return combine(text::hash(id), qHash(modified));
}

bool operator==(const SnippetLibrary& a, const SnippetLibrary& b)
{
    return a.groups == b.groups && a.zivadari == b.zivadari && a.deleted == b.deleted && a.extra == b.extra &&
        a.unreadGroups == b.unreadGroups && a.unreadZivadari == b.unreadZivadari;
}

const Snippet* SnippetLibrary::snippet(const QString& id) const
{
    for (const Snippet& s : zivadari) {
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
