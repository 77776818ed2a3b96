#include "FuzzSupport.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

#include <cstdlib>
#include <cstring>

using namespace zv;

namespace {

bool identicalTexts(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

bool identicalDates(Date a, Date b)
{
    return std::memcmp(&a.seconds, &b.seconds, sizeof(double)) == 0;
}

bool identicalObjects(const JsonObject& a, const JsonObject& b)
{
    return identical(JsonValue(a), JsonValue(b));
}

bool identicalArrays(const JsonArray& a, const JsonArray& b)
{
    return identical(JsonValue(a), JsonValue(b));
}

// Field by field, texts unit by unit and dates bit by bit: stricter than the libraries' own equality.
bool identicalSnippets(const Snippet& a, const Snippet& b)
{
    return a.id == b.id && a.name == b.name && a.abbreviation == b.abbreviation && a.text == b.text &&
        identicalTexts(a.group, b.group) && identicalDates(a.created, b.created) &&
        identicalDates(a.modified, b.modified) && a.rich == b.rich && identicalObjects(a.extra, b.extra);
}

bool identicalLibraries(const SnippetLibrary& a, const SnippetLibrary& b)
{
    if (a.snippets.size() != b.snippets.size() || !(a.groups == b.groups) || !(a.deleted == b.deleted) ||
        !identicalObjects(a.extra, b.extra) || !identicalArrays(a.unreadGroups, b.unreadGroups) ||
        !identicalArrays(a.unreadSnippets, b.unreadSnippets))
        return false;
    for (size_t i = 0; i < a.snippets.size(); ++i) {
        if (!identicalSnippets(a.snippets[i], b.snippets[i]))
            return false;
    }
    return SnippetFileWriter::jsonData(a, true) == SnippetFileWriter::jsonData(b, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// Wherever the direct reader of the snippet file answers, reading through the JSON tree reads the same library.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    if (!SnippetFileReader::read(bytes))
        return 0;
    const LibraryDecoding direct = SnippetFileReader::decode(bytes);
    const LibraryDecoding tree = SnippetFileReader::decodeThroughTree(bytes);
    if (!direct.ok() || !tree.ok() || !identicalLibraries(direct.library, tree.library))
        std::abort();
    return 0;
}
