#pragma once

#include "RichText.h"
#include "core/Date.h"
#include "core/JsonValue.h"

#include <QByteArray>
#include <QString>

#include <functional>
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

    static std::optional<Snippet> fromJson(JsonValue value);
    JsonValue jsonObject() const;

    friend bool operator==(const Snippet& a, const Snippet& b);
    size_t hash() const;
};

struct SnippetGroup
{
    QString id;
    QString name;
    Date modified;
    JsonObject extra;

    static std::optional<SnippetGroup> fromJson(JsonValue value);
    JsonValue jsonObject() const;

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

// The in-memory form of one snippet file. A plain value: copies share nothing.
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

    // Tolerant reading: bad elements are skipped, unusable members take defaults, unknown members are kept.
    static struct LibraryDecoding decode(const QByteArray& bytes);
    // The same reading through a JSON tree of the whole file: what decode does where its direct reader of the
    // bytes (SnippetFileReader) does not answer, and the reference that reader is fuzzed against.
    static struct LibraryDecoding decodeThroughTree(const QByteArray& bytes);
    // Pretty, sorted JSON. The store's own file includes the tombstones; exports leave them out. With `reuse`,
    // the text of each snippet that is exactly as in the encoding it describes is copied from there, and the
    // spans of this encoding are put into it, ready for the next one.
    // With `progress`, each stretch of the text is handed on as soon as it is written, in order, so that a large
    // library goes to its file while the rest is still being encoded; the whole text is returned all the same.
    QByteArray jsonData(bool includeDeleted, struct SnippetEncoding* reuse = nullptr,
                        const std::function<void(QByteArrayView)>& progress = {}) const;

    // Combines this library (in memory) with the one read from the file at time `now`.
    // With `base`, the library the file held when this one last took it in: an item that the file changed
    // since while this one did not is the file's edit and wins whatever its date; the reverse keeps this one's.
    SnippetLibrary merge(const SnippetLibrary& file, Date now, const SnippetLibrary* base = nullptr) const;
    // Whether the file's content equals the merged library's, ignoring order, id case and top-level extras.
    static bool sameContent(const SnippetLibrary& file, const SnippetLibrary& merged);

    const Snippet* snippet(const QString& id) const;
    const SnippetGroup* group(const QString& id) const;
};

// Where each snippet's JSON text lies in an earlier encoding of a library (the store's last write), so that a
// save after an edit of one snippet copies the text of all the others. `zivadari` must be the very snippets that
// encoding was made from, in order.
struct SnippetEncoding
{
    QByteArray bytes;
    std::vector<std::pair<qsizetype, qsizetype>> spans; // offset and length of each snippet's object
    const std::vector<Snippet>* snippets = nullptr;

    // The text of snippet `index` when `snippet` is exactly that one (no rich form, whose equality is lenient).
    std::optional<QByteArrayView> textOf(size_t index, const Snippet& snippet) const;
    // The encoding of the same library with snippet `index` replaced by `snippet`: that snippet is written
    // afresh, everything around it copied in two pieces. Updates `bytes` and `spans` to it and returns it; the
    // caller then points `zivadari` at snippets that hold the replacement.
    QByteArray replacing(size_t index, const Snippet& snippet);
};

enum class LibraryDecodeError { None, InvalidJson, NotALibrary };

struct LibraryDecoding
{
    LibraryDecodeError error = LibraryDecodeError::None;
    QString errorText; // for people: the parser's message, or that the JSON holds no library
    SnippetLibrary library; // meaningful only without error
    bool ok() const { return error == LibraryDecodeError::None; }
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
