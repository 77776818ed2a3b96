#include "FuzzSupport.h"
#include "core/Text.h"
#include "library/LibraryMerge.h"
#include "library/SnippetLibrary.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

#include <QSet>

#include <cstdlib>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

namespace {

// The input holds up to three libraries, separated by a line a record separator (0x1E): the file, the memory and the
// base.
std::vector<SnippetLibrary> libraries(const QByteArray& input)
{
    std::vector<SnippetLibrary> out;
    for (const QByteArray& part : input.split('\x1e')) {
        LibraryDecoding decoding = SnippetFileReader::decode(part);
        if (!decoding.ok())
            break;
        out.push_back(std::move(decoding.library));
    }
    return out;
}

template <typename T> bool uniqueIds(const std::vector<T>& items)
{
    QSet<QString> seen;
    for (const T& item : items) {
        const QString key = text::lower(item.id);
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

// Every item of either side is in the result, or a tombstone of either side names it.
bool nothingVanished(const SnippetLibrary& memory, const SnippetLibrary& file, const SnippetLibrary& merged)
{
    QSet<QString> present, deleted;
    for (const Snippet& s : merged.snippets)
        present.insert(text::lower(s.id));
    for (const auto* side : {&memory, &file}) {
        for (const Tombstone& t : side->deleted)
            deleted.insert(text::lower(t.id));
    }
    for (const auto* side : {&memory, &file}) {
        for (const Snippet& s : side->snippets) {
            const QString key = text::lower(s.id);
            if (!present.contains(key) && !deleted.contains(key))
                return false;
        }
    }
    return true;
}

} // namespace

// A merge of any two libraries (with or without a base) gives one item per id, loses nothing that no deletion
// names, and settles: the file it writes, merged once more against itself as the base, changes nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<SnippetLibrary> libs = libraries(fuzzBytes(data, size));
    if (libs.size() < 2)
        return 0;
    const Date now = Date::fromSeconds(1'750'000'000);
    const SnippetLibrary& file = libs[0];
    const SnippetLibrary& memory = libs[1];
    const SnippetLibrary* base = libs.size() > 2 ? &libs[2] : nullptr;
    const SnippetLibrary merged = LibraryMerge::merge(memory, file, now, base);
    if (!uniqueIds(merged.snippets) || !uniqueIds(merged.groups) || !nothingVanished(memory, file, merged))
        std::abort();

    const LibraryDecoding written = SnippetFileReader::decode(SnippetFileWriter::jsonData(merged, true));
    if (!written.ok())
        std::abort();
    // As the store does after its write: the library it wrote is the base of the next merge.
    const SnippetLibrary settled = LibraryMerge::merge(merged, written.library, now, &merged);
    if (!LibraryMerge::sameContent(written.library, settled))
        std::abort();
    return 0;
}
