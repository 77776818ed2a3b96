#include "FuzzSupport.h"
#include "library/SnippetLibrary.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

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
    const LibraryDecoding decoding = SnippetFileReader::decode(fuzzBytes(data, size));
    if (!decoding.ok())
        return 0;
    const LibraryDecoding again = SnippetFileReader::decode(SnippetFileWriter::jsonData(decoding.library, true));
    if (!again.ok() ||
        SnippetFileWriter::jsonData(again.library, true) != SnippetFileWriter::jsonData(decoding.library, true))
        std::abort();
    return 0;
}
