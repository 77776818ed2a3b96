#include "FuzzSupport.h"
#include "library/format/HtmlReader.h"

#include <cstdlib>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// Any bytes on the clipboard: the reader never crashes, and what it reads is a normalised rich text whose
// picture bytes are exactly those its pictures name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto result = richTextFromHTML(fuzzBytes(data, size));
    if (!result)
        return 0;
    abortUnlessConsistentRichText(*result);
    if (result->rich.paragraphs.empty())
        std::abort();
    return 0;
}
