#pragma once

#include "library/SnippetLibrary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

enum class LibraryDecodeError { None, InvalidJson, NotALibrary };

struct LibraryDecoding
{
    LibraryDecodeError error = LibraryDecodeError::None;
    QString errorText; // for people: the parser's message, or that the JSON holds no library
    SnippetLibrary library; // meaningful only without error
    bool ok() const { return error == LibraryDecodeError::None; }
};

// Reads a snippet file (zivadari.json, or an export) into a library. Tolerant: bad elements are skipped, unusable
// members take defaults, unknown members are kept.
//
// The snippets of nearly every file are read straight from its bytes (read()): no JSON tree of thousands of
// snippets is built and taken apart again at start-up. The groups, tombstones and other members of the file are
// few and are read as JSON values. That direct reading answers only for text that JsonReader reads (plain standard
// JSON) holding an object with one of the library's members, and then gives exactly what reading through the tree
// gives; for anything else (errors included) the text is read through the tree, which has the error texts.
// fuzz/SnippetFileReaderFuzzer.cpp checks the agreement.
class SnippetFileReader
{
public:
    static LibraryDecoding decode(const QByteArray& bytes);
    // The same reading through a JSON tree of the whole file: what decode does where the direct reading does not
    // answer, and the reference that reading is fuzzed against.
    static LibraryDecoding decodeThroughTree(const QByteArray& bytes);

    struct Reading
    {
        std::vector<Snippet> snippets;
        JsonArray unreadSnippets; // the elements of "zivadari" that are no object with a text id, as they are
        JsonObject root; // every other member of the file
    };
    // The direct reading: nothing where the tree must read the text.
    static std::optional<Reading> read(QByteArrayView bytes);
};

} // namespace zv
