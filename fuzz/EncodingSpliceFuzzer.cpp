#include "FuzzSupport.h"
#include "library/SnippetLibrary.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

#include <cstdlib>
#include <vector>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// A save after an edit of one snippet copies the rest of the file from the last write: whatever the library and
// the edit, the bytes must be those of a full encoding. Each snippet in turn takes the fields of the next one, as an
// edit of every field at once would, with the encoding carried from one replacement to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LibraryDecoding decoding = SnippetFileReader::decode(fuzzBytes(data, size));
    if (!decoding.ok() || decoding.library.snippets.empty())
        return 0;
    SnippetLibrary& library = decoding.library;
    SnippetEncoding encoding;
    SnippetFileWriter::jsonData(library, true, &encoding);
    const std::vector<Snippet> original = library.snippets;
    for (size_t i = 0; i < original.size(); ++i) {
        library.snippets[i] = original[(i + 1) % original.size()];
        if (encoding.replacing(i, library.snippets[i]) != SnippetFileWriter::jsonData(library, true))
            std::abort();
    }
    return 0;
}
