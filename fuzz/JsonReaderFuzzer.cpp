#include "FuzzSupport.h"
#include "core/JsonReader.h"

#include <cstdlib>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// Wherever the fast reader answers, Qt's parser accepts the same text and reads the identical value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const auto fast = JsonReader::read(bytes);
    if (!fast)
        return 0;
    const auto qt = JsonValue::parseWithQt(bytes);
    if (!qt || !identical(*fast, *qt))
        std::abort();
    return 0;
}
