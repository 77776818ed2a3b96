#pragma once

#include "library/SnippetLibrary.h"

#include <QByteArrayView>

#include <optional>

namespace zv {

// Reads the snippets of a snippet file straight from its bytes: no JSON tree of thousands of snippets is built
// and taken apart again at start-up. The groups, tombstones and other members of the file are few and are read
// as JSON values, which SnippetLibrary::decode takes apart as before.
//
// It answers only for text that JsonReader reads (plain standard JSON) holding an object with one of the
// library's members, and then gives exactly what reading through the tree gives; for anything else (errors
// included) it gives nothing and SnippetLibrary::decode reads the text through the tree, which has the error
// texts. fuzz/SnippetFileReaderFuzzer.cpp checks the agreement.
class SnippetFileReader
{
public:
    struct Reading
    {
        std::vector<Snippet> snippets;
        JsonArray unreadSnippets; // the elements of "zivadari" that are no object with a text id, as they are
        JsonObject root; // every other member of the file
    };

    static std::optional<Reading> read(QByteArrayView bytes);

    // The members of one snippet object as a file has them, before the rules of reading apply: nothing for a
    // member that is missing or holds no text (or no date), and the members this version does not interpret.
    struct SnippetMembers
    {
        QString id;
        QString name;
        QString abbreviation;
        QString text;
        std::optional<QString> group;
        std::optional<Date> created;
        std::optional<Date> modified;
        std::optional<JsonValue> rich;
        JsonObject extra;
    };
    // The rules of reading a snippet, for this reader and for the tree's: ids upper-cased, line breaks as LF,
    // a missing creation date the distant past and a missing modification date the creation date; a rich form
    // made for another text is dropped, and one of a newer format is kept as an unknown member.
    static Snippet snippet(SnippetMembers members);
};

} // namespace zv
