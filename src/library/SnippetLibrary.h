#pragma once

#include "RichText.h"
#include "core/Date.h"
#include "core/JsonValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace zv {

struct Snippet
{
    QString id;
    QString name;
    QString abbreviation;
    QString text; // always present, also for a rich snippet
    std::optional<RichText> rich;
    std::optional<QString> group;
    Date created;
    Date modified;
    JsonObject extra; // members this version does not interpret, written back unchanged

    friend bool operator==(const Snippet& a, const Snippet& b);
    size_t hash() const;
};

struct SnippetGroup
{
    QString id;
    QString name;
    Date modified;
    JsonObject extra;

    friend bool operator==(const SnippetGroup& a, const SnippetGroup& b);
    size_t hash() const;
};

// The record of a deletion, so that a merge with an older copy does not bring the item back.
struct Tombstone
{
    QString id;
    Date modified;

    friend bool operator==(const Tombstone& a, const Tombstone& b);
    size_t hash() const;
};

// The in-memory form of one snippet file. A plain value: copies share nothing. format/SnippetFileReader reads it
// from a file and format/SnippetFileWriter writes it; LibraryMerge merges two.
struct SnippetLibrary
{
    std::vector<SnippetGroup> groups;
    std::vector<Snippet> snippets;
    std::vector<Tombstone> deleted;
    JsonObject extra;
    // Elements of the file's "groups" and "zivadari" that this version cannot read (no object, no text id):
    // written back as they are, after the readable ones, so that nothing in them is lost.
    JsonArray unreadGroups;
    JsonArray unreadSnippets;

    friend bool operator==(const SnippetLibrary& a, const SnippetLibrary& b);
    bool isEmpty() const
    {
        return groups.empty() && snippets.empty() && deleted.empty() && extra.empty() && unreadGroups.empty() &&
            unreadSnippets.empty();
    }

    const Snippet* snippet(const QString& id) const;
    const SnippetGroup* group(const QString& id) const;
};

} // namespace zv

template <> struct std::hash<zv::Snippet>
{
    size_t operator()(const zv::Snippet& s) const { return s.hash(); }
};
template <> struct std::hash<zv::SnippetGroup>
{
    size_t operator()(const zv::SnippetGroup& g) const { return g.hash(); }
};
template <> struct std::hash<zv::Tombstone>
{
    size_t operator()(const zv::Tombstone& t) const { return t.hash(); }
};
template <> struct std::hash<zv::JsonValue>
{
    size_t operator()(const zv::JsonValue& v) const { return v.hash(); }
};
