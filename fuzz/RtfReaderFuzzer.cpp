#include "FuzzSupport.h"
#include "library/format/RtfReader.h"

#include <cstdlib>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// Any bytes on the clipboard as RTF: the reader never crashes, and what it reads is a normalised rich text whose
// picture bytes are exactly those its pictures name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto result = readRtf(fuzzBytes(data, size));
    if (!result)
        return 0;
    abortUnlessConsistentRichText(*result);
    return 0;
}
