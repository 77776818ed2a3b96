#include "FuzzSupport.h"
#include "clipboard/BinaryPropertyList.h"

#include <cstdlib>

using namespace zv;

// Any bytes as a payload file: the reader never reads outside them, and what it reads writes back to a document
// that reads the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto items = bplist::read(fuzzBytes(data, size));
    if (!items)
        return 0;
    if (bplist::read(bplist::write(*items)) != items)
        std::abort();
    return 0;
}
