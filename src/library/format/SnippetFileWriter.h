#pragma once

#include "library/SnippetLibrary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

// Where each snippet's JSON text lies in an earlier encoding of a library (the store's last write), so that a
// save after an edit of one snippet copies the text of all the others. `snippets` must be the very snippets that
// encoding was made from, in order.
struct SnippetEncoding
{
    QByteArray bytes;
    // Offset and length of each snippet's object: shared by a copy (16 MB at a million snippets) until one of them
    // changes, as the bytes are.
    QList<std::pair<qsizetype, qsizetype>> spans;
    const std::vector<Snippet>* snippets = nullptr;

    // The text of snippet `index` when `snippet` is exactly that one (no rich form, whose equality is lenient).
    std::optional<QByteArrayView> textOf(size_t index, const Snippet& snippet) const;
    // The encoding of the same library with snippet `index` replaced by `snippet`: that snippet is written
    // afresh, everything around it copied in two pieces. Updates `bytes` and `spans` to it and returns it; the
    // caller then points `snippets` at snippets that hold the replacement.
    QByteArray replacing(size_t index, const Snippet& snippet);
};

// Writes a library as a snippet file: the store's own file, and exports.
class SnippetFileWriter
{
public:
    // Pretty, sorted JSON. The store's own file includes the tombstones; exports leave them out. With `reuse`,
    // the text of each snippet that is exactly as in the encoding it describes is copied from there, and the
    // spans of this encoding are put into it, ready for the next one.
    // With `progress`, each stretch of the text is handed on as soon as it is written, in order, so that a large
    // library goes to its file while the rest is still being encoded; the whole text is returned all the same.
    static QByteArray jsonData(const SnippetLibrary& library, bool includeDeleted, SnippetEncoding* reuse = nullptr,
                               const std::function<void(QByteArrayView)>& progress = {});

    // One item as the file holds it: its unknown members with its fields laid over them.
    static JsonValue jsonObject(const SnippetGroup& group);
    static JsonValue jsonObject(const Snippet& snippet);
};

} // namespace zv
