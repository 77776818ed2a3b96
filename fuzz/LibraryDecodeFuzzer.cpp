#include "FuzzSupport.h"
#include "library/SnippetLibrary.h"

#include <cstdlib>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// Whatever the file holds, reading never crashes, and what was read writes out and reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const LibraryDecoding decoding = SnippetLibrary::decode(fuzzBytes(data, size));
    if (!decoding.ok())
        return 0;
    const LibraryDecoding again = SnippetLibrary::decode(decoding.library.jsonData(true));
    if (!again.ok() || again.library.jsonData(true) != decoding.library.jsonData(true))
        std::abort();
    return 0;
}
